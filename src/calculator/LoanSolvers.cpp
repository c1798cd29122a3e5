#include "LoanSolvers.h"

#include "Annuity.h"
#include "LoanInputs.h"
#include "NumberRules.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

using Validator = Check (*)(LoanFields &, LoanTerms &);

// The validators each calculation runs, in its order. Each reads what the ones before it left: getLength
// before getAPR (the payment count), getPrice before getDown (a percentage of the price), getTax and
// getIns before getPmt.
const QList<Validator> &validatorsOf(LoanTerm term)
{
    static const QList<Validator> pmt
        = {getTax, getIns, getPMI, getPrice, getBalloon, getLength, getDown, getAPR};
    static const QList<Validator> price
        = {getTax, getIns, getPMI, getBalloon, getLength, getDown, getAPR, getPmt};
    static const QList<Validator> length
        = {getTax, getIns, getPMI, getPrice, getBalloon, getDown, getAPR, getPmt};
    // The rate, the amount down, the balloon and the schedule need every term.
    static const QList<Validator> all
        = {getTax, getIns, getPMI, getPrice, getBalloon, getLength, getDown, getPmt, getAPR};
    switch (term) {
    case LoanTerm::Pmt:
        return pmt;
    case LoanTerm::Price:
        return price;
    case LoanTerm::Length:
        return length;
    default:
        return all;
    }
}

Refusal numericFault()
{
    return Refusal {QString(), numericFaultMessage()};
}

bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool downInPercent(const LoanFields &fields)
{
    return fields.text(QStringLiteral("cboDown")) == QLatin1String("%");
}

// The loan amount that count payments and the balloon repay at the period rate: the price and down
// solvers' formula. A length of 0 is an interest-only loan. The payment holds PMI besides principal and
// interest; PMI given as a percentage of the loan amount grows with the amount found, so the amount is
// solved with it (the present value is linear in the payment): P = (q A + B v) / (1 + m A / Pratio) with q
// the payment less taxes and insurance, A the present value of a payment of 1 and m the yearly PMI rate.
// Leaves Pmt (principal and interest) and PMI as they belong to that amount.
double loanAmount(const LoanFields &fields, LoanTerms &terms)
{
    const double i = terms.PeriodRate;
    const bool interestOnly = terms.Length == 0;
    const double perPayment = interestOnly ? 1 / i : Annuity::loanAmount(1, i, terms.PmtCount, 0); // A
    const double balloonNow = interestOnly ? 0 : Annuity::loanAmount(0, i, terms.PmtCount, terms.Balloon);
    const double pmiRate = fields.text(QStringLiteral("txtPMIType")) == QLatin1String("%")
        ? ReadNumber(fields.text(QStringLiteral("txtPMI"))) / 100
        : 0;
    const double withPmi = terms.Pmt + (pmiRate != 0 ? terms.PMI / terms.Pratio : 0);
    const double P = (withPmi * perPayment + balloonNow) / (1 + pmiRate * perPayment / terms.Pratio);
    if (pmiRate != 0) {
        terms.PMI = pmiRate * P;
        terms.Pmt = withPmi - terms.PMI / terms.Pratio;
    }
    return P;
}

// Present value of count payments of pmt and the balloon at the yearly rate, less prin, with its derivative
// by the rate: decreasing in the rate, so its root is unique.
struct Excess
{
    double value;
    double slope;
};
Excess presentValueExcess(double rate, double pmt, double prin, double balloon, double pratio, double count)
{
    const double i = rate / pratio;
    if (i == 0)
        return {pmt * count + balloon - prin, -(pmt * count * (count + 1) / 2 + balloon * count) / pratio};
    const double growth = count * std::log1p(i);
    const double v = std::exp(-growth);
    const double annuity = -std::expm1(-growth) / i; // (1 - v) / i without cancellation
    const double dv = -count * v / (1 + i);
    const double dAnnuity = (count * v / (1 + i) - annuity) / i;
    return {pmt * annuity + balloon * v - prin, (pmt * dAnnuity + balloon * dv) / pratio};
}

} // namespace

QList<Refusal> validateFor(LoanTerm term, LoanFields &fields, LoanTerms &terms)
{
    QList<Refusal> refused;
    for (Validator validate : validatorsOf(term)) {
        if (Check check = validate(fields, terms))
            refused << *check;
    }
    return refused;
}

bool acceptAll(LoanFields &fields, platform::UserServices &ui, const QList<Refusal> &refused)
{
    for (const Refusal &refusal : refused)
        accept(fields, ui, refusal);
    return refused.isEmpty();
}

