/*
 * Works out the figures of saved loan scenarios and lays them side by side. computeScenario solves
 * a record's terms, summary and payment schedule; when any of these is refused or throws, it
 * stores a problem text instead. computeScenarios does this for keys in the loan book and puts the
 * book back on the record it was on. compareScenarios walks the fixed figures table and builds one
 * row per figure: cell texts, differences from the first scenario in money rows, and marks on the
 * lowest value. The remaining functions turn the result into cell text, tab-separated text and
 * chart points.
 */
#include "ScenarioComparison.h"

#include "AmortChart.h"
#include "AppError.h"
#include "LoanBook.h"
#include "LoanSolvers.h"
#include "NumberRules.h"
#include "RecordLoanFields.h"
#include "Recordset.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

const QString BestLegend = QStringLiteral("* marks the lowest figure of a row among the compared scenarios.");

Scenario computeScenario(const QString &key, const std::function<QString(const QString &column)> &column,
                         LoanBook *book)
{
    Scenario scenario;
    scenario.key = key;
    scenario.name = column(QStringLiteral("Name"));
    RecordLoanFields fields(column);
    try {
        const QList<Refusal> refused = solveTerm(LoanTerm::Amortization, fields, scenario.terms);
        // The refused scenario returns with only key, name and problem filled; its summary and
        // schedule stay empty.
        if (!refused.isEmpty()) {
            QStringList messages;
            for (const Refusal &refusal : refused)
                messages << refusal.message;
            scenario.problem = messages.join(QLatin1Char(' '));
            return scenario;
        }
        scenario.summary = amortSummary(fields, scenario.terms, book);
        BuildAmortTable(scenario.schedule, scenario.lastRow, scenario.terms, fields, AmortChoices {});
    } catch (...) {
        const AppError error = AppError::current();
        scenario.problem = QStringLiteral("Its figures cannot be worked out: ") + error.description();
        return scenario;
    }
    // These display texts are set only for scenarios whose figures were worked out.
    scenario.rateBasis = fields.text(QStringLiteral("cboAPR"));
    scenario.lengthUnit = fields.text(QStringLiteral("cboLength"));
    scenario.frequency = fields.text(QStringLiteral("cboPmt"));
    scenario.balloon = fields.text(QStringLiteral("txtBalloon"));
    return scenario;
}

std::vector<Scenario> computeScenarios(LoanBook &book, const QStringList &keys)
{
    Recordset &loans = book.loans();
    const bool hadCurrent = !loans.eof();
    const QString currentKey = hadCurrent ? loans.text(QStringLiteral("Key")) : QString();
    std::vector<Scenario> scenarios;
    for (const QString &key : keys) {
        // A key that is not found is skipped, so the result may hold fewer scenarios than there
        // were keys.
        if (!book.moveTo(key))
            continue;
        scenarios.push_back(computeScenario(
            key, [&loans](const QString &column) { return loans.text(column); }, &book));
    }
    // Computing moves the loan recordset; it is moved back by key, or left where the loop ended
    // when it had no current record before.
    if (hadCurrent)
        book.moveTo(currentKey);
    return scenarios;
}

