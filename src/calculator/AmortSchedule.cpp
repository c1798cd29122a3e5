#include "AmortSchedule.h"

#include "Annuity.h"

#include "AppError.h"
#include "NumberRules.h"

#include <QDate>

#include <functional>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kShortMin = std::numeric_limits<qint16>::min();
constexpr double kShortMax = std::numeric_limits<qint16>::max();

// The start date of the schedule: the picker's date, or today when it holds none.
QDate startDate(const QString &text)
{
    if (text.isEmpty())
        return QDate::currentDate();
    const QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        throw AppError(ErrorNumber::TypeMismatch,
                       QStringLiteral("Type mismatch: the start date \"%1\" is not a date").arg(text));
    return date;
}

// A whole number as the schedule rounds: to the nearest, halves to the even one (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value)
{
    return std::nearbyint(value);
}

// A date part of payment k, refused when it leaves the 16-bit range it is kept in.
qint16 datePart(double value, qint64 k, const char *part)
{
    if (!(value >= kShortMin && value <= kShortMax))
        throw AppError(
            ErrorNumber::Overflow,
            QStringLiteral("Overflow: the %1 of payment %2 is out of range").arg(QLatin1String(part)).arg(k));
    return qint16(value);
}

double finite(double value, qint64 k)
{
    if (!std::isfinite(value))
        throw AppError(
            ErrorNumber::Overflow,
            QStringLiteral("Overflow: the balance of payment %1 is too large to calculate").arg(k));
    return value;
}

} // namespace

AmortBalances amortBalancesAfter(double begBal, double prin, double pmt, double i, qint64 k)
{
    AmortBalances row;
    row.begBal = begBal;
    row.endBal = Annuity::balance(prin, pmt, i, double(k));
    row.interest = row.begBal * i;
    row.principal = pmt - row.interest;
    if (row.endBal <= 0) {
        // This payment pays the loan off: only what is left is paid.
        row.paidOff = true;
        row.principal += row.endBal;
        row.overshoot = row.endBal;
        row.endBal = 0;
    }
    return row;
}

std::optional<AmortPayoff> amortPayoff(const LoanTerms &terms)
{
    const double N = std::nearbyint(terms.Length * terms.Pratio);
    double begBal = Annuity::balance(terms.Prin, terms.Pmt, terms.PeriodRate, 0);
    for (qint64 k = 1; k < N && k <= Amort::MaxRows; ++k) {
        const AmortBalances row = amortBalancesAfter(begBal, terms.Prin, terms.Pmt, terms.PeriodRate, k);
        begBal = row.endBal;
        if (!std::isfinite(row.begBal) || !std::isfinite(row.endBal))
            return std::nullopt;
        if (row.paidOff)
            return AmortPayoff {k, terms.Pmt * double(k) + row.overshoot - terms.Prin};
    }
    return std::nullopt;
}

double AmortColumnValue(const AmortRow &row, int item)
{
    switch (item) {
    case 1:
        return row.Int;
    case 2:
        return row.TotPrin;
    case 3:
        return row.TotInt;
    case 4:
        return row.BegBal;
    case 5:
        return row.EndBal;
    case 6:
        return row.Extra;
    default:
        return row.RowPrin;
    }
}

QString AmortValueText(double value)
{
    return FixedDecimals(value, 2);
}

QString AmortColumnText(const AmortRow &row, const AmortChoices &choices, int column)
{
    return AmortValueText(AmortColumnValue(row, choices.columnItems.at(size_t(column))));
}

QString AmortDateText(int dateItem, int day, int month, int year)
{
    const QString y = QString::number(year).rightJustified(2, QLatin1Char('0'));
    const QString m = QString::number(month);
    const QString d = QString::number(day);
    const QChar dot = QLatin1Char('.');
    switch (dateItem) {
    case 0:
        return m + dot + y;
    case 1:
        return m + dot + d + dot + y;
    case 2:
        return d + dot + m + dot + y;
    default:
        return QString();
    }
}

QString AmortTable::heading(int column) const
{
    return m_headings.at(size_t(column));
}