namespace {

QList<Refusal> solvePmt(LoanFields &fields, LoanTerms &terms)
{
    getPrin(fields, terms);
    const double i = terms.PeriodRate;
    const double p
        = terms.Length == 0 ? i * terms.Prin : Annuity::payment(terms.Prin, i, terms.PmtCount, terms.Balloon);
    // The shown payment includes taxes, insurance and PMI.
    const double payment = p + (terms.Ins + terms.Tax + terms.PMI) / terms.Pratio;
    if (!finite({payment}))
        return {numericFault()};
    terms.Pmt = payment;
    fields.setText(QStringLiteral("txtPmt"), FormatAmount(payment));
    return {};
}

QList<Refusal> solvePrice(LoanFields &fields, LoanTerms &terms)
{
    getPrin(fields, terms);
    const double P = loanAmount(fields, terms);
    // The amount down as entered: a percentage of the price to find, or an amount.
    const double down = ReadNumber(fields.text(QStringLiteral("txtDown")));
    const double price = downInPercent(fields) ? P / (1 - down / 100) : down + P;
    if (!finite({P, price}))
        return {numericFault()};
    terms.Prin = P;
    terms.Price = price;
    terms.Down = price - P;
    fields.setText(QStringLiteral("txtPrice"), FormatAmount(price));
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(P));
    return {};
}

QList<Refusal> solveDown(LoanFields &fields, LoanTerms &terms)
{
    getPrin(fields, terms);
    // An interest-only loan's amount is the one whose interest the payment is, as for the price.
    const double P = loanAmount(fields, terms);
    const double down = terms.Price - P;
    const double shown = downInPercent(fields) ? down * 100 / terms.Price : down;
    if (!finite({P, shown}))
        return {numericFault()};
    terms.Prin = P;
    terms.Down = down;
    fields.setText(QStringLiteral("txtDown"), FormatAmount(shown));
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(P));
    return {};
}

QList<Refusal> solveAPR(LoanFields &fields, LoanTerms &terms)
{
    getPrin(fields, terms);
    getPratio(fields, terms);
    const double n = terms.Pratio * terms.Length;
    const double p = terms.Pmt;
    const double P = terms.Prin;
    const double B = terms.Balloon;

    // The rate that gives the payment, to full precision: shown rounded to the field's three decimals, so
    // solving again from the shown rate gives the same text.
    std::optional<double> rate;
    if (terms.Length == 0) {
        const double interestOnly = p / P * terms.Pratio;
        if (!finite({interestOnly}))
            return {numericFault()};
        if (interestOnly >= 0 && interestOnly <= 1)
            rate = interestOnly;
    } else {
        rate = rateForPayment(p, P, B, terms.Pratio, n);
    }
    if (!rate)
        return {
            Refusal {QString(),
                     QStringLiteral("No interest rate from 0 to 100% a year gives this payment: the payments "
                                    "either do not repay the loan amount even without interest, or would "
                                    "need a rate above 100%.")}};
    terms.APR = *rate;
    const bool canadian = fields.text(QStringLiteral("cboAPR")) == QLatin1String("CAN");
    fields.setText(QStringLiteral("txtAPR"), FormatRate(canadian ? Us2Can(*rate * 100) : *rate * 100));
    return {};
}

QList<Refusal> solveLength(LoanFields &fields, LoanTerms &terms)
{
    getPrin(fields, terms);
    getLratio(fields, terms);
    const double n = Annuity::paymentCount(terms.Prin, terms.Pmt, terms.PeriodRate, terms.Balloon);
    const double length = n * terms.Lratio / terms.Pratio;
    if (!(n >= 0) || !finite({n, length}))
        return {Refusal {
            QString(),
            QStringLiteral("No loan length fits these terms: with this payment the balance never "
                           "reaches the balloon payment. Without a balloon payment, the payment must "
                           "be more than the interest of one period on the loan amount.")}};
    // Length stays in the shown unit until the next getLength.
    terms.PmtCount = n;
    terms.Length = length;
    fields.setText(QStringLiteral("txtLength"), FormatAmount(length));
    return {};
}

QList<Refusal> solveBalloon(LoanFields &fields, LoanTerms &terms)
{
    getPrin(fields, terms);
    // A negative balloon (the loan is paid off early) is shown; the next calculation refuses it.
    const double B = Annuity::balance(terms.Prin, terms.Pmt, terms.PeriodRate, terms.PmtCount);
    if (!finite({B}))
        return {numericFault()};
    terms.Balloon = B;
    fields.setText(QStringLiteral("txtBalloon"), FormatAmount(B));
    return {};
}

} // namespace