namespace {

// A money figure as compared: the amount the window shows, in whole cents.
qint64 cents(const QString &shown)
{
    // Rounded to whole cents so that amounts shown alike compare equal: 12.345 read gives
    // llround(1234.5) = 1235.
    return std::llround(ReadNumber(shown) * 100);
}

QString moneyText(const QString &shown)
{
    // The window leaves a zero amount blank; side by side a blank reads as missing.
    return shown.isEmpty() ? QStringLiteral("0.00") : shown;
}

QString differenceText(qint64 difference)
{
    const QString amount = FixedDecimals(double(std::llabs(difference)) / 100, 2);
    // The sign is written out and zero has none: -1250 cents gives "-" followed by 12.5 with two
    // decimals.
    return difference > 0 ? QLatin1Char('+') + amount : difference < 0 ? QLatin1Char('-') + amount : amount;
}

QString payoffDate(const Scenario &scenario)
{
    if (scenario.schedule.rowCount() == 0)
        return QString();
    const AmortTable::Date date = scenario.schedule.date(scenario.schedule.rowCount() - 1);
    // Month, day and year of the last schedule row, zero-padded as MM/DD/YYYY.
    return QStringLiteral("%1/%2/%3")
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'))
        .arg(date.year, 4, 10, QLatin1Char('0'));
}

// How a row of figures is read and ordered.
struct Figure
{
    // Null in a row made by amount until named sets it.
    const char *label;
    bool money;
    // Whether the row takes part in the lowest-value marks; value is null only in a row where this
    // is false.
    bool ordered;
    std::function<QString(const Scenario &)> text;
    // The value the row is ordered by; for money rows the shown amount in cents.
    std::function<double(const Scenario &)> value;
};

const std::vector<Figure> &figures()
{
    // Makes a money row: its text shows the amount with a blank as 0.00, and its value orders by
    // whole cents.
    const auto amount = [](QString (*shown)(const Scenario &)) {
        return Figure {nullptr, true, true, [shown](const Scenario &s) { return moneyText(shown(s)); },
                       [shown](const Scenario &s) { return double(cents(shown(s))); }};
    };
    const auto named = [](const char *label, Figure figure) {
        figure.label = label;
        return figure;
    };
    static const std::vector<Figure> list = {
        named("Sales Price", amount([](const Scenario &s) { return s.summary.overview.Price; })),
        named("Amount Down", amount([](const Scenario &s) { return s.summary.closing.Down; })),
        named("Loan Amount", amount([](const Scenario &s) { return s.summary.overview.Prin; })),
        {"Rate", false, true,
         [](const Scenario &s) { return s.summary.overview.APR + QStringLiteral(" % ") + s.rateBasis; },
         // Both bases on the monthly-compounding rate, so a Canadian rate is compared fairly.
         [](const Scenario &s) { return s.terms.APR; }},
        {"Length", false, true,
         [](const Scenario &s) { return s.summary.overview.Length + QLatin1Char(' ') + s.lengthUnit; },
         [](const Scenario &s) { return s.terms.Length; }},
        {"Payment Frequency", false, false, [](const Scenario &s) { return s.frequency; }, nullptr},
        named("Payment (PITI)", amount([](const Scenario &s) { return s.summary.overview.PmtTot; })),
        named("P & I", amount([](const Scenario &s) { return s.summary.overview.PmtPI; })),
        named("Balloon", amount([](const Scenario &s) { return s.balloon; })),
        {"Number of Payments", false, true,
         [](const Scenario &s) { return QString::number(s.schedule.rowCount()); },
         [](const Scenario &s) { return double(s.schedule.rowCount()); }},
        {"Payoff Date", false, true, payoffDate,
         [](const Scenario &s) {
             if (s.schedule.rowCount() == 0)
                 return 0.0;
             const AmortTable::Date d = s.schedule.date(s.schedule.rowCount() - 1);
             // Encoded as YYYYMMDD so that numeric order is date order: 15 March 2030 gives
             // 20300315.
             return double(d.year) * 10000 + d.month * 100 + d.day;
         }},
        named("Total of Payments", amount([](const Scenario &s) { return s.summary.overview.TotPmt; })),
        named("Total Interest", amount([](const Scenario &s) { return s.summary.overview.TotInt; })),
        named("Closing Estimate Total", amount([](const Scenario &s) { return s.summary.closing.Tot; })),
    };
    return list;
}

// A name or figure in one tab-separated cell.
QString tsvCell(QString text)
{
    // A tab or line break would split a cell or a row of the text, so each run of them becomes one
    // space.
    static const QRegularExpression breaks(QStringLiteral("[\t\r\n]+"));
    return text.replace(breaks, QStringLiteral(" "));
}

} // namespace

