#pragma once

#include "AmortSchedule.h"
#include "AmortSummary.h"
#include "LoanTerms.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class LoanBook;

// One saved loan scenario as its amortization window shows it: the same validation, overview, closing
// estimate and schedule, worked out from the record's columns instead of the editor.
struct Scenario
{
    QString key;
    QString name;
    QString problem; // why its figures cannot be worked out; empty when they can
    AmortSummary summary;
    LoanTerms terms;
    QString rateBasis; // "US" or "CAN"
    QString lengthUnit; // "years", "months" or "weeks"
    QString frequency; // "monthly", ...
    QString balloon; // txtBalloon as validated
    AmortTable schedule;
    AmortRow lastRow; // the schedule's last payment

    bool computed() const { return problem.isEmpty(); }
};

// Works out the scenario of a record: column gives the record's column texts by name; book supplies the
// escrow months of the closing estimate (may be null). A refused term, or a schedule that cannot be built,
// leaves the figures out and says why in problem.
Scenario computeScenario(const QString &key, const std::function<QString(const QString &column)> &column,
                         LoanBook *book);

// The records of the loan book with these keys, in this order; the table's cursor is put back on the
// record it was on. A key that is no longer in the table is left out.
std::vector<Scenario> computeScenarios(LoanBook &book, const QStringList &keys);

// The figures side by side: one row per figure, one column per scenario, the first scenario the reference.
struct ComparisonRow
{
    QString label; // "Sales Price"
    bool money = false; // its other columns show their difference from the reference
    QStringList cells; // the figure as the amortization window shows it, one per scenario
    QStringList differences; // for money rows: "+100.00", "-25.50", "0.00"; empty in the reference's column,
                             // and where this or the reference scenario has no figures
    std::vector<bool> best; // the lowest value of the row among the scenarios with figures; none when all
                            // such values are equal or the row has no order (the payment frequency)
};

struct Comparison
{
    QStringList names; // the scenarios' names, reference first
    QStringList problems; // per scenario: why it has no figures, empty when it has
    std::vector<ComparisonRow> rows;
};

Comparison compareScenarios(const std::vector<Scenario> &scenarios);

// A cell as the window and the report show it: the figure, its difference in parentheses and a "*" after
// the best value of its row.
QString comparisonCellText(const ComparisonRow &row, int scenario);

// The comparison as text for a spreadsheet: tab-separated columns, CR LF line ends; the figure's name, the
// reference's figure, then for every other scenario its figure and its difference from the reference.
// The best values carry a "*" and the last line says so; a scenario without figures has its reason in its
// first cell.
QString comparisonText(const Comparison &comparison);

// The legend of the best values.
extern const QString BestLegend;

// The balance line of a scenario's chart: x the time in years (the payment's date as a fraction of its
// year), y the balance; led by the balance before the first payment one payment period earlier, then the
// balance after each plotted payment. At most two points a pixel column for a plot `columns` wide
// (AmortChartRows); empty for a scenario without payments or figures.
QList<QPointF> scenarioBalancePoints(const Scenario &scenario, int columns);
