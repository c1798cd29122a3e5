#pragma once

#include "AmortSchedule.h"
#include "LoanFields.h"
#include "LoanTerms.h"

#include <QString>

#include <optional>

class LoanBook;

// The overview of the amortization window: the loan, its totals and the make-up of one payment, as the
// value labels show them (amounts by FormatAmount, so 0 shows blank).
struct AmortOverview
{
    QString Price; // the sales price
    QString Prin; // the loan amount, whole
    QString APR; // the rate in the field's basis, up to three decimals ("6", "6.5")
    QString Length; // in the field's unit, without it
    QString TotPmt;
    QString TotInt;
    QString PmtTot; // txtPmt: the full payment
    QString PmtPI; // the payment less taxes, insurance and PMI
    QString PmtTax;
    QString PmtIns; // insurance and PMI
};

// The closing estimate: amount down, escrow and fees, and their total.
struct AmortClosing
{
    QString Tot;
    QString Down;
    QString Esc;
    QString Fees;
};

// Months of taxes, insurance and PMI collected at closing (preferences "escrow_tax", "escrow_ins",
// "escrow_pmi"); a preference never set counts these months, the ones the Preferences window offers.
struct EscrowMonths
{
    double tax = 2;
    double ins = 14;
    double pmi = 14;
};

// The PrefsStr1 text of the preference record whose PrefsKey is key, searched from the first record;
// false when the table holds no such record (or no table is given). Moves the table's cursor.
bool amortPref(LoanBook *book, const QString &key, QString *value);

// The overview from the validated terms (Price, Prin, APR, Tax, Ins, PMI, Pratio and Lratio as the
// validators and getPrin left them) and the fields they rewrote: Total Payments = L * T * Pratio / Lratio +
// B, Total Interest = L * (P & I) * Pratio / Lratio + B - Prin with L, T, B the values of txtLength, txtPmt
// and txtBalloon. A loan that payoff says is paid off early counts the payments its schedule has, the
// last one smaller, and the interest they pay.
AmortOverview amortOverview(const LoanFields &fields, const LoanTerms &terms,
                            const std::optional<AmortPayoff> &payoff = std::nullopt);

// Down from txtDown again, converted with Price when cboDown shows "%".
void amortDown(const LoanFields &fields, LoanTerms &terms);

// The escrow months the closing estimate uses: each stored value read by the number rule and rounded to a
// whole number; EscrowMonths' own months for a key that is not stored (and without a book). The
// Preferences window shows these.
EscrowMonths readEscrowMonths(LoanBook *book);

// The closing estimate: escrow in twelfths of the yearly amounts whatever the payment frequency; fees the
// points on the loan amount plus the closing costs (a percentage of the loan amount when txtClosingType
// holds "%"), both on the loan amount Prin; the total adds the amount down (terms.Down) to the shown escrow
// and fees.
AmortClosing amortClosing(const LoanFields &fields, const LoanTerms &terms, const EscrowMonths &months);