Comparison compareScenarios(const std::vector<Scenario> &scenarios)
{
    Comparison comparison;
    for (const Scenario &scenario : scenarios) {
        comparison.names << scenario.name;
        comparison.problems << scenario.problem;
    }
    const int count = int(scenarios.size());
    // Differences need the first scenario computed; without it no row has differences.
    const bool hasReference = count > 0 && scenarios.front().computed();
    for (const Figure &figure : figures()) {
        ComparisonRow row;
        row.label = QString::fromLatin1(figure.label);
        row.money = figure.money;
        row.best.assign(size_t(count), false);
        std::vector<double> values;
        for (int s = 0; s < count; ++s) {
            const Scenario &scenario = scenarios.at(size_t(s));
            row.cells << (scenario.computed() ? figure.text(scenario) : QString());
            QString difference;
            if (figure.money && s > 0 && hasReference && scenario.computed())
                difference = differenceText(qint64(figure.value(scenario))
                                            - qint64(figure.value(scenarios.front())));
            row.differences << difference;
            if (figure.ordered && scenario.computed())
                values.push_back(figure.value(scenario));
        }
        // Marks need at least two ordered values that differ; equal figures everywhere mark no
        // scenario.
        if (values.size() >= 2) {
            const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
            if (*low != *high) {
                for (int s = 0; s < count; ++s) {
                    const Scenario &scenario = scenarios.at(size_t(s));
                    // Ties at the lowest value are all marked.
                    row.best[size_t(s)] = scenario.computed() && figure.value(scenario) == *low;
                }
            }
        }
        comparison.rows.push_back(row);
    }
    return comparison;
}

QString comparisonCellText(const ComparisonRow &row, int scenario)
{
    QString text = row.cells.value(scenario);
    const QString difference = row.differences.value(scenario);
    if (!difference.isEmpty())
        text += QStringLiteral(" (") + difference + QLatin1Char(')');
    if (row.best.at(size_t(scenario)))
        text += QStringLiteral(" *");
    return text;
}

QString comparisonText(const Comparison &comparison)
{
    const QString crLf = QStringLiteral("\r\n");
    const int count = int(comparison.names.size());
    QStringList header {QStringLiteral("Figure")};
    for (int s = 0; s < count; ++s) {
        header << tsvCell(comparison.names.at(s));
        if (s > 0)
            header << QStringLiteral("Difference");
    }
    QString text = header.join(QLatin1Char('\t')) + crLf;
    bool first = true;
    for (const ComparisonRow &row : comparison.rows) {
        QStringList line {row.label};
        for (int s = 0; s < count; ++s) {
            QString cell = row.cells.at(s);
            // Only the first row carries a scenario's problem text, as in the printed report.
            if (first && !comparison.problems.at(s).isEmpty())
                cell = comparison.problems.at(s);
            if (row.best.at(size_t(s)))
                cell += QStringLiteral(" *");
            line << tsvCell(cell);
            // Every scenario after the first has a Difference column, which stays empty in rows
            // that are not money.
            if (s > 0)
                line << row.differences.at(s);
        }
        text += line.join(QLatin1Char('\t')) + crLf;
        first = false;
    }
    return text + BestLegend + crLf;
}

QList<QPointF> scenarioBalancePoints(const Scenario &scenario, int columns)
{
    QList<QPointF> points;
    const AmortTable &schedule = scenario.schedule;
    if (!scenario.computed() || schedule.rowCount() == 0)
        return points;
    const auto years = [&schedule](int row) {
        const AmortTable::Date d = schedule.date(row);
        // A day past the month's end (a start on the 31st) still falls within its month.
        return d.year + (d.month - 1) / 12.0 + (std::min(d.day, 28) - 1) / 336.0;
    };
    // The first point is the beginning balance, placed 1/Pratio years before the first row, or at
    // the first row when Pratio is not positive.
    const double period = scenario.terms.Pratio > 0 ? 1 / scenario.terms.Pratio : 0;
    points.append(QPointF(years(0) - period, schedule.values(0).begBal));
    // AmortChartRows chooses which rows are plotted for the given number of columns; each of them
    // adds its ending balance.
    for (int row : AmortChartRows(schedule.rowCount(), columns))
        points.append(QPointF(years(row), schedule.values(row).endBal));
    return points;
}
