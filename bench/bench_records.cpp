// The record store at the record limit: loading and saving a loan file of 16,000 records (a 500-character
// note on every tenth, about 4.6 MB), beside Python's C csv reader reading the same file in the same run, and
// finding records by key at two table sizes. Then start-up with a damaged loan file of 300,000 lines (about
// 40 MB, within the largest file the program reads), most of them repeated keys and junk: loading it and
// sweeping the duplicate keys as start-up does.
//
// The load and save benchmarks time each round themselves: min_ms and MB_per_s are the fastest round's,
// x_python how many times faster than the peer's fastest read that round was.

#include "BenchTiming.h"
#include "DataSource1.h"
#include "DataSourcePrefs1.h"
#include "FieldDefs.h"
#include "LoanBook.h"
#include "MakeKey.h"
#include "ProgramValues.h"
#include "SyncStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int RecordLimit = 16000;

QString scenarioName(int i)
{
    return QStringLiteral("Scenario %1 Lake Cabin").arg(i, 5, 10, QLatin1Char('0'));
}

QString note()
{
    QString text;
    while (text.size() < 480)
        text += QStringLiteral("Seller pays 3% closing, \"as is\".\r\nCheck HOA dues & taxes. ");
    text.truncate(500);
    return text;
}

// A data folder holding a loan file of count realistic records and a small preferences file.
class DataFolder
{
public:
    explicit DataFolder(int count)
    {
        BuildFieldDefs(fieldDefs);
        program.DataPath = dir.path() + QLatin1Char('/');
        QFile loans(dir.filePath(DataSource1::FileName));
        loans.open(QIODevice::WriteOnly);
        loans.write("#CDBID: ZELK\r\n");
        QFile prefsFile(dir.filePath(DataSourcePrefs1::FileName));
        prefsFile.open(QIODevice::WriteOnly);
        prefsFile.write("#CDBID: ZELK\r\n0x00000001,0x0000,\"escrow_tax\",\"3\",\"\",\"\",0,0,0\r\n");
        prefsFile.close();
        loans.close();

        DataSource1 table(program, fieldDefs);
        Recordset &records = table.Records();
        const QString longNote = note();
        for (int i = 0; i < count; ++i) {
            const QString name = scenarioName(i);
            records.addNew();
            const QStringList values {QStringLiteral("0x%1").arg(0x00A10000 + i, 8, 16, QLatin1Char('0')),
                                      i % 7 == 0 ? SyncStatus::StatusModified : SyncStatus::StatusUnchanged,
                                      MakeKey(name),
                                      name,
                                      QStringLiteral("%1.00").arg(150000 + i * 10),
                                      QStringLiteral("20.00"),
                                      QStringLiteral("(%)"),
                                      QStringLiteral("%1.00").arg(120000 + i * 8),
                                      QStringLiteral("6.875"),
                                      QStringLiteral("30.00"),
                                      QStringLiteral("(years)"),
                                      QStringLiteral("1264.14"),
                                      QStringLiteral("(monthly)"),
                                      QString(),
                                      QStringLiteral("01/15/2024"),
                                      QStringLiteral("3.00"),
                                      QStringLiteral("(%)"),
                                      QStringLiteral("%1.25"),
                                      QStringLiteral("1200.00"),
                                      i % 10 == 0 ? longNote : QString(),
                                      QStringLiteral("1.00"),
                                      QStringLiteral("US"),
                                      QStringLiteral("%0.50"),
                                      QString(),
                                      QString()};
            for (int column = 0; column < values.size(); ++column)
                records.setValue(column, values.at(column));
            records.update();
        }
        records.setSort(QStringLiteral("Key ASC, Name ASC"));
        DataSourcePrefs1 prefs(program);
        table.SaveDBs(prefs);
    }

    qint64 loanFileSize() const { return QFileInfo(dir.filePath(DataSource1::FileName)).size(); }

    QTemporaryDir dir;
    ProgramValues program;
    FieldDefs fieldDefs;
};

DataFolder &fullFolder()
{
    static DataFolder folder(RecordLimit);
    return folder;
}

// The peer: Python's csv reader (C) reading the same loan file, the fastest of five reads, measured once per
// run and shown here and beside each load.
const PeerTime &peer()
{
    static const PeerTime time = pythonCsvTime(fullFolder().dir.filePath(DataSource1::FileName), 5);
    return time;
}

