#pragma once

#include <QChart>
#include <QChartView>
#include <QPointer>

#include <functional>
#include <vector>

class AmortTable;
class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

// The chart of an amortization schedule: the balance as a line on the left axis, and the interest and the
// principal of each payment as areas stacked on the right axis, over a time axis labelled with the
// schedule's dates (its payment numbers when it shows none). It plots the rows the window built, at most
// two a pixel column of its plot area, and plots again when that width changes.
class AmortChart : public QChart
{
    Q_OBJECT
public:
    AmortChart();

    // Plots table (which must outlive the chart or the next setTable); null plots nothing. plan, when the
    // table has extra payments: the schedule without them, whose balance is plotted as the planned balance
    // on the balance axis (it must outlive the chart or the next setTable).
    void setTable(const AmortTable *table, const AmortTable *plan = nullptr);
    // Plots the table again, after a build changed it.
    void replot();
    // The pixel columns the series were sampled for.
    int plottedColumns() const { return m_columns; }

    QLineSeries *balanceSeries() const { return m_balance; }
    QLineSeries *planSeries() const { return m_plan; }
    QLineSeries *interestLine() const { return m_interest; }
    QLineSeries *paymentLine() const { return m_payment; }
    const AmortTable *table() const { return m_table; }

private:
    void plotAreaChange();

    const AmortTable *m_table = nullptr;
    const AmortTable *m_planTable = nullptr;
    QLineSeries *m_balance;
    QLineSeries *m_plan;
    QLineSeries *m_interest;
    QLineSeries *m_payment;
    QAreaSeries *m_interestArea;
    QAreaSeries *m_principalArea;
    QCategoryAxis *m_time;
    QValueAxis *m_balanceAxis;
    QValueAxis *m_paymentAxis;
    int m_columns = 0;
    bool m_replotQueued = false;
};

// The chart in the amortization window. Moving the pointer over it tells which payment is under it
// (pointHovered with AmortChartPointText; empty when the pointer leaves the plot).
class AmortChartView : public QChartView
{
    Q_OBJECT
public:
    explicit AmortChartView(QWidget *parent = nullptr);

    AmortChart *amortChart() const { return m_chart; }

signals:
    void pointHovered(const QString &text);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AmortChart *m_chart;
};

// The same chart drawn for print: size in logical pixels (96 to the inch, so fonts keep their size on paper),
// ratio device pixels to each; a PNG file's bytes, empty when the table has no rows.
// plan as for AmortChart::setTable.
QByteArray AmortChartPicture(const AmortTable &table, QSize size, qreal ratio,
                             const AmortTable *plan = nullptr);

// Draws chart (which the call takes over) as a PNG picture of size logical pixels at ratio device pixels
// to each; plot, when given, runs once the chart has laid itself out at that size (a chart that samples
// its series for its plot width plots then).
QByteArray ChartPicture(QChart *chart, QSize size, qreal ratio, const std::function<void()> &plot = {});
