#include "LoanSolvers.h"

#include "LoanInputs.h"
#include "NumberRules.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// The validators' results in the order they ran: a braced list evaluates its elements left to right, so
// every validator runs and shows its own message.
bool allPassed(std::initializer_list<bool> results)
{
    return std::all_of(results.begin(), results.end(), [](bool ok) { return ok; });
}

bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool downInPercent(const LoanFields &fields)
{
    return fields.text(QStringLiteral("cboDown")) == QLatin1String("%");
}

// The loan amount that count payments of pmt and the balloon repay at the period rate: the price and down
// solvers' formula. A length of 0 is an interest-only loan.
double loanAmount(const LoanTerms &terms)
{
    const double i = terms.PeriodRate;
    const double n = terms.PmtCount;
    const double p = terms.Pmt;
    const double B = terms.Balloon;
    if (terms.Length == 0)
        return p / i;
    const double v = std::pow(1 + i, -n);
    if (v == 1)
        return n * p + B;
    return (p / i) * (1 - v) + B * v;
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

bool cmdPmtCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    if (!allPassed({getTax(fields, terms, ui), getIns(fields, terms, ui), getPMI(fields, terms, ui),
                    getPrice(fields, terms, ui), getBalloon(fields, terms, ui), getLength(fields, terms, ui),
                    getDown(fields, terms, ui), getAPR(fields, terms, ui)}))
        return false;
    getPrin(fields, terms);

    const double i = terms.PeriodRate;
    const double n = terms.PmtCount;
    const double P = terms.Prin;
    const double B = terms.Balloon;
    double p;
    if (terms.Length == 0) {
        p = i * P;
    } else {
        const double v = std::pow(1 + i, -n);
        p = v == 1 ? (P - B) / n : (P - B * v) * i / (1 - v);
    }
    // The shown payment includes taxes, insurance and PMI.
    const double payment = p + (terms.Ins + terms.Tax + terms.PMI) / terms.Pratio;
    if (!finite({payment})) {
        showNumericFault(ui);
        return false;
    }
    terms.Pmt = payment;
    fields.setText(QStringLiteral("txtPmt"), FormatAmount(payment));
    return true;
}

bool cmdPriceCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    if (!allPassed({getTax(fields, terms, ui), getIns(fields, terms, ui), getPMI(fields, terms, ui),
                    getBalloon(fields, terms, ui), getLength(fields, terms, ui), getDown(fields, terms, ui),
                    getAPR(fields, terms, ui), getPmt(fields, terms, ui)}))
        return false;
    getPrin(fields, terms);

    const double P = loanAmount(terms);
    // The amount down as entered: a percentage of the price to find, or an amount.
    const double down = ReadNumber(fields.text(QStringLiteral("txtDown")));
    const double price = downInPercent(fields) ? P / (1 - down / 100) : down + P;
    if (!finite({P, price})) {
        showNumericFault(ui);
        return false;
    }
    terms.Prin = P;
    terms.Price = price;
    terms.Down = price - P;
    fields.setText(QStringLiteral("txtPrice"), FormatAmount(price));
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(P));
    return true;
}

bool cmdDownCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    if (!allPassed({getTax(fields, terms, ui), getIns(fields, terms, ui), getPMI(fields, terms, ui),
                    getPrice(fields, terms, ui), getBalloon(fields, terms, ui), getLength(fields, terms, ui),
                    getDown(fields, terms, ui), getPmt(fields, terms, ui), getAPR(fields, terms, ui)}))
        return false;
    getPrin(fields, terms);

    // An interest-only loan's amount is the one whose interest the payment is, as for the price.
    const double P = loanAmount(terms);
    const double down = terms.Price - P;
    const double shown = downInPercent(fields) ? down * 100 / terms.Price : down;
    if (!finite({P, shown})) {
        showNumericFault(ui);
        return false;
    }
    terms.Prin = P;
    terms.Down = down;
    fields.setText(QStringLiteral("txtDown"), FormatAmount(shown));
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(P));
    return true;
}

RateIteration iterateRate(double start, double pmt, double prin, double balloon, double pratio, double count)
{
    RateIteration result {start, 0};
    while (result.rounds < 200) {
        const double old = result.APR;
        const double v = std::pow(1 + result.APR / pratio, -count);
        result.APR = (1 - v) * pratio * pmt / (prin - balloon * v);
        ++result.rounds;
        if (std::abs(old - result.APR) < 0.0001)
            break;
    }
    return result;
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

bool cmdAPRCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    if (!allPassed({getTax(fields, terms, ui), getIns(fields, terms, ui), getPMI(fields, terms, ui),
                    getPrice(fields, terms, ui), getBalloon(fields, terms, ui), getLength(fields, terms, ui),
                    getDown(fields, terms, ui), getPmt(fields, terms, ui), getAPR(fields, terms, ui)}))
        return false;
    getPrin(fields, terms);

    getPratio(fields, terms);
    const double n = terms.Pratio * terms.Length;
    const double p = terms.Pmt;
    const double P = terms.Prin;
    const double B = terms.Balloon;
    // An empty rate field starts the iteration at 50 % a year.
    const double start = terms.APR == 0 ? 0.5 : terms.APR;

    std::optional<double> rate;
    if (terms.Length == 0) {
        const double interestOnly = p / P * terms.Pratio;
        if (!finite({interestOnly})) {
            showNumericFault(ui);
            return false;
        }
        if (interestOnly >= 0 && interestOnly <= 1)
            rate = interestOnly;
    } else {
        // The iteration can stop far from the answer when it converges slowly; the rate that really gives
        // the payment then replaces it.
        rate = rateForPayment(p, P, B, terms.Pratio, n);
        const double iterated = iterateRate(start, p, P, B, terms.Pratio, n).APR;
        if (rate && std::abs(iterated - *rate) <= 0.0001 && iterated >= 0 && iterated <= 1)
            rate = iterated;
    }
    if (!rate) {
        showCalcMessage(
            ui,
            QStringLiteral("No interest rate from 0 to 100% a year gives this payment: the payments "
                           "either do not repay the loan amount even without interest, or would "
                           "need a rate above 100%."));
        return false;
    }
    terms.APR = *rate;
    const bool canadian = fields.text(QStringLiteral("cboAPR")) == QLatin1String("CAN");
    fields.setText(QStringLiteral("txtAPR"), FormatRate(canadian ? Us2Can(*rate * 100) : *rate * 100));
    return true;
}

