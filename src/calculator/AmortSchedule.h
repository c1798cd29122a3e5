#pragma once

#include "LoanFields.h"
#include "LoanTerms.h"
#include "ScenarioExtras.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

struct ProgramValues;

// The values of the amortization row being built. It exists once for the whole program, like LoanTerms,
// and keeps the last row's values after a build. The date parts are 16-bit, as the schedule has always
// kept them: a payment whose month or year leaves that range ends the build with an overflow.
struct AmortRow
{
    qint16 PayMonth = 0; // 1 to 12
    qint16 PayYear = 0;
    qint16 PayDay = 0;
    double BegBal = 0; // balance before this payment
    double EndBal = 0; // balance after this payment, never below 0
    double Int = 0; // interest part of this payment
    double RowPrin = 0; // principal part of this payment
    double TotPrin = 0; // principal paid up to and including this payment
    double TotInt = 0; // interest paid up to and including this payment
    double Extra = 0; // the extra payment made with this payment, part of RowPrin
};

namespace Amort {
// The items of the four value lists; an item's index chooses the value (AmortColumnValue).
inline const QStringList ColumnItems
    = {QStringLiteral("Prin"),    QStringLiteral("Int"),     QStringLiteral("Tot Prin"),
       QStringLiteral("Tot Int"), QStringLiteral("Beg Bal"), QStringLiteral("End Bal"),
       QStringLiteral("Extra")};
// The items of the date list: "M.YY", "M.D.YY", "D.M.YY".
inline const QStringList DateItems
    = {QStringLiteral("M.YY"), QStringLiteral("M.D.YY"), QStringLiteral("D.M.YY")};

constexpr int ColumnCount = 6; // payment number, date, four values
constexpr int ValueColumns = 4;
// Column widths in twips (1/1440 inch): 40, 70 and 80 pixels at 96 dots per inch.
constexpr std::array<int, ColumnCount> ColumnTwips = {600, 1050, 1200, 1200, 1200, 1200};

// No loan has this many payments (3,846 years of weekly payments); the cap keeps an absurd length from
// filling memory. The build ends with "Out of memory" after this many rows, keeping them.
constexpr qint64 MaxRows = 200000;
} // namespace Amort

// The five lists of the amortization window: the chosen item's index, -1 when none is chosen.
struct AmortChoices
{
    int dateItem = -1; // index into Amort::DateItems
    std::array<int, Amort::ValueColumns> columnItems = {0, 1, 2, 3}; // indexes into Amort::ColumnItems
};

// The value list item `item` chooses from row: 0 RowPrin, 1 Int, 2 TotPrin, 3 TotInt, 4 BegBal, 5 EndBal,
// 6 Extra; RowPrin when no item (or an unknown one) is chosen.
double AmortColumnValue(const AmortRow &row, int item);
// A value as the grid shows it: two decimals, 0 as "0.00", "-" when negative, "." as separator.
QString AmortValueText(double value);
// The text of value column `column` (0 to 3) for row: the value its list chooses, as AmortValueText.
QString AmortColumnText(const AmortRow &row, const AmortChoices &choices, int column);
// A payment date in the format of date item dateItem ("M.YY" 3.2011, "M.D.YY" 3.15.2011, "D.M.YY"
// 15.3.2011): no leading zeros, the year with at least two digits; empty when no item is chosen.
QString AmortDateText(int dateItem, int day, int month, int year);

// A payment row's own amounts, whatever the lists choose: what the chart of the schedule plots.
struct AmortRowValues
{
    double begBal = 0;
    double endBal = 0;
    double principal = 0; // the extra payment included
    double interest = 0;
    double extra = 0;
};

// What a schedule came to.
struct AmortOutcome
{
    qint64 payments = 0; // its rows
    qint16 day = 0, month = 0, year = 0; // the last payment's date, as its row carries it
    double interest = 0; // the interest of all its payments
    double extras = 0; // the extra payments made
    double endBalance = 0; // what is left after the last payment (a balloon)
    double payment = 0; // the principal-and-interest payment in force at the end (a recast lowers it)
};

// The schedule as the amortization grid shows it: a heading row and one row per payment, six columns. A
// row keeps the values it was built with and formats its cells when they are read, so a long schedule
// costs little memory and the grid formats only the cells it shows.
class AmortTable
{
public:
    // Payment rows, not counting the heading row.
    int rowCount() const { return int(m_lines.size()); }
    // The heading row, as the last build that got so far set it (empty texts before).
    QString heading(int column) const;
    // The text of a payment row's cell: row from 0 for the first payment; column 0 the payment number, 1
    // the date, 2 to 5 the values.
    QString cell(int row, int column) const;
    // A payment row's amounts (row from 0 for the first payment).
    AmortRowValues values(int row) const { return m_lines.at(size_t(row)).amounts; }
    // A payment row's date as the build worked it out, whatever the date list shows: day, month, year.
    struct Date
    {
        int day = 0;
        int month = 0;
        int year = 0;
    };
    Date date(int row) const
    {
        const Line &line = m_lines.at(size_t(row));
        return {line.day, line.month, line.year};
    }
    // The column widths the last build set, in twips; 0 before.
    int columnTwips(int column) const;
    // The longest text of a column's payment rows (the payment number, a date with two-digit month and
    // day, the value with the most digits): what the column must have room for. Empty without rows.
    QString widestText(int column) const;

