// The main window with a full loan file (16,000 records, the synchronization limit): start-up to a usable
// window, refilling the record list, and deleting every record at once.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "ConfigRegistry.h"
#include "DataSource1.h"
#include "FileRegistry.h"
#include "Main.h"
#include "RegistryValues.h"
#include "UserServices.h"
#include "WindowFinder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

#include <benchmark/benchmark.h>

namespace {

struct Setup
{
    QTemporaryDir dir;
    BenchUserServices ui;
    platform::FakeWindowFinder finder;
    std::unique_ptr<platform::FileRegistry> registry;
    ProgramValues program;
    QString dataPath;

    Setup()
    {
        dataPath = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(dataPath);
        registry = std::make_unique<platform::FileRegistry>(dir.path() + QStringLiteral("/registry"));
        program.ui = &ui;
        program.registry = registry.get();
        // The loading is measured, not the splash's minimum display time that it overlaps.
        program.SplashTime = 0;
        program.AppPath = dir.path() + QStringLiteral("/");
        CreateRegistryKey(program, platform::RegRoot::CurrentUser, ProductRegistryKey);
        WriteRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                           QStringLiteral("data_path"), dataPath);
        QFile prefs(dataPath + QStringLiteral("QuandrivolPrefs.cdb"));
        prefs.open(QIODevice::WriteOnly);
        prefs.write(
            "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 7\r\n#RECCNT: 0\r\n#SYNCMODE: MERGE\r\n");
        prefs.close();
        const QByteArray loans = fullLoanFile();
        QFile file(dataPath + QStringLiteral("QuandrivolDB.cdb"));
        file.open(QIODevice::WriteOnly);
        file.write(loans);
    }
};

// Start-up as the program runs it, splash time 0: the window made, both data files read, the records sorted
// and swept, the list filled, and the window shown and painted with its list. show_ms is the fastest round's
// share from the end of the loading to the painted window.
void startUp(benchmark::State &state)
{
    Setup setup;
    RoundTimer timer(state);
    double bestShow = std::numeric_limits<double>::infinity();
    QElapsedTimer shown;
    for (auto _ : state) {
        timer.start();
        Main window(setup.program, setup.finder, nullptr);
        if (!window.Form_Load()) {
            state.SkipWithError("start-up failed");
            break;
        }
        shown.start();
        window.show();
        QCoreApplication::processEvents();
        // Whatever the event loop left for later is painted now, as the screen shows it.
        window.repaint();
        bestShow = std::min(bestShow, double(shown.nsecsElapsed()) / 1e6);
        timer.stop();
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        setup.program.RestoreDone = true; // closing must not rewrite the file between rounds
        window.close();
        setup.program.RestoreDone = false;
    }
    state.counters["show_ms"] = bestShow;
}
BENCHMARK(startUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void showRecords(benchmark::State &state)
{
    Setup setup;
    Main window(setup.program, setup.finder, nullptr);
    window.Form_Load();
    window.show();
    for (auto _ : state)
        window.ShowRecords();
    setup.program.RestoreDone = true;
    window.close();
}
BENCHMARK(showRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

void deleteAll(benchmark::State &state)
{
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        Main window(setup.program, setup.finder, nullptr);
        window.Form_Load();
        window.show();
        window.findChild<QAction *>(QStringLiteral("mnuSelectAll"))->trigger();
        state.ResumeTiming();
        window.cmdDelete_Click();
        state.PauseTiming();
        if (window.findChild<QListWidget *>(QStringLiteral("lstAll"))->count() != 0)
            state.SkipWithError("records left");
        setup.program.RestoreDone = true;
        window.close();
        setup.program.RestoreDone = false;
        state.ResumeTiming();
    }
}
BENCHMARK(deleteAll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
