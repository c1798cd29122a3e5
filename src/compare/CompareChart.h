#pragma once

#include "ScenarioComparison.h"

#include <QByteArray>
#include <QChart>
#include <QSize>

#include <vector>

class QLineSeries;
class QValueAxis;

// The balances of the compared scenarios over time: one line each (named after its scenario) on one balance
// axis, over a time axis in years. Scenarios without figures have no line.
class CompareChart : public QChart
{
    Q_OBJECT

public:
    // scenarios must outlive the chart.
    explicit CompareChart(const std::vector<Scenario> &scenarios);
    // Samples the lines again for the plot area's width (at most two points a pixel column).
    void replot();
    QList<QLineSeries *> lines() const { return m_lines; }

private:
    const std::vector<Scenario> &m_scenarios;
    QList<QLineSeries *> m_lines;
    std::vector<int> m_lineScenario; // the scenario of each line
    QValueAxis *m_time;
    QValueAxis *m_balance;
    int m_columns = 0;
};

// The chart drawn for print: size in logical pixels, ratio device pixels to each; a PNG file's bytes, empty
// when no scenario has payments.
QByteArray CompareChartPicture(const std::vector<Scenario> &scenarios, QSize size, qreal ratio);
