/*
 * Checks the extra payments typed in the amortization window against the loan's schedule, shows a
 * one-time extra as the window lists it, finds the payment each one-time extra falls on, and
 * builds the comparison of the schedule with extras against the plan. Each reader fills an entry
 * whose empty refusal means it was accepted. It checks the amount first, then the payment's place,
 * using the plan's outcome (amortOutcome with no extras) and an outcome with extras, both compared
 * in placeRefusal. A stored date uses DateFormat, and oneTimeExtraPayments parses it back with the
 * same format.
 */
#include "AmortExtras.h"

#include "NumberRules.h"

#include <QDate>

#include <cmath>
#include <optional>

namespace {

// Dates are written and parsed back in this form, so both uses must keep the same format.
const QString DateFormat = QStringLiteral("MM/dd/yyyy");

QString pastSchedule(qint64 payment, const AmortOutcome &plan)
{
    return QStringLiteral("Payment %1 is past the schedule, which ends with payment %2.")
        .arg(payment)
        .arg(plan.payments);
}

QString afterPayoff(qint64 payment, const AmortOutcome &withExtras)
{
    return QStringLiteral("The loan is paid off with payment %1: an extra payment at payment %2 would come "
                          "after the payoff.")
        .arg(withExtras.payments)
        .arg(payment);
}

// The amount typed, or why it cannot be one.
QString amountRefusal(const QString &text, bool zeroAllowed, double *amount)
{
    *amount = ReadNumber(text);
    // isfinite turns away NaN and infinity from ReadNumber, along with anything above the cap.
    if (!std::isfinite(*amount) || *amount > 1e12)
        return QStringLiteral("The extra payment is too large to calculate with.");
    if (*amount < 0)
        return QStringLiteral("An extra payment cannot be negative.");
    // Negatives are already refused, so this catches exactly 0; zeroAllowed lets a recurring
    // amount of 0 mean none.
    if (!zeroAllowed && !(*amount > 0))
        return QStringLiteral("A one-time extra payment must be greater than 0.");
    *amount = std::round(*amount * 100) / 100; // in cents, as it is paid
    return QString();
}

// A whole payment number of 1 or more, or 0.
qint64 paymentNumber(const QString &text)
{
    bool ok = false;
    // toLongLong fails on "12.5" or "12x", and trimmed lets surrounding spaces pass; 0 doubles as
    // the failure value because valid numbers start at 1.
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok && number >= 1 ? number : 0;
}

// Where payment k stands: past the plan's schedule, after the payoff the extras bring, or fine (empty).
QString placeRefusal(qint64 k, const AmortOutcome &plan, const AmortOutcome &withExtras)
{
    // The plan's length bounds every payment number, and the payoff test applies only within it.
    if (k > plan.payments)
        return pastSchedule(k, plan);
    // A schedule that ends with a balance (a balloon) has no payoff before its end.
    if (withExtras.endBalance <= 0 && k > withExtras.payments)
        return afterPayoff(k, withExtras);
    return QString();
}

QString plural(qint64 count, const char *one, const char *many)
{
    // Only a count of exactly 1 takes the singular: 1 gives "1 year", while 0 and 7 give "0 years"
    // and "7 years".
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

RecurringExtraEntry readRecurringExtra(const QString &amount, const QString &from, const LoanTerms &terms,
                                       const LoanFields &fields, const ExtraPayments &current)
{
    RecurringExtraEntry entry;
    entry.refusal = amountRefusal(amount, true, &entry.amount);
    // A zero amount means no recurring extra, so from is not read and entry.from keeps its 1.
    if (!entry.refusal.isEmpty() || entry.amount == 0)
        return entry;
    entry.from = paymentNumber(from);
    const AmortOutcome plan = amortOutcome(terms, fields);
    // The plan is computed first because the message names the range 1 to plan.payments.
    if (entry.from == 0) {
        entry.refusal = QStringLiteral("Please enter the number of the first payment with the extra payment "
                                       "(1 to %1).")
                            .arg(plan.payments);
        return entry;
    }
    // With recurring set to 0, the payoff compared against comes from the one-time extras of
    // current alone, not from the recurring amount being replaced.
    ExtraPayments others = current;
    others.recurring = 0;
    entry.refusal = placeRefusal(entry.from, plan, amortOutcome(terms, fields, others));
    return entry;
}

OneTimeExtraEntry readOneTimeExtra(const QString &at, const QString &amount, const LoanTerms &terms,
                                   const LoanFields &fields, const ExtraPayments &current)
{
    OneTimeExtraEntry entry;
    entry.refusal = amountRefusal(amount, false, &entry.extra.amount);
    if (!entry.refusal.isEmpty())
        return entry;
    const AmortOutcome plan = amortOutcome(terms, fields);
    qint64 payment = 0;
    const QString text = at.trimmed();
    if (text.contains(QLatin1Char('/'))) {
        const QDate date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
        // An invalid date leaves payment at 0 and extra.date empty, so it reaches the general
        // prompt below.
        if (date.isValid()) {
            entry.extra.date = date.toString(DateFormat);
            // paymentOn gives 0 when no payment of the plan falls on or after the date.
            payment = AmortCalendar(terms, fields).paymentOn(date, plan.payments);
            if (payment == 0) {
                const AmortCalendar::Date last = AmortCalendar(terms, fields).date(plan.payments);
                entry.refusal = QStringLiteral("The date %1 is past the schedule, whose last payment is "
                                               "payment %2 (%3).")
                                    .arg(entry.extra.date)
                                    .arg(plan.payments)
                                    .arg(AmortDateText(1, last.day, last.month, last.year));
                return entry;
            }
        }
    } else {
        payment = paymentNumber(text);
        // Only the number form records extra.payment; a dated extra is found again from its date
        // by oneTimeExtraPayments.
        entry.extra.payment = payment;
    }
    if (payment == 0) {
        entry.refusal
            = QStringLiteral("Please enter the payment number (1 to %1) or the date (mm/dd/yyyy) of "
                             "the extra payment.")
                  .arg(plan.payments);
        return entry;
    }
    // Unlike the recurring case, current is passed whole, so the payoff includes every extra
    // already entered.
    entry.refusal = placeRefusal(payment, plan, amortOutcome(terms, fields, current));
    return entry;
}

QString oneTimeExtraText(const OneTimeExtra &extra, qint64 payment, qint64 paidOff)
{
    // payment changes the text only for a dated extra; for example, 06/15/2012 at payment 16 gives
    // "06/15/2012 (Pmt 16)", while a numbered extra shows its own number.
    QString text = extra.date.isEmpty() ? QStringLiteral("Pmt %1").arg(extra.payment)
                                        : extra.date
            + (payment > 0 ? QStringLiteral(" (Pmt %1)").arg(payment)
                           : QStringLiteral(" (past the schedule)"));
    text += QStringLiteral(": ") + AmortValueText(extra.amount);
    // A paidOff of 0 turns the mark off; payment 300 with paidOff 269 appends "(after payoff)".
    if (payment > 0 && paidOff > 0 && payment > paidOff)
        text += QStringLiteral(" (after payoff)");
    return text;
}

QList<qint64> oneTimeExtraPayments(const ExtraPayments &extras, const LoanTerms &terms,
                                   const LoanFields &fields, qint64 planPayments)
{
    QList<qint64> payments;
    // The calendar is built only once a dated extra appears, and only once for all of them.
    std::optional<AmortCalendar> calendar;
    for (const OneTimeExtra &extra : extras.oneTime) {
        if (extra.date.isEmpty()) {
            // A number past planPayments maps to 0, the same as a date past the schedule, so the
            // list keeps one entry for each extra, in order.
            payments << (extra.payment <= planPayments ? extra.payment : 0);
        } else {
            if (!calendar)
                calendar.emplace(terms, fields);
            payments << calendar->paymentOn(QDate::fromString(extra.date, DateFormat), planPayments);
        }
    }
    return payments;
}

AmortExtrasSummary amortExtrasSummary(const AmortOutcome &plan, const AmortOutcome &withExtras, int dateItem,
                                      double pratio)
{
    const int item = dateItem >= 0 ? dateItem : 1;
    const auto payoff = [item](const AmortOutcome &outcome) {
        return AmortDateText(item, outcome.day, outcome.month, outcome.year) + QStringLiteral(" (")
            + plural(outcome.payments, "payment", "payments") + QLatin1Char(')');
    };
    AmortExtrasSummary summary;
    summary.PlanPayoff = payoff(plan);
    summary.Payoff = payoff(withExtras);
    const qint64 saved = plan.payments - withExtras.payments;
    // For example, 91 payments saved at 12 a year give 91 months, shown as 7 years 7 months; at 26
    // a year they give 91*12/26 = 42 months. A pratio of 0 or less gives no months part.
    const qint64 months = pratio > 0 ? qint64(std::llround(double(saved) * 12 / pratio)) : 0;
    summary.TimeSaved = plural(saved, "payment", "payments");
    // A saving that rounds to no months, or is negative, leaves only the payment count.
    if (months > 0) {
        QStringList parts;
        if (months / 12 > 0)
            parts << plural(months / 12, "year", "years");
        if (months % 12 > 0)
            parts << plural(months % 12, "month", "months");
        summary.TimeSaved += QStringLiteral(" (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    summary.TotInt = AmortValueText(withExtras.interest);
    // The difference of the figures as shown (the plan's is its schedule's Tot Int), so they add up.
    const auto cents = [](double value) { return std::round(value * 100) / 100; };
    // Plan interest of 1000.004 and 900.006 show as 1000.00 and 900.01, so the saving is 99.99
    // rather than the raw 99.998.
    summary.IntSaved = AmortValueText(cents(plan.interest) - cents(withExtras.interest));
    summary.TotExtra = AmortValueText(withExtras.extras);
    summary.Payment = AmortValueText(withExtras.payment);
    return summary;
}