bool cmdLengthCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    if (!allPassed({getTax(fields, terms, ui), getIns(fields, terms, ui), getPMI(fields, terms, ui),
                    getPrice(fields, terms, ui), getBalloon(fields, terms, ui), getDown(fields, terms, ui),
                    getAPR(fields, terms, ui), getPmt(fields, terms, ui)}))
        return false;
    getPrin(fields, terms);

    getLratio(fields, terms);
    const double i = terms.PeriodRate;
    const double p = terms.Pmt;
    const double P = terms.Prin;
    const double B = terms.Balloon;
    // n = -ln((p - iP) / (p - iB)) / ln(1 + i), written with log1p so that small rates keep their precision.
    const double n = i != 0 ? -std::log1p(i * (B - P) / (p - i * B)) / std::log1p(i) : (P - B) / p;
    const double length = n * terms.Lratio / terms.Pratio;
    if (!(n >= 0) || !finite({n, length})) {
        showCalcMessage(
            ui,
            QStringLiteral("No loan length fits these terms: with this payment the balance never "
                           "reaches the balloon payment. Without a balloon payment, the payment must "
                           "be more than the interest of one period on the loan amount."));
        return false;
    }
    // Length stays in the shown unit until the next getLength.
    terms.PmtCount = n;
    terms.Length = length;
    fields.setText(QStringLiteral("txtLength"), FormatAmount(length));
    return true;
}

bool cmdBalloonCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    if (!allPassed({getTax(fields, terms, ui), getIns(fields, terms, ui), getPMI(fields, terms, ui),
                    getPrice(fields, terms, ui), getBalloon(fields, terms, ui), getLength(fields, terms, ui),
                    getDown(fields, terms, ui), getPmt(fields, terms, ui), getAPR(fields, terms, ui)}))
        return false;
    getPrin(fields, terms);

    const double i = terms.PeriodRate;
    const double n = terms.PmtCount;
    const double p = terms.Pmt;
    const double P = terms.Prin;
    const double F = std::pow(1 + i, n);
    // A negative balloon (the loan is paid off early) is shown; the next calculation refuses it.
    const double B = F == 1 ? P - p * n : P * F - p * (F - 1) / i;
    if (!finite({B})) {
        showNumericFault(ui);
        return false;
    }
    terms.Balloon = B;
    fields.setText(QStringLiteral("txtBalloon"), FormatAmount(B));
    return true;
}

bool chkIntOnly_Click(LoanFields &fields)
{
    if (fields.text(QStringLiteral("chkIntOnly")) == QLatin1String("1")) {
        fields.setText(QStringLiteral("txtLength"), QStringLiteral("0"));
        return false;
    }
    return true;
}

void cboDown_Change(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui,
                    const EditTracking &tracking)
{
    const QString unitField = QStringLiteral("cboDown");
    const QString unit = fields.text(unitField);
    const QString saved = tracking.savedValue(unitField);
    if (tracking.trackChanges() && unit != saved) {
        const bool fromPercent = saved == QLatin1String("%");
        const double down = ReadNumber(fields.text(QStringLiteral("txtDown")));
        const double price = ReadNumber(fields.text(QStringLiteral("txtPrice")));
        // Nothing down is nothing in either unit, whatever the price.
        const double converted = down == 0 ? 0.0 : fromPercent ? price * down / 100 : down * 100 / price;
        if (std::isfinite(converted)) {
            tracking.changeMode(QStringLiteral("Edit"));
            fields.setText(QStringLiteral("txtDown"), FormatAmount(converted));
            tracking.setSavedValue(unitField, unit);
        } else {
            if (!fromPercent && price == 0)
                showCalcMessage(ui,
                                QStringLiteral("The amount down cannot be shown as a percentage of a sales "
                                               "price of 0. Please enter the sales price first."));
            else
                showNumericFault(ui);
            // The amount keeps its meaning: the list goes back to the saved unit.
            fields.setText(unitField, fromPercent ? QStringLiteral("%") : QStringLiteral("$"));
        }
    }
    updatePrin(fields, terms);
}
