// Comparing scenarios: six saved scenarios of 100,000 weekly payments each, from their records to the
// comparison window painted (figures, schedules, table and chart), and the figures alone.
#include "BenchSupport.h"
#include "ProgramValues.h"
#include "ScenarioComparison.h"
#include "frmCompare.h"

#include <QApplication>
#include <QMap>

#include <benchmark/benchmark.h>

namespace {

using Record = QMap<QString, QString>;

// Six records that differ in price and rate; a payment below the weekly interest is never paid off, so
// each schedule runs its whole length of 100,000 weeks.
std::vector<Record> sixRecords()
{
    std::vector<Record> records;
    for (int i = 0; i < 6; ++i) {
        records.push_back({{"Key", QStringLiteral("loan %1").arg(i)},
                           {"Name", QStringLiteral("Loan %1").arg(i)},
                           {"Price", QString::number(160000 + 5000 * i)},
                           {"DownType", "($)"},
                           {"APR", QString::number(6 + 0.25 * i)},
                           {"USCAN", "US"},
                           {"Length", "100000"},
                           {"LengthType", "(weeks)"},
                           {"Pmt", "180"},
                           {"PmtType", "(weekly)"},
                           {"Date", "03/15/2011"}});
    }
    return records;
}

std::vector<Scenario> computeAll(const std::vector<Record> &records)
{
    std::vector<Scenario> scenarios;
    for (const Record &record : records)
        scenarios.push_back(computeScenario(
            record.value("Key"), [&record](const QString &column) { return record.value(column); }, nullptr));
    return scenarios;
}

bool complete(const std::vector<Scenario> &scenarios)
{
    for (const Scenario &s : scenarios) {
        if (!s.computed() || s.schedule.rowCount() != 100000)
            return false;
    }
    return scenarios.size() == 6;
}

// From the six records to the window painted as the screen would show it.
void compareSixWindowShown(benchmark::State &state)
{
    const std::vector<Record> records = sixRecords();
    BenchUserServices ui;
    ProgramValues program;
    program.ui = &ui;
    for (auto _ : state) {
        std::vector<Scenario> scenarios = computeAll(records);
        if (!complete(scenarios)) {
            state.SkipWithError("a schedule is incomplete");
            break;
        }
        frmCompare window(program, std::move(scenarios));
        window.show();
        window.grab();
        window.close();
    }
}
BENCHMARK(compareSixWindowShown)->Unit(benchmark::kMillisecond);

// The six scenarios' figures and schedules alone.
void computeSixScenarios(benchmark::State &state)
{
    const std::vector<Record> records = sixRecords();
    for (auto _ : state) {
        std::vector<Scenario> scenarios = computeAll(records);
        if (!complete(scenarios)) {
            state.SkipWithError("a schedule is incomplete");
            break;
        }
        benchmark::DoNotOptimize(scenarios);
    }
}
BENCHMARK(computeSixScenarios)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
