/*
 * Builds the balance-over-time chart of the compared scenarios and resamples it whenever the plot
 * area's width changes. The constructor makes one line for each scenario that has payments and
 * records which scenario each line draws. replot then fills every line from scenarioBalancePoints
 * and sets both axes from the extent of the points. CompareChartPicture builds a chart for print
 * and hands it to ChartPicture together with replot.
 */
#include "CompareChart.h"

#include "AmortChartView.h"

#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

CompareChart::CompareChart(const std::vector<Scenario> &scenarios)
    : m_scenarios(scenarios)
    , m_time(new QValueAxis(this))
    , m_balance(new QValueAxis(this))
{
    setMargins(QMargins(4, 4, 4, 4));
    legend()->setAlignment(Qt::AlignBottom);
    m_time->setTitleText(QStringLiteral("Year"));
    m_time->setLabelFormat(QStringLiteral("%.0f"));
    m_balance->setTitleText(QStringLiteral("Balance"));
    m_balance->setLabelFormat(QStringLiteral("%.0f"));
    addAxis(m_time, Qt::AlignBottom);
    addAxis(m_balance, Qt::AlignLeft);
    for (size_t s = 0; s < scenarios.size(); ++s) {
        if (!scenarios[s].computed() || scenarios[s].schedule.rowCount() == 0)
            continue;
        auto *line = new QLineSeries(this);
        line->setName(scenarios[s].name);
        addSeries(line);
        line->attachAxis(m_time);
        line->attachAxis(m_balance);
        m_lines << line;
        m_lineScenario.push_back(int(s));
    }
    connect(this, &QChart::plotAreaChanged, this, [this](const QRectF &area) {
        // Only a change in whole pixel columns resamples; a change in height alone leaves the
        // points as they are.
        if (int(area.width()) != m_columns)
            replot();
    });
    replot();
}

void CompareChart::replot()
{
    // At least one column, so a chart not yet laid out (width 0) still gets sampled.
    m_columns = std::max(1, int(plotArea().width()));
    double minX = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (int l = 0; l < m_lines.size(); ++l) {
        const QList<QPointF> points
            = scenarioBalancePoints(m_scenarios.at(size_t(m_lineScenario.at(size_t(l)))), m_columns);
        m_lines.at(l)->replace(points);
        for (const QPointF &p : points) {
            minX = any ? std::min(minX, p.x()) : p.x();
            maxX = any ? std::max(maxX, p.x()) : p.x();
            maxY = std::max(maxY, p.y());
            any = true;
        }
    }
    // Whole years on the time axis, labelled at a round step of years; the balance from 0.
    const double first = std::floor(minX);
    // A single point still gives a range one year wide.
    const double last = std::max(std::ceil(maxX), first + 1);
    double step = 1; // 1, 2, 5, 10, 20, 50, ... years
    // The step goes 1, 2, 5, 10, … until at most eight steps cover the range: for 30 years it
    // stops at 5, giving six steps.
    for (int k = 0; (last - first) / step > 8; ++k)
        step *= k % 3 == 1 ? 2.5 : 2;
    m_time->setRange(first, last);
    m_time->setTickType(QValueAxis::TicksDynamic);
    m_time->setTickAnchor(first);
    m_time->setTickInterval(step);
    // An all-zero balance gets the range 0 to 1, so the axis range is not empty.
    m_balance->setRange(0, maxY > 0 ? maxY : 1);
    m_balance->applyNiceNumbers();
}

QByteArray CompareChartPicture(const std::vector<Scenario> &scenarios, QSize size, qreal ratio)
{
    const bool any = std::any_of(scenarios.cbegin(), scenarios.cend(),
                                 [](const Scenario &s) { return s.computed() && s.schedule.rowCount() > 0; });
    if (!any || size.isEmpty())
        return QByteArray();
    auto *chart = new CompareChart(scenarios);
    return ChartPicture(chart, size, ratio, [chart] { chart->replot(); });
}
