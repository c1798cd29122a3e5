/*
 * Works out the amortization window's loan summary, the down payment and the closing estimate from
 * the form's field texts and the computed LoanTerms. Several figures are computed from amounts
 * already formatted and read back with ReadNumber, so the parts add up as shown. readEscrowMonths
 * takes the escrow month counts from the LoanBook prefs and keeps the EscrowMonths defaults for
 * keys that are not found. amortClosing reports whatever terms.Down holds, so amortDown has to set
 * it first.
 */
#include "AmortOverview.h"

#include "LoanBook.h"
#include "LoanInputs.h"
#include "NumberRules.h"

#include <cmath>

namespace {

double valueOf(const LoanFields &fields, const char *field)
{
    return ReadNumber(fields.text(QString::fromLatin1(field)));
}

double escrowMonths(LoanBook *book, const QString &key, double unset)
{
    QString text;
    // An absent key returns the caller's default, and a stored value is rounded to a whole count
    // of months.
    if (!amortPref(book, key, &text))
        return unset;
    return std::nearbyint(ReadNumber(text));
}

} // namespace

bool amortPref(LoanBook *book, const QString &key, QString *value)
{
    bool found = false;
    // With no book, value is left untouched and found stays false.
    if (book)
        *value = book->pref(key, QString(), &found);
    return found;
}

AmortOverview amortOverview(const LoanFields &fields, const LoanTerms &terms,
                            const std::optional<AmortPayoff> &payoff)
{
    const double L = valueOf(fields, "txtLength");
    const double T = valueOf(fields, "txtPmt");
    const double B = valueOf(fields, "txtBalloon");

    AmortOverview overview;
    // Yearly amounts are spread over the payments of a year: 2400 of tax at Pratio 12 gives
    // 200.00.
    overview.PmtTax = FormatAmount(terms.Tax / terms.Pratio);
    overview.PmtIns = FormatAmount((terms.PMI + terms.Ins) / terms.Pratio);
    // Worked from the shown texts, so the three parts add up to the payment as shown.
    overview.PmtPI = FormatAmount(T - ReadNumber(overview.PmtTax) - ReadNumber(overview.PmtIns));
    overview.Price = FormatAmount(terms.Price);
    overview.Prin = FormatAmount(terms.Prin);
    const bool canadian = fields.text(QStringLiteral("cboAPR")) == QLatin1String("CAN");
    // APR is held as a fraction, hence the multiplication by 100; the CAN choice shows it
    // converted by Us2Can.
    overview.APR = RateText(canadian ? Us2Can(terms.APR * 100) : terms.APR * 100);
    overview.Length = FormatAmount(L);
    if (payoff) {
        // Paid off early: the schedule's payments, the taxes and insurance of each and no balloon left.
        const double escrow = ReadNumber(overview.PmtTax) + ReadNumber(overview.PmtIns);
        // For example, 200000 of principal, 150000 of interest and 300 payments with 250 of escrow
        // give 425000.
        overview.TotPmt = FormatAmount(terms.Prin + payoff->interest + double(payoff->payments) * escrow);
        overview.TotInt = FormatAmount(payoff->interest);
    } else {
        // L * Pratio / Lratio payments of T each, plus the balloon: L 30, Pratio 12 and Lratio 1
        // give 360 payments.
        overview.TotPmt = FormatAmount(L * T * terms.Pratio / terms.Lratio + B);
        overview.TotInt
            = FormatAmount(L * ReadNumber(overview.PmtPI) * terms.Pratio / terms.Lratio + B - terms.Prin);
    }
    overview.PmtTot = fields.text(QStringLiteral("txtPmt"));
    return overview;
}

void amortDown(const LoanFields &fields, LoanTerms &terms)
{
    terms.Down = valueOf(fields, "txtDown");
    // A percentage down payment is a share of the price: 20 with a price of 250000 gives 50000.
    if (fields.text(QStringLiteral("cboDown")) == QLatin1String("%"))
        terms.Down = terms.Price * terms.Down / 100;
}

EscrowMonths readEscrowMonths(LoanBook *book)
{
    EscrowMonths months;
    months.tax = escrowMonths(book, QStringLiteral("escrow_tax"), months.tax);
    months.ins = escrowMonths(book, QStringLiteral("escrow_ins"), months.ins);
    months.pmi = escrowMonths(book, QStringLiteral("escrow_pmi"), months.pmi);
    return months;
}

AmortClosing amortClosing(const LoanFields &fields, const LoanTerms &terms, const EscrowMonths &months)
{
    // Each escrow is a number of months of its yearly amount: 3 months of 1200 insurance gives
    // 300.
    const double escrow
        = months.ins * terms.Ins / 12 + months.tax * terms.Tax / 12 + months.pmi * terms.PMI / 12;
    const double points = valueOf(fields, "txtPoints");
    const double closing = valueOf(fields, "txtClosing");
    const double loan = terms.Prin;
    // With the % type, both points and closing costs are shares of the loan; otherwise closing is
    // a flat amount. 1 point on 200000 is 2000.
    const double fees = fields.text(QStringLiteral("txtClosingType")) == QLatin1String("%")
        ? points * loan / 100 + closing * loan / 100
        : points * loan / 100 + closing;

    AmortClosing estimate;
    estimate.Esc = FormatAmount(escrow);
    estimate.Fees = FormatAmount(fees);
    estimate.Down = FormatAmount(terms.Down);
    // The total is summed from the formatted Esc and Fees, so it matches the parts shown.
    estimate.Tot = FormatAmount(terms.Down + ReadNumber(estimate.Esc) + ReadNumber(estimate.Fees));
    return estimate;
}