QString AmortTable::cell(int row, int column) const
{
    const Line &line = m_lines.at(size_t(row));
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return AmortDateText(m_dateItem, line.day, line.month, line.year);
    default:
        return AmortValueText(line.values.at(size_t(column - 2)));
    }
}

int AmortTable::columnTwips(int column) const
{
    return m_twips.at(size_t(column));
}

QString AmortTable::widestText(int column) const
{
    if (m_lines.empty())
        return QString();
    switch (column) {
    case 0:
        return QString::number(rowCount());
    case 1: {
        qint16 year = 0;
        for (const Line &line : {m_lines.front(), m_lines.back()})
            year = std::max(year, line.year);
        return AmortDateText(m_dateItem, 28, 12, year);
    }
    default: {
        // The longest text is that of the largest value, or of the most negative one with its sign.
        double largest = 0;
        double lowest = 0;
        for (const Line &line : m_lines) {
            const double value = line.values.at(size_t(column - 2));
            largest = std::max(largest, std::abs(value));
            lowest = std::min(lowest, value);
        }
        const QString plain = AmortValueText(largest);
        const QString negative = AmortValueText(lowest);
        return negative.size() > plain.size() ? negative : plain;
    }
    }
}

void AmortTable::clearRows(int dateItem)
{
    m_lines.clear();
    m_dateItem = dateItem;
}

void AmortTable::reserveRows(double rows)
{
    if (rows > 0)
        m_lines.reserve(size_t(std::min(rows, double(Amort::MaxRows))));
}

void AmortTable::appendRow(const AmortRow &row, const AmortChoices &choices)
{
    Line line;
    for (size_t c = 0; c < line.values.size(); ++c)
        line.values[c] = AmortColumnValue(row, choices.columnItems[c]);
    line.amounts = {row.BegBal, row.EndBal, row.RowPrin, row.Int, row.Extra};
    line.day = row.PayDay;
    line.month = row.PayMonth;
    line.year = row.PayYear;
    m_lines.push_back(line);
}

void AmortTable::setHeadings(const AmortChoices &choices)
{
    auto itemText = [](const QStringList &items, int index) {
        return index >= 0 && index < items.size() ? items.at(index) : QString();
    };
    // The blanks after the texts are the headings' own (the printed report copies them).
    m_headings[0] = QStringLiteral("Pmt #");
    m_headings[1] = itemText(Amort::DateItems, choices.dateItem) + QLatin1Char(' ');
    m_headings[2] = itemText(Amort::ColumnItems, choices.columnItems[0]) + QLatin1Char(' ');
    m_headings[3] = itemText(Amort::ColumnItems, choices.columnItems[1]) + QStringLiteral("  ");
    m_headings[4] = itemText(Amort::ColumnItems, choices.columnItems[2]) + QLatin1Char(' ');
    m_headings[5] = itemText(Amort::ColumnItems, choices.columnItems[3]) + QLatin1Char(' ');
}

void AmortTable::setColumnWidths()
{
    m_twips = Amort::ColumnTwips;
}

AmortCalendar::AmortCalendar(const LoanTerms &terms, const LoanFields &fields)
    : m_start(startDate(fields.text(QStringLiteral("dtDate0"))))
    , m_monthStep(12 / terms.Pratio)
    , m_weeks(fields.text(QStringLiteral("cboLength")) == QLatin1String("weeks"))
{
    m_m0 = roundHalfEven(m_start.month() - m_monthStep);
    m_y0 = m_start.year();
    while (m_m0 < 1) {
        m_m0 += 12;
        m_y0 -= 1;
    }
    m_payments = roundHalfEven(terms.Length * terms.Pratio);
}

