#pragma once

#include "AmortSchedule.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

// What the chart of the schedule plots, taken from the rows the amortization window built: nothing is
// computed again, every point is a row's own amount at its payment number.

// The rows a plot `columns` pixels wide draws: every row when they fit, else each pixel column's first and
// last row (in order, the first and the last row always among them), so a long schedule costs at most two
// points a column and keeps each column's extremes of a monotone balance. Empty for no rows.
std::vector<int> AmortChartRows(int rowCount, int columns);

// The series of the chart, x the payment number (1 for the first payment).
struct AmortChartSeries
{
    // The balance after each plotted payment, led by the balance before the first (x 0).
    QList<QPointF> balance;
    // The balance of the plan without extra payments, the same way; empty when none is given.
    QList<QPointF> planBalance;
    // The interest of each plotted payment: the lower area.
    QList<QPointF> interest;
    // Interest plus principal of each plotted payment: the top of the principal area stacked on the interest.
    QList<QPointF> payment;
    // The ranges of the two axes, 0 included.
    double minBalance = 0, maxBalance = 0;
    double minPayment = 0, maxPayment = 0;
};
// plan: the schedule without extra payments when the table has them (null or empty: none).
AmortChartSeries AmortChartData(const AmortTable &table, int columns, const AmortTable *plan = nullptr);

// A label of the time axis: the payment number it stands at and its text.
struct AmortChartTick
{
    double x = 0;
    QString label;
};
// At most `count` labels for the time axis, at payment 1 and then at round steps of payments: the payment's
// date in the schedule's own date format, or its number when the schedule shows no dates.
std::vector<AmortChartTick> AmortChartTicks(const AmortTable &table, int count);

// The row nearest to payment number x (clamped to the schedule); -1 when there are no rows.
int AmortChartRowAt(const AmortTable &table, double x);
// What hovering a payment shows: its number, its date (when the schedule shows dates) and its amounts (the
// extra payment when it has one).
QString AmortChartPointText(const AmortTable &table, int row);
