// The amortization window: "&Amortize..." from the click to a painted window (validation, overview, the
// schedule, its grid and its chart), resizing the open window (the chart samples its rows again), the
// schedule alone, the chart's sampling alone and the chart drawn as the report's picture, for a 30-year
// loan with weekly payments (1,560 rows) and a schedule of 100,000 weekly payments, which is also opened
// with a recurring extra payment and 100 one-time extras. Peak memory is reported
// as the process's maximum resident size.
#include "AmortChart.h"
#include "AmortChartView.h"
#include "AmortSchedule.h"
#include "BenchSupport.h"
#include "LoanBook.h"
#include "LoanFields.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "frmAmort.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

class MapFields : public LoanFields
{
public:
    QMap<QString, QString> values;
    QString text(const QString &field) const override { return values.value(field); }
    void setText(const QString &field, const QString &text) override { values[field] = text; }
};

struct Loan
{
    MapFields fields;
    LoanTerms terms;
    AmortRow row;
    BenchUserServices ui;
    ProgramValues program;
    int rows = 0;

    explicit Loan(int which)
    {
        program.ui = &ui;
        fields.values
            = {{"txtPrice", "160000"}, {"cboDown", "$"},     {"cboAPR", "US"},    {"txtAPR", "6"},
               {"cboPmt", "weekly"},   {"txtPmt", "221.52"}, {"chkIntOnly", "0"}, {"dtDate0", "03/15/2011"}};
        if (which == 0) {
            // The payment solver's payment for 30 years (221.2209 rounded), so the schedule runs 1560 rows.
            fields.values["txtPmt"] = "221.22";
            fields.values["cboLength"] = "years";
            fields.values["txtLength"] = "30";
            rows = 1560;
        } else {
            // A payment below the weekly interest (184.62): never paid off, so the schedule runs its length.
            fields.values["cboLength"] = "weeks";
            fields.values["txtLength"] = "100000";
            fields.values["txtPmt"] = "180";
            rows = 100000;
        }
    }
};

void reportPeakMemory(benchmark::State &state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The click on "&Amortize..." until the window has painted itself, grid included; then OK.
void openWindow(benchmark::State &state)
{
    Loan loan(int(state.range(0)));
    int shownRows = -1;
    for (auto _ : state) {
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<frmAmort *>(QApplication::activeModalWidget());
            if (!window)
                return;
            window->grab(); // paints the whole window as the screen would show it
            shownRows = window->findChild<QTableView *>(QStringLiteral("gridAmort"))->model()->rowCount();
            window->accept();
        });
        cmdAmort_Click(nullptr, loan.fields, loan.terms, loan.row, loan.program, nullptr);
        if (shownRows != loan.rows || loan.ui.messages != 0) {
            state.SkipWithError("the window did not show the whole schedule");
            break;
        }
    }
    reportPeakMemory(state);
}
BENCHMARK(openWindow)->Arg(0)->Arg(1)->ArgNames({"loan"})->Unit(benchmark::kMillisecond);

// The same click for the 100,000-payment schedule of a saved scenario with extra payments: 1.00 more with
// every payment and 100 one-time extras of 500.00 (one every 1,000 payments). The window builds the
// schedule with them and the plan without them, and the chart plots both.
void openWindowWithExtras(benchmark::State &state)
{
    Loan loan(1);
    QTemporaryDir dir;
    loan.program.DataPath = dir.path() + QLatin1Char('/');
    const QByteArray header = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 7\r\n#RECCNT: 0\r\n"
                              "#SYNCMODE: MERGE\r\n";
    for (const char *name : {"QuandrivolPrefs.cdb", "QuandrivolDB.cdb"}) {
        QFile file(loan.program.DataPath + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size()) {
            state.SkipWithError("cannot write the data files");
            return;
        }
    }
    LoanBook book(loan.program);
    book.load();
    ExtraPayments extras;
    extras.recurring = 1;
    for (int n = 0; n < 100; ++n)
        extras.oneTime.append({500 + 1000 * n, QString(), 500});
    const QString key = QStringLiteral("bench");
    if (!book.setExtras(key, extras)) {
        state.SkipWithError("cannot keep the extras");
        return;
    }
    int shownRows = -1;
    bool summaryShown = false;
    for (auto _ : state) {
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<frmAmort *>(QApplication::activeModalWidget());
            if (!window)
                return;
            window->grab();
            shownRows = window->findChild<QTableView *>(QStringLiteral("gridAmort"))->model()->rowCount();
            summaryShown = !window->findChild<QWidget *>(QStringLiteral("frmExtraSummary"))->isHidden();
            window->accept();
        });
        cmdAmort_Click(nullptr, loan.fields, loan.terms, loan.row, loan.program, &book, {}, key);
        if (shownRows != loan.rows || !summaryShown || loan.ui.messages != 0) {
            state.SkipWithError("the window did not show the whole schedule with its extras");
            break;
        }
    }
    reportPeakMemory(state);
}
BENCHMARK(openWindowWithExtras)->Unit(benchmark::kMillisecond);