AmortCalendar::Date AmortCalendar::date(qint64 k) const
{
    Date date;
    date.day = qint16(m_start.day());
    if (m_weeks) {
        // One conversion of the day number into its parts.
        int year = 0, month = 0, day = 0;
        m_start.addDays(7 * k).getDate(&year, &month, &day);
        if (year <= 0 || year > 9999)
            throw AppError(ErrorNumber::InvalidProcedureCall,
                           QStringLiteral("Invalid procedure call or argument: the date of payment %1 "
                                          "is past 12/31/9999")
                               .arg(k));
        date.month = qint16(month);
        date.year = qint16(year);
        date.day = qint16(day);
    } else {
        date.month = datePart(roundHalfEven(m_monthStep * double(k) + m_m0), k, "month");
        date.year = datePart(m_y0, k, "year");
        if (date.month > 12) {
            // Whole years in one step rather than twelve months at a time.
            const int years = (date.month - 1) / 12;
            date.month = qint16(date.month - 12 * years);
            date.year = datePart(double(date.year) + years, k, "year");
        }
    }
    if (date.year <= 1000)
        date.year = qint16(date.year + (date.year >= 100 ? 1900 : 2000));
    return date;
}

namespace {

// Dates compared as their rows carry them (a monthly row may carry the 31st of a shorter month).
qint64 dateOrder(int year, int month, int day)
{
    return (qint64(year) * 16 + month) * 32 + day;
}

qint64 dateOrder(const AmortCalendar::Date &date)
{
    return dateOrder(date.year, date.month, date.day);
}

} // namespace