QList<Refusal> solveTerm(LoanTerm term, LoanFields &fields, LoanTerms &terms)
{
    QList<Refusal> refused = validateFor(term, fields, terms);
    if (!refused.isEmpty())
        return refused;
    switch (term) {
    case LoanTerm::Pmt:
        return solvePmt(fields, terms);
    case LoanTerm::Price:
        return solvePrice(fields, terms);
    case LoanTerm::Down:
        return solveDown(fields, terms);
    case LoanTerm::APR:
        return solveAPR(fields, terms);
    case LoanTerm::Length:
        return solveLength(fields, terms);
    case LoanTerm::Balloon:
        return solveBalloon(fields, terms);
    case LoanTerm::Amortization:
        break;
    }
    return {};
}

bool cmdPmtCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return acceptAll(fields, ui, solveTerm(LoanTerm::Pmt, fields, terms));
}

bool cmdPriceCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return acceptAll(fields, ui, solveTerm(LoanTerm::Price, fields, terms));
}

bool cmdDownCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return acceptAll(fields, ui, solveTerm(LoanTerm::Down, fields, terms));
}

bool cmdAPRCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return acceptAll(fields, ui, solveTerm(LoanTerm::APR, fields, terms));
}

bool cmdLengthCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return acceptAll(fields, ui, solveTerm(LoanTerm::Length, fields, terms));
}

bool cmdBalloonCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return acceptAll(fields, ui, solveTerm(LoanTerm::Balloon, fields, terms));
}

std::optional<double> rateForPayment(double pmt, double prin, double balloon, double pratio, double count)
{
    double low = 0;
    double high = 1;
    const Excess atLow = presentValueExcess(low, pmt, prin, balloon, pratio, count);
    const Excess atHigh = presentValueExcess(high, pmt, prin, balloon, pratio, count);
    if (!(atLow.value >= 0 && atHigh.value <= 0))
        return std::nullopt;
    if (atLow.value == 0)
        return low;
    if (atHigh.value == 0)
        return high;

    double rate = (low + high) / 2;
    for (int round = 0; round < 200; ++round) {
        const Excess at = presentValueExcess(rate, pmt, prin, balloon, pratio, count);
        if (at.value == 0)
            return rate;
        // The excess falls as the rate rises: a positive one means the rate is too low.
        if (at.value > 0)
            low = rate;
        else
            high = rate;
        double next = rate - at.value / at.slope;
        if (!(next > low && next < high))
            next = low + (high - low) / 2;
        if (next == rate || high - low <= 2 * std::numeric_limits<double>::epsilon() * high)
            return next;
        rate = next;
    }
    return rate;
}

bool chkIntOnly_Click(LoanFields &fields)
{
    if (fields.text(QStringLiteral("chkIntOnly")) == QLatin1String("1")) {
        fields.setText(QStringLiteral("txtLength"), QStringLiteral("0"));
        return false;
    }
    return true;
}

void cboDown_Change(EditorFields &editor, LoanTerms &terms, platform::UserServices &ui)
{
    const QString unitField = QStringLiteral("cboDown");
    const QString unit = editor.text(unitField);
    const QString saved = editor.savedValue(unitField);
    if (editor.trackChanges() && unit != saved) {
        const bool fromPercent = saved == QLatin1String("%");
        const double down = ReadNumber(editor.text(QStringLiteral("txtDown")));
        const double price = ReadNumber(editor.text(QStringLiteral("txtPrice")));
        // Nothing down is nothing in either unit, whatever the price.
        const double converted = down == 0 ? 0.0 : fromPercent ? price * down / 100 : down * 100 / price;
        // A percentage of no price would become no amount: the amount down would be lost.
        if (fromPercent && down != 0 && price == 0) {
            showCalcMessage(ui,
                            QStringLiteral("The amount down cannot be shown in dollars without a sales "
                                           "price. Please enter the sales price first."));
            editor.setText(unitField, QStringLiteral("%"));
        } else if (std::isfinite(converted)) {
            editor.changeMode(QStringLiteral("Edit"));
            editor.setText(QStringLiteral("txtDown"), FormatAmount(converted));
            editor.setSavedValue(unitField, unit);
        } else {
            if (!fromPercent && price == 0)
                showCalcMessage(ui,
                                QStringLiteral("The amount down cannot be shown as a percentage of a sales "
                                               "price of 0. Please enter the sales price first."));
            else
                showNumericFault(ui);
            // The amount keeps its meaning: the list goes back to the saved unit.
            editor.setText(unitField, fromPercent ? QStringLiteral("%") : QStringLiteral("$"));
        }
    }
    updatePrin(editor, terms);
}