// BuildAmortTable alone, from the validated loan.
void buildSchedule(benchmark::State &state)
{
    Loan loan(int(state.range(0)));
    validateFor(LoanTerm::Amortization, loan.fields, loan.terms);
    getPrin(loan.fields, loan.terms);
    AmortChoices choices;
    choices.dateItem = 1;
    for (auto _ : state) {
        AmortTable grid;
        BuildAmortTable(grid, loan.row, loan.terms, loan.fields, choices);
        if (grid.rowCount() != loan.rows) {
            state.SkipWithError("the schedule is incomplete");
            break;
        }
        benchmark::DoNotOptimize(grid);
    }
    reportPeakMemory(state);
}
BENCHMARK(buildSchedule)->Arg(0)->Arg(1)->ArgNames({"loan"})->Unit(benchmark::kMillisecond);

// The open window resized between two widths and painted each time, as a user dragging its edge sees it.
void resizeWindow(benchmark::State &state)
{
    Loan loan(int(state.range(0)));
    int resizes = 0;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<frmAmort *>(QApplication::activeModalWidget());
        if (!window)
            return;
        window->resize(1100, 600);
        window->grab();
        for (auto _ : state) {
            window->resize(resizes % 2 ? 1100 : 1500, 600);
            QApplication::processEvents(); // the chart's new width samples the rows again
            window->grab();
            ++resizes;
        }
        window->accept();
    });
    cmdAmort_Click(nullptr, loan.fields, loan.terms, loan.row, loan.program, nullptr);
    if (resizes == 0)
        state.SkipWithError("the window did not open");
    reportPeakMemory(state);
}
BENCHMARK(resizeWindow)->Arg(0)->Arg(1)->ArgNames({"loan"})->Unit(benchmark::kMillisecond);

AmortTable builtSchedule(Loan &loan)
{
    validateFor(LoanTerm::Amortization, loan.fields, loan.terms);
    getPrin(loan.fields, loan.terms);
    AmortChoices choices;
    choices.dateItem = 1;
    AmortTable grid;
    BuildAmortTable(grid, loan.row, loan.terms, loan.fields, choices);
    return grid;
}

// The chart's series taken from the schedule for a plot 800 pixels wide.
void chartData(benchmark::State &state)
{
    Loan loan(int(state.range(0)));
    const AmortTable grid = builtSchedule(loan);
    for (auto _ : state) {
        const AmortChartSeries series = AmortChartData(grid, 800);
        if (series.balance.size() > 1601) {
            state.SkipWithError("more than two points a pixel column");
            break;
        }
        benchmark::DoNotOptimize(series);
    }
}
BENCHMARK(chartData)->Arg(0)->Arg(1)->ArgNames({"loan"})->Unit(benchmark::kMicrosecond);

// The chart drawn for the amortization report: 6.5 by 3.25 inches at 192 dots to the inch, as PNG.
void chartPicture(benchmark::State &state)
{
    Loan loan(int(state.range(0)));
    const AmortTable grid = builtSchedule(loan);
    for (auto _ : state) {
        const QByteArray png = AmortChartPicture(grid, QSize(624, 312), 2);
        if (png.isEmpty()) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(chartPicture)->Arg(0)->Arg(1)->ArgNames({"loan"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
