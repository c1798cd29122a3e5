#pragma once

#include "LoanFields.h"
#include "LoanTerms.h"

#include <QString>

#include <optional>

namespace platform {
class UserServices;
}

// Why a value was refused: the field to put the user back on and the message to show.
struct Refusal
{
    QString field;
    QString message;
};
// A validator's answer: nothing when the value is acceptable.
using Check = std::optional<Refusal>;

// Reading, checking and converting the loan terms. Each validator reads its fields through LoanFields,
// writes its field back in display format (a change like typing), fills its LoanTerms members and returns
// its refusal, if any; it shows nothing. accept() shows a refusal the way the calculator does.
//
// Calling order: getLength before getAPR (PmtCount), getPrice before getDown (a percentage is converted
// with Price), getTax, getIns and getPMI before getPmt.

// Payments per year for a cboPmt text: "weekly" 52, "bi-weekly" 26, "2/month" 24, "quarterly" 4,
// "2/year" 2, "yearly" 1, "monthly" and anything else 12.
double paymentsPerYear(const QString &cboPmtText);
// Length units per year for a cboLength text: "weeks" 52, "months" 12, "years" and anything else 1.
double lengthUnitsPerYear(const QString &cboLengthText);

// The sales price, the amount down in currency and the loan amount that txtPrice, txtDown and cboDown give
// (the amount down in "%" is a percentage of the price); what txtPrin shows, to full precision.
struct LoanAmount
{
    double Price = 0;
    double Down = 0;
    double Prin = 0;
};
LoanAmount loanAmountOf(const LoanFields &fields);

// Price, Down and Prin from txtPrice, txtDown and cboDown; shows Prin in txtPrin. No check: a negative loan
// amount is shown with its sign. Runs on every change of the price, the amount down or its unit.
void updatePrin(LoanFields &fields, LoanTerms &terms);

Check getPrice(LoanFields &fields, LoanTerms &terms);
Check getDown(LoanFields &fields, LoanTerms &terms);
Check getTax(LoanFields &fields, LoanTerms &terms);
Check getIns(LoanFields &fields, LoanTerms &terms);
Check getPMI(LoanFields &fields, LoanTerms &terms);
Check getBalloon(LoanFields &fields, LoanTerms &terms);
// Prin = Price - Down, shown in txtPrin.
void getPrin(LoanFields &fields, LoanTerms &terms);
void getLratio(const LoanFields &fields, LoanTerms &terms);
// Length in years; 0 passes (an interest-only loan).
Check getLength(LoanFields &fields, LoanTerms &terms);
void getPratio(const LoanFields &fields, LoanTerms &terms);
// APR (US basis), PeriodRate and PmtCount; 0 % and 100 % pass.
Check getAPR(LoanFields &fields, LoanTerms &terms);
// Pmt = the entered payment less taxes, insurance and PMI per period: its principal-and-interest part.
Check getPmt(LoanFields &fields, LoanTerms &terms);

// A yearly rate in percent compounded twice a year (Canadian) as the equivalent rate compounded monthly.
double Can2Us(double percent);
// The inverse of Can2Us.
double Us2Can(double percent);

// Shows text as the calculator's messages are shown: OK, no icon, the application title.
void showCalcMessage(platform::UserServices &ui, const QString &text);
// The message of a calculation that would divide by zero or overflow.
QString numericFaultMessage();
void showNumericFault(platform::UserServices &ui);
// True when check holds no refusal; otherwise shows its message and gives its field the focus.
bool accept(LoanFields &fields, platform::UserServices &ui, const Check &check);