qint64 AmortCalendar::paymentOn(const QDate &date, qint64 last) const
{
    const qint64 wanted = dateOrder(date.year(), date.month(), date.day());
    if (last < 1 || dateOrder(this->date(last)) < wanted)
        return 0;
    // Payment dates only move forward: the first one on or after the date by halving.
    qint64 low = 1;
    qint64 high = last;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (dateOrder(this->date(middle)) >= wanted)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

namespace {

// The one-time extras in the order the schedule meets them: by payment number, and by date.
struct ExtrasDue
{
    std::vector<std::pair<qint64, double>> byPayment;
    std::vector<std::pair<qint64, double>> byDate; // date order, amount
    size_t nextPayment = 0;
    size_t nextDate = 0;

    explicit ExtrasDue(const ExtraPayments &extras)
    {
        for (const OneTimeExtra &extra : extras.oneTime) {
            if (extra.date.isEmpty()) {
                byPayment.emplace_back(extra.payment, extra.amount);
            } else {
                const QDate date = QDate::fromString(extra.date, QStringLiteral("MM/dd/yyyy"));
                if (date.isValid())
                    byDate.emplace_back(dateOrder(date.year(), date.month(), date.day()), extra.amount);
            }
        }
        std::stable_sort(byPayment.begin(), byPayment.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::stable_sort(byDate.begin(), byDate.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    // The one-time extras of payment k, dated on or before its date.
    double at(qint64 k, const AmortCalendar::Date &date)
    {
        double amount = 0;
        for (; nextPayment < byPayment.size() && byPayment[nextPayment].first <= k; ++nextPayment)
            amount += byPayment[nextPayment].second;
        const qint64 order = dateOrder(date);
        for (; nextDate < byDate.size() && byDate[nextDate].first <= order; ++nextDate)
            amount += byDate[nextDate].second;
        return amount;
    }
};

// The payment that repays balance in n payments leaving balloon, in cents as a lender quotes it; never
// less than the interest, so a balance already below the balloon is carried to the end, where it is due.
double recastPayment(double balance, double i, double n, double balloon)
{
    const double payment = std::round(Annuity::payment(balance, i, n, balloon) * 100) / 100;
    const double interest = balance * i;
    return payment >= interest ? payment : interest;
}

// The schedule, row by row: each row's values go to row and then to eachRow. err_status follows the steps.
AmortOutcome runSchedule(const LoanTerms &terms, const LoanFields &fields, const ExtraPayments &extras,
                         AmortRow &row, QString &err_status, const std::function<void()> &beforeRows,
                         const std::function<void(const AmortRow &)> &eachRow)
{
    AmortOutcome outcome;
    err_status = QStringLiteral("9.0");
    const QDate start = startDate(fields.text(QStringLiteral("dtDate0")));
    err_status = QStringLiteral("9.0 (") + start.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(')');
    err_status = QStringLiteral("9.1");
    const AmortCalendar calendar(terms, fields);
    row.PayDay = qint16(calendar.start().day());
    const double N = calendar.payments();

    err_status = QStringLiteral("9.2");
    if (beforeRows)
        beforeRows();
    const double i = terms.PeriodRate;
    const double P = terms.Prin;
    ExtrasDue due(extras);
    // The run since the last extra payment: its starting balance and payment number, the interest paid
    // before it, and the principal-and-interest payment.
    double segStart = P;
    qint64 segK0 = 0;
    double segTotInt = 0;
    double pay = terms.Pmt;
    double begBal = Annuity::balance(segStart, pay, i, 0);
    for (qint64 k = 1; k <= N; ++k) {
        if (k > Amort::MaxRows)
            throw AppError(
                ErrorNumber::OutOfMemory,
                QStringLiteral("Out of memory: a schedule holds at most %1 payments").arg(Amort::MaxRows));
        const AmortCalendar::Date date = calendar.date(k);
        row.PayMonth = date.month;
        row.PayYear = date.year;
        row.PayDay = date.day;

        // Balances by the closed formulas, from the start of the run.
        AmortBalances amounts = amortBalancesAfter(begBal, segStart, pay, i, k - segK0);
        finite(amounts.begBal, k);
        finite(amounts.endBal, k);
        const double regularEnd = amounts.endBal;
        begBal = regularEnd;
        double extra = 0;
        if (!amounts.paidOff) {
            extra = (extras.recurring > 0 && k >= extras.recurringFrom ? extras.recurring : 0)
                + due.at(k, date);
            if (extra >= amounts.endBal) {
                // The extra pays off what is left, and no more.
                extra = amounts.endBal;
                amounts.endBal = 0;
                amounts.paidOff = true;
            } else {
                amounts.endBal -= extra;
            }
        }
        row.BegBal = amounts.begBal;
        row.EndBal = amounts.endBal;
        row.Int = amounts.interest;
        row.RowPrin = amounts.principal + extra;
        row.Extra = extra;
        row.TotPrin = P - amounts.endBal;
        row.TotInt = segTotInt + pay * double(k - segK0) - (segStart - regularEnd) + amounts.overshoot;
        if (eachRow)
            eachRow(row);

        outcome.payments = k;
        outcome.day = row.PayDay;
        outcome.month = row.PayMonth;
        outcome.year = row.PayYear;
        outcome.interest = row.TotInt;
        outcome.extras += extra;
        outcome.endBalance = row.EndBal;
        // The schedule ends with the payment that pays the loan off, however long the loan was set.
        if (amounts.paidOff)
            break;
        if (extra > 0) {
            segStart = amounts.endBal;
            segK0 = k;
            segTotInt = row.TotInt;
            if (extras.recast && double(k) < N)
                pay = recastPayment(segStart, i, N - double(k), terms.Balloon);
            begBal = Annuity::balance(segStart, pay, i, 0);
        }
    }
    outcome.payment = pay;
    return outcome;
}

} // namespace

void BuildAmortTable(AmortTable &grid, AmortRow &row, const LoanTerms &terms, const LoanFields &fields,
                     const AmortChoices &choices, const ExtraPayments &extras)
{
    QString err_status;
    try {
        const AmortOutcome outcome = runSchedule(
            terms, fields, extras, row, err_status,
            [&] {
                grid.clearRows(choices.dateItem);
                grid.reserveRows(AmortCalendar(terms, fields).payments());
                grid.setOutcome(AmortOutcome(), !extras.isEmpty());
            },
            [&](const AmortRow &built) { grid.appendRow(built, choices); });
        grid.setOutcome(outcome, !extras.isEmpty());

        err_status = QStringLiteral("9.3");
        grid.setHeadings(choices);
        err_status = QStringLiteral("9.4");
        grid.setColumnWidths();
        err_status = QStringLiteral("9.5");
    } catch (...) {
        throw ContextError(QStringLiteral("building amortization table (err_status = %1)").arg(err_status),
                           AppError::current());
    }
}

AmortOutcome amortOutcome(const LoanTerms &terms, const LoanFields &fields, const ExtraPayments &extras)
{
    AmortRow row;
    QString err_status;
    return runSchedule(terms, fields, extras, row, err_status, {}, {});
}