    // What the last build came to.
    const AmortOutcome &outcome() const { return m_outcome; }
    // Whether the last build had extra payments to make.
    bool hasExtras() const { return m_hasExtras; }

    // The build's steps (BuildAmortTable).
    void clearRows(int dateItem);
    // Room for this many payment rows (capped at Amort::MaxRows), so a long schedule is not copied as it
    // grows.
    void reserveRows(double rows);
    void setOutcome(const AmortOutcome &outcome, bool hasExtras)
    {
        m_outcome = outcome;
        m_hasExtras = hasExtras;
    }
    void appendRow(const AmortRow &row, const AmortChoices &choices);
    void setHeadings(const AmortChoices &choices);
    void setColumnWidths();

private:
    struct Line
    {
        std::array<double, Amort::ValueColumns> values;
        AmortRowValues amounts;
        qint16 day;
        qint16 month;
        qint16 year;
    };
    std::vector<Line> m_lines;
    int m_dateItem = -1; // the date item the rows were built with
    std::array<QString, Amort::ColumnCount> m_headings;
    std::array<int, Amort::ColumnCount> m_twips = {};
    AmortOutcome m_outcome;
    bool m_hasExtras = false;
};

// Payment k of a loan of prin paid by pmt (principal and interest) at the period rate i, by the closed
// annuity formulas. A payment after which nothing is left pays the loan off: its principal is what was
// left, overshoot the part of pmt not needed (0 or negative) and the end balance 0.
struct AmortBalances
{
    double begBal = 0;
    double endBal = 0;
    double interest = 0;
    double principal = 0;
    double overshoot = 0;
    bool paidOff = false;
};
// begBal: the balance before payment k (Annuity::balance after k - 1 payments, the end balance of payment
// k - 1 before any payoff), so that walking the payments one by one computes each balance once.
AmortBalances amortBalancesAfter(double begBal, double prin, double pmt, double i, qint64 k);

// A payment larger than the loan needs pays it off before its length: payments is the number of payments
// the schedule then has (the last one smaller) and interest what they pay in interest.
struct AmortPayoff
{
    qint64 payments = 0;
    double interest = 0;
};
// The early payoff of the loan in terms (Prin, Pmt, PeriodRate, Length, Pratio as for the schedule); none
// when the schedule runs its full length.
std::optional<AmortPayoff> amortPayoff(const LoanTerms &terms);

// The payment dates of the loan's schedule, from the start date of fields' "dtDate0" ("MM/dd/yyyy"; today
// when empty), the length unit of "cboLength" and Pratio and Length of terms. The constructor and date()
// throw AppError for an unreadable start date, a month or year beyond 16 bits or a date past 12/31/9999.
class AmortCalendar
{
public:
    AmortCalendar(const LoanTerms &terms, const LoanFields &fields);

    const QDate &start() const { return m_start; }
    // The payments the loan's length has (Length * Pratio, halves to even).
    double payments() const { return m_payments; }
    struct Date
    {
        qint16 day = 0, month = 0, year = 0;
    };
    // The date of payment k (from 1), as its row carries it: a monthly schedule keeps the start day in
    // every month.
    Date date(qint64 k) const;
    // The first of payments 1 to last dated on or after date (payment 1 for an earlier date); 0 when
    // payment last is dated before it.
    qint64 paymentOn(const QDate &date, qint64 last) const;

private:
    QDate m_start;
    double m_monthStep = 0;
    double m_m0 = 0;
    double m_y0 = 0;
    double m_payments = 0;
    bool m_weeks = false;
};

// Rebuilds grid from the loan: Prin, Pmt, PeriodRate, Length, Pratio and Balloon of terms (as the
// amortization window's validators left them) and the calendar of AmortCalendar, with the scenario's extra
// payments. Leaves the last row's values in row and what the schedule came to in grid.outcome(). Rows are
// computed one by one with the closed annuity formulas (amortBalancesAfter); an extra payment starts them
// afresh from the balance it leaves (and, with extras.recast, with the payment that repays that balance in
// the payments left, leaving the balloon). The extra goes to the principal after the payment; the schedule
// ends with the payment that pays the loan off, which pays only what is left. A failure (an unreadable
// date, a month or year beyond 16 bits, a date past 12/31/9999, a balance too large to calculate, more
// than Amort::MaxRows rows) ends the build with a ContextError naming the step it had reached; the rows
// written so far stay.
void BuildAmortTable(AmortTable &grid, AmortRow &row, const LoanTerms &terms, const LoanFields &fields,
                     const AmortChoices &choices, const ExtraPayments &extras = {});

// What the schedule of BuildAmortTable comes to, without building it. Throws AppError as AmortCalendar and
// for a balance too large to calculate.
AmortOutcome amortOutcome(const LoanTerms &terms, const LoanFields &fields, const ExtraPayments &extras = {});
