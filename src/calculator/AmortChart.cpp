/*
 * Turns an amortization table into chart data: it picks a limited set of rows to plot, builds the
 * balance, interest and payment series (and an optional plan's balance) with their value ranges,
 * chooses round payment numbers for axis labels, and maps a chart x position back to a row and its
 * hover text. Payment number n is plotted at x = n, and x = 0 holds the starting balance.
 */
#include "AmortChart.h"

#include <algorithm>
#include <cmath>

// Returns at most two rows per column (the first and last whose position falls in it), in
// ascending order; an empty or negative row count gives no rows, and a column count below 1 counts
// as 1.
std::vector<int> AmortChartRows(int rowCount, int columns)
{
    std::vector<int> rows;
    if (rowCount <= 0)
        return rows;
    columns = std::max(columns, 1);
    // Few enough rows to plot every one, e.g. 150 rows over 100 columns.
    if (rowCount <= 2 * columns) {
        rows.resize(size_t(rowCount));
        for (int row = 0; row < rowCount; ++row)
            rows[size_t(row)] = row;
        return rows;
    }
    rows.reserve(size_t(2 * columns));
    // Column c holds the rows whose position r * columns / rowCount falls in [c, c + 1).
    for (qint64 c = 0; c < columns; ++c) {
        // A ceiling division, so column c starts at the first row r with r * columns / rowCount >=
        // c; with 360 rows and 100 columns, column 0 covers rows 0 to 3 and column 1 rows 4 to 7.
        const int first = int((c * rowCount + columns - 1) / columns);
        const int last = int(((c + 1) * rowCount + columns - 1) / columns) - 1;
        if (last < first)
            continue;
        rows.push_back(first);
        if (last != first)
            rows.push_back(last);
    }
    return rows;
}

AmortChartSeries AmortChartData(const AmortTable &table, int columns, const AmortTable *plan)
{
    AmortChartSeries series;
    const std::vector<int> rows = AmortChartRows(table.rowCount(), columns);
    if (rows.empty())
        return series;
    series.balance.reserve(qsizetype(rows.size()) + 1);
    series.interest.reserve(qsizetype(rows.size()));
    series.payment.reserve(qsizetype(rows.size()));
    const double loan = table.values(0).begBal;
    series.balance.append(QPointF(0, loan));
    // Zero is kept inside the balance range, so the axis starts from zero even when every balance
    // is positive.
    series.minBalance = std::min(0.0, loan);
    series.maxBalance = std::max(0.0, loan);
    for (int row : rows) {
        const AmortRowValues v = table.values(row);
        const double x = row + 1;
        series.balance.append(QPointF(x, v.endBal));
        series.interest.append(QPointF(x, v.interest));
        series.payment.append(QPointF(x, v.interest + v.principal));
        series.minBalance = std::min(series.minBalance, v.endBal);
        series.maxBalance = std::max(series.maxBalance, v.endBal);
        series.minPayment = std::min({series.minPayment, v.interest, v.interest + v.principal});
        series.maxPayment = std::max({series.maxPayment, v.interest, v.interest + v.principal});
    }
    if (plan && plan->rowCount() > 0) {
        // The plan is sampled on its own row count but widens the shared balance range, so both
        // curves fit one axis.
        const std::vector<int> planRows = AmortChartRows(plan->rowCount(), columns);
        series.planBalance.reserve(qsizetype(planRows.size()) + 1);
        series.planBalance.append(QPointF(0, loan));
        for (int row : planRows) {
            const double balance = plan->values(row).endBal;
            series.planBalance.append(QPointF(row + 1, balance));
            series.minBalance = std::min(series.minBalance, balance);
            series.maxBalance = std::max(series.maxBalance, balance);
        }
    }
    return series;
}

std::vector<AmortChartTick> AmortChartTicks(const AmortTable &table, int count)
{
    std::vector<AmortChartTick> ticks;
    const int rows = table.rowCount();
    if (rows <= 0 || count <= 0)
        return ticks;
    // A round step (1, 2 or 5 times a power of ten) that gives at most count labels, payment 1 included.
    const auto labels = [rows](qint64 step) { return 1 + rows / step - (step == 1 ? 1 : 0); };
    qint64 step = 1;
    // With 360 rows and count 10, steps 1, 2, 5, 10 and 20 give too many labels, and step 50 gives
    // 8: payments 1, 50, 100 and so on to 350.
    for (qint64 scale = 1; labels(step) > count; scale *= 10) {
        for (qint64 factor : {1, 2, 5}) {
            step = factor * scale;
            if (labels(step) <= count)
                break;
        }
    }
    // A row is labelled with its date, or with its payment number when the date cell is empty.
    auto label = [&table](int row) {
        const QString date = table.cell(row, 1);
        return date.isEmpty() ? table.cell(row, 0) : date;
    };
    ticks.push_back({1, label(0)});
    for (qint64 payment = step; payment <= rows; payment += step) {
        if (payment > 1)
            ticks.push_back({double(payment), label(int(payment - 1))});
    }
    return ticks;
}

int AmortChartRowAt(const AmortTable &table, double x)
{
    if (table.rowCount() <= 0)
        return -1;
    const double row = std::round(x) - 1;
    // Written as a negation so that a NaN x also falls to the first row.
    if (!(row >= 0))
        return 0;
    // Past the last payment, the last row is returned; x = 12.4 rounds to payment 12, which is row
    // 11.
    return int(std::min(row, double(table.rowCount() - 1)));
}

QString AmortChartPointText(const AmortTable &table, int row)
{
    if (row < 0 || row >= table.rowCount())
        return QString();
    const AmortRowValues v = table.values(row);
    QString text = QStringLiteral("Pmt # ") + table.cell(row, 0);
    const QString date = table.cell(row, 1);
    if (!date.isEmpty())
        text += QStringLiteral("   ") + date;
    text += QStringLiteral("   Balance: ") + AmortValueText(v.endBal) + QStringLiteral("   Principal: ")
        + AmortValueText(v.principal) + QStringLiteral("   Interest: ") + AmortValueText(v.interest);
    // The extra payment is only listed when it is nonzero.
    if (v.extra != 0)
        text += QStringLiteral("   Extra: ") + AmortValueText(v.extra);
    return text;
}
