#pragma once

#include "ScenarioComparison.h"

#include <QDialog>

#include <vector>

class CompareChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
struct ProgramValues;

// "Compare Scenarios": the figures of two to six saved scenarios side by side, one column each with the
// first as the reference, the differences of the money figures, the best value of each row marked, and a
// chart of their balances; printed through the program's preview or copied as tab-separated text.
class frmCompare : public QDialog
{
    Q_OBJECT

public:
    // editingName: the name of a compared record whose changes in the editor are not saved (its column
    // shows the saved record, and the window says so); empty when there is none.
    frmCompare(ProgramValues &program, std::vector<Scenario> scenarios,
               const QString &editingName = QString(), QWidget *parent = nullptr);
    ~frmCompare() override;

    const std::vector<Scenario> &scenarios() const { return m_scenarios; }
    const Comparison &comparison() const { return m_comparison; }
    QTableWidget *table() const { return m_table; }
    CompareChart *chart() const { return m_chart; }
    QLabel *note() const { return m_note; }

private:
    void fillTable();
    void cmdPrint_Click();
    void cmdCopy_Click();

    ProgramValues &m_program;
    std::vector<Scenario> m_scenarios;
    Comparison m_comparison;
    QTableWidget *m_table;
    QLabel *m_note;
    CompareChart *m_chart;
    QChartView *m_chartView;
};
