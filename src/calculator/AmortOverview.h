#pragma once

#include "LoanFields.h"
#include "LoanTerms.h"

#include <QString>

class LoanBook;

// The overview of the amortization window: the loan, its totals and the make-up of one payment, as the
// value labels show them (amounts by FormatAmount, so 0 shows blank).
struct AmortOverview
{
    QString Price; // txtPrice as it stands
    QString Prin; // txtPrin
    QString APR; // txtAPR
    QString Length; // txtLength, without its unit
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
// "escrow_pmi").
struct EscrowMonths
{
    double tax = 0;
    double ins = 0;
    double pmi = 0;
};

// The PrefsStr1 text of the preference record whose PrefsKey is key, searched from the first record;
// false when the table holds no such record (or no table is given). Moves the table's cursor.
bool amortPref(LoanBook *book, const QString &key, QString *value);

// The overview from the fields and terms (Tax, Ins, PMI, Pratio and Lratio as the validators left them):
// Total Payments = L * T * Pratio / Lratio + B, Total Interest = L * (P & I) * Pratio / Lratio + B - Q with
// L, T, B, Q the values of txtLength, txtPmt, txtBalloon and txtPrin.
AmortOverview amortOverview(const LoanFields &fields, const LoanTerms &terms);

// Down from txtDown again, converted with Price when cboDown shows "%".
void amortDown(const LoanFields &fields, LoanTerms &terms);

// The escrow months, each read by the number rule and rounded to a whole number; 0 for a missing key and
// for every key when the table holds no record.
EscrowMonths readEscrowMonths(LoanBook *book);

// The closing estimate: escrow in twelfths of the yearly amounts whatever the payment frequency; fees the
// points on the loan amount plus the closing costs (a percentage of the loan amount when txtClosingType
// holds "%"); the total adds the amount down (terms.Down) to the shown escrow and fees.
AmortClosing amortClosing(const LoanFields &fields, const LoanTerms &terms, const EscrowMonths &months);