void BM_PeerPythonCsvReader(benchmark::State &state)
{
    DataFolder &folder = fullFolder();
    if (peer().seconds <= 0) {
        state.SkipWithError("python3 could not read the loan file");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(peer().seconds);
    state.counters["min_ms"] = peer().seconds * 1e3;
    state.counters["min_cpu_ms"] = peer().cpuSeconds * 1e3;
    state.counters["MB_per_s"] = double(folder.loanFileSize()) / peer().seconds / 1e6;
    state.counters["rows"] = double(peer().rows);
}
BENCHMARK(BM_PeerPythonCsvReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// How many times faster than the peer the fastest round was, by the clock and by processor time.
void reportAgainstPeer(benchmark::State &state, const RoundTimer &timer)
{
    if (peer().seconds <= 0)
        return;
    state.counters["x_python"] = peer().seconds / timer.best();
    state.counters["x_python_cpu"] = peer().cpuSeconds / timer.bestCpu();
}

// Creating the loan table as start-up does: read, split and store every record. Freeing the table again is
// not part of the load.
void BM_LoadLoanFile(benchmark::State &state)
{
    DataFolder &folder = fullFolder();
    peer();
    RoundTimer timer(state);
    timer.setBytes(folder.loanFileSize());
    for (auto _ : state) {
        timer.start();
        auto table = std::make_unique<DataSource1>(folder.program, folder.fieldDefs);
        benchmark::DoNotOptimize(table->Records().recordCount());
        timer.stop();
        if (table->Records().recordCount() != RecordLimit)
            state.SkipWithError("the loan file did not load");
    }
    state.SetBytesProcessed(state.iterations() * folder.loanFileSize());
    state.counters["file_bytes"] = double(folder.loanFileSize());
    reportAgainstPeer(state, timer);
}
BENCHMARK(BM_LoadLoanFile)->Unit(benchmark::kMillisecond)->UseManualTime();

// The loan book's whole load as start-up runs it: the checks before reading, both data files read, the loan
// table sorted by key and filtered, and the files noted as the tables saw them.
void BM_LoadLoanBook(benchmark::State &state)
{
    DataFolder &folder = fullFolder();
    peer();
    RoundTimer timer(state);
    timer.setBytes(folder.loanFileSize());
    for (auto _ : state) {
        LoanBook book(folder.program);
        timer.start();
        book.load();
        benchmark::DoNotOptimize(book.loans().recordCount());
        timer.stop();
        if (book.loans().recordCount() != RecordLimit)
            state.SkipWithError("the loan book did not load");
    }
    state.SetBytesProcessed(state.iterations() * folder.loanFileSize());
    reportAgainstPeer(state, timer);
}
BENCHMARK(BM_LoadLoanBook)->Unit(benchmark::kMillisecond)->UseManualTime();

// SaveDBs as Save All runs it: both files, each written whole through a temporary file, flushed to disk and
// renamed.
void BM_SaveDBs(benchmark::State &state)
{
    DataFolder &folder = fullFolder();
    DataSource1 table(folder.program, folder.fieldDefs);
    DataSourcePrefs1 prefs(folder.program);
    table.Records().setSort(QStringLiteral("Key ASC, Name ASC"));
    table.Records().setFilter(ListFilter);
    RoundTimer timer(state);
    timer.setBytes(folder.loanFileSize());
    for (auto _ : state) {
        timer.start();
        const bool saved = table.SaveDBs(prefs);
        timer.stop();
        if (!saved)
            state.SkipWithError("the files were not saved");
    }
    state.SetBytesProcessed(state.iterations() * folder.loanFileSize());
}
BENCHMARK(BM_SaveDBs)->Unit(benchmark::kMillisecond)->UseManualTime();

// Save All as the program runs it through the loan book: the check that the files on disk are still the
// ones the tables know, both files written, and the files noted again as written.
void BM_SaveLoanBook(benchmark::State &state)
{
    DataFolder &folder = fullFolder();
    LoanBook book(folder.program);
    book.load();
    RoundTimer timer(state);
    timer.setBytes(folder.loanFileSize());
    for (auto _ : state) {
        timer.start();
        const bool saved = book.SaveDBs();
        timer.stop();
        if (!saved)
            state.SkipWithError("the files were not saved");
    }
    state.SetBytesProcessed(state.iterations() * folder.loanFileSize());
}
BENCHMARK(BM_SaveLoanBook)->Unit(benchmark::kMillisecond)->UseManualTime();

// The find every caller makes: move first, then find the key. Cycles through every key of the table.
void BM_FindByKey(benchmark::State &state)
{
    const int count = int(state.range(0));
    static std::unique_ptr<DataFolder> small;
    DataFolder *folder = &fullFolder();
    if (count != RecordLimit) {
        if (!small)
            small = std::make_unique<DataFolder>(count);
        folder = small.get();
    }
    DataSource1 table(folder->program, folder->fieldDefs);
    Recordset &records = table.Records();
    records.setSort(QStringLiteral("Key ASC, Name ASC"));
    records.setFilter(ListFilter);
    QStringList criteria;
    for (int i = 0; i < count; ++i)
        criteria.append(QStringLiteral("Key = '") + MakeKey(scenarioName(i)) + QLatin1Char('\''));
    qsizetype next = 0;
    for (auto _ : state) {
        records.moveFirst();
        records.find(criteria.at(next));
        if (records.eof())
            state.SkipWithError("a key was not found");
        next = (next + 1) % criteria.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindByKey)->Arg(1000)->Arg(RecordLimit)->Unit(benchmark::kMicrosecond);

constexpr int DamagedLines = 300000;
// The junk lines are no records: they are left out.
constexpr int DamagedRecords = DamagedLines - DamagedLines / 5;

// A data folder whose loan file has lines lines: every fifth a junk line (no separator, so it is no record),
// the others scenarios whose keys come four times each, as added on the PC, as
// synchronized and as modified, so the sweep both removes records and marks them deleted.
class DamagedFolder
{
public:
    explicit DamagedFolder(int lines)
    {
        BuildFieldDefs(fieldDefs);
        program.DataPath = dir.path() + QLatin1Char('/');
        QByteArray text = "#CDBID: ZELK\r\n#FLDCNT: 23\r\n";
        text.reserve(qsizetype(lines) * 96);
        const char *statuses[] = {"0x0000", "0x0008", "0x0004", "0x0008"};
        int scenario = 0;
        for (int i = 0; i < lines; ++i) {
            if (i % 5 == 4) {
                text += "~~ junk line " + QByteArray::number(i) + " ~~\r\n";
                continue;
            }
            const QByteArray name = "Scenario " + QByteArray::number(scenario / 4);
            text += "0x" + QByteArray::number(0x00B00000 + i, 16).rightJustified(8, '0') + ','
                + statuses[scenario % 4] + ",\"" + name.toLower() + "\",\"" + name
                + "\",\"250000.00\",\"20.00\",\"(%)\",\"\",\"6.500\",\"30.00\",\"(years)\",\"\",\"(monthly)\""
                  ",\"\",\"\",\"\",\"()\",\"\",\"\",\"\",\"\",\"US\",\"\",\"\",\"\"\r\n";
            ++scenario;
        }
        QFile loans(dir.filePath(DataSource1::FileName));
        if (!loans.open(QIODevice::WriteOnly) || loans.write(text) != text.size())
            qFatal("the damaged loan file was not written");
        QFile prefs(dir.filePath(DataSourcePrefs1::FileName));
        if (!prefs.open(QIODevice::WriteOnly) || prefs.write("#CDBID: ZELK\r\n#FLDCNT: 7\r\n") < 0)
            qFatal("the preferences file was not written");
    }

    QTemporaryDir dir;
    ProgramValues program;
    FieldDefs fieldDefs;
};

DamagedFolder &damagedFolder()
{
    static DamagedFolder folder(DamagedLines);
    return folder;
}

// Start-up's part: the loan table created from the damaged file.
void BM_LoadDamagedFile(benchmark::State &state)
{
    DamagedFolder &folder = damagedFolder();
    for (auto _ : state) {
        auto table = std::make_unique<DataSource1>(folder.program, folder.fieldDefs);
        if (table->Records().recordCount() != DamagedRecords)
            state.SkipWithError("the damaged loan file did not load");
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * DamagedLines);
}
BENCHMARK(BM_LoadDamagedFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The sweep alone (the loan book's, as start-up runs it), on a freshly loaded book each time: 60,000 keys
// four times over leave 60,000 visible records.
void BM_KillDupes(benchmark::State &state)
{
    DamagedFolder &folder = damagedFolder();
    for (auto _ : state) {
        state.PauseTiming();
        auto book = std::make_unique<LoanBook>(folder.program);
        book->load();
        state.ResumeTiming();
        book->KillDupes();
        state.PauseTiming();
        const int kept = DamagedRecords / 4; // one per key
        if (book->loans().recordCount() != kept)
            state.SkipWithError("the sweep did not leave one record per key");
        book.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * DamagedLines);
}
BENCHMARK(BM_KillDupes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
