#include "AmortSchedule.h"

#include "Annuity.h"

#include "AppError.h"
#include "NumberRules.h"

#include <QDate>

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

AmortBalances amortBalances(double prin, double pmt, double i, qint64 k)
{
    AmortBalances row;
    row.begBal = Annuity::balance(prin, pmt, i, double(k - 1));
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
    for (qint64 k = 1; k < N && k <= Amort::MaxRows; ++k) {
        const AmortBalances row = amortBalances(terms.Prin, terms.Pmt, terms.PeriodRate, k);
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

void AmortTable::appendRow(const AmortRow &row, const AmortChoices &choices)
{
    Line line;
    for (size_t c = 0; c < line.values.size(); ++c)
        line.values[c] = AmortColumnValue(row, choices.columnItems[c]);
    line.amounts = {row.BegBal, row.EndBal, row.RowPrin, row.Int};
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

void BuildAmortTable(AmortTable &grid, AmortRow &row, const LoanTerms &terms, const LoanFields &fields,
                     const AmortChoices &choices)
{
    QString err_status;
    try {
        err_status = QStringLiteral("9.0");
        const QDate start = startDate(fields.text(QStringLiteral("dtDate0")));
        err_status
            = QStringLiteral("9.0 (") + start.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(')');
        row.PayDay = qint16(start.day());

        err_status = QStringLiteral("9.1");
        const double monthStep = 12 / terms.Pratio;
        double m0 = roundHalfEven(start.month() - monthStep);
        double y0 = start.year();
        while (m0 < 1) {
            m0 += 12;
            y0 -= 1;
        }
        const double N = roundHalfEven(terms.Length * terms.Pratio);

        err_status = QStringLiteral("9.2");
        grid.clearRows(choices.dateItem);
        const bool weeks = fields.text(QStringLiteral("cboLength")) == QLatin1String("weeks");
        const double i = terms.PeriodRate;
        const double P = terms.Prin;
        const double p = terms.Pmt;
        for (qint64 k = 1; k <= N; ++k) {
            if (k > Amort::MaxRows)
                throw AppError(ErrorNumber::OutOfMemory,
                               QStringLiteral("Out of memory: a schedule holds at most %1 payments")
                                   .arg(Amort::MaxRows));

            // Date.
            qint16 payMonth = 0;
            qint16 payYear = 0;
            qint16 payDay = row.PayDay;
            if (weeks) {
                const QDate date = start.addDays(7 * k);
                if (!date.isValid() || date.year() > 9999)
                    throw AppError(
                        ErrorNumber::InvalidProcedureCall,
                        QStringLiteral("Invalid procedure call or argument: the date of payment %1 "
                                       "is past 12/31/9999")
                            .arg(k));
                payMonth = qint16(date.month());
                payYear = qint16(date.year());
                payDay = qint16(date.day());
            } else {
                payMonth = datePart(roundHalfEven(monthStep * double(k) + m0), k, "month");
                payYear = datePart(y0, k, "year");
                if (payMonth > 12) {
                    // Whole years in one step rather than twelve months at a time.
                    const int years = (payMonth - 1) / 12;
                    payMonth = qint16(payMonth - 12 * years);
                    payYear = datePart(double(payYear) + years, k, "year");
                }
            }
            if (payYear <= 1000)
                payYear = qint16(payYear + (payYear >= 100 ? 1900 : 2000));
            row.PayMonth = payMonth;
            row.PayYear = payYear;
            row.PayDay = payDay;

            // Balances by the closed formulas.
            const AmortBalances amounts = amortBalances(P, p, i, k);
            finite(amounts.begBal, k);
            finite(amounts.endBal, k);
            row.BegBal = amounts.begBal;
            row.EndBal = amounts.endBal;
            row.Int = amounts.interest;
            row.RowPrin = amounts.principal;
            row.TotPrin = P - amounts.endBal;
            row.TotInt = p * double(k) - row.TotPrin + amounts.overshoot;

            grid.appendRow(row, choices);
            // The schedule ends with the payment that pays the loan off, however long the loan was set.
            if (amounts.paidOff)
                break;
        }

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
