// The reports of a full loan book, built by DoDocument from the records as the print preview builds them: the
// list report (16,000 rows of five columns, the notes wrapping in theirs) and the detailed report laid out
// and their first page painted as the preview shows it, the last page reached, and the list report's RTF
// written.
#include "BenchSupport.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "Recordset.h"
#include "ReportBuilder.h"
#include "ReportDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

namespace {

void reportPeakMemory(benchmark::State &state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The loan book of a full loan file, loaded and listed as the main window lists it.
class FullBook
{
public:
    FullBook()
    {
        program.DataPath = dir.path() + QLatin1Char('/');
        QFile loans(program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        QFile prefs(program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"));
        if (!loans.open(QIODevice::WriteOnly) || loans.write(fullLoanFile()) < 0
            || !prefs.open(QIODevice::WriteOnly) || prefs.write("#CDBID: ZELK\r\n#FLDCNT: 7\r\n") < 0)
            qFatal("the data files were not written");
        loans.close();
        prefs.close();
        book = std::make_unique<LoanBook>(program);
        book->load();
        book->KillDupes();
        book->loans().setSort(QStringLiteral("Key ASC, Name ASC"));
    }

    // The report of every record in format (0 detailed, 1 list), as the preview builds it.
    void build(reports::ReportDocument &document, int format, bool newPage = false)
    {
        program.PrintRange = 0;
        program.PrintFormat = format;
        program.PrintNewPage = newPage;
        ReportSource source {*book, program, {}, columns, nullptr, QDate(2026, 12, 13)};
        DoDocument(document, source);
    }

    QTemporaryDir dir;
    ProgramValues program;
    std::unique_ptr<LoanBook> book;
    ListColumns columns {{QStringLiteral("Name"), QStringLiteral("Sales Price"), QStringLiteral("Payment"),
                          QStringLiteral("Rate (APR)"), QStringLiteral("Note")},
                         false};
};

FullBook &fullBook()
{
    static FullBook book;
    return book;
}

QImage paintPage(const reports::ReportDocument &doc, int page)
{
    QImage image(850, 1100, QImage::Format_RGB32); // Letter at 100 dpi, the whole-page preview
    QPainter painter(&image);
    doc.paintPage(painter, page, image.rect());
    return image;
}

void listReportFirstPage(benchmark::State &state)
{
    FullBook &book = fullBook();
    int pages = 0;
    for (auto _ : state) {
        reports::ReportDocument doc;
        book.build(doc, 1);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(paintPage(doc, 1));
    }
    state.counters["pages"] = pages;
    reportPeakMemory(state);
}
BENCHMARK(listReportFirstPage)->Unit(benchmark::kMillisecond);

// The detailed report: a block of summary lines per record, optionally one record per page.
void detailedReportFirstPage(benchmark::State &state)
{
    FullBook &book = fullBook();
    int pages = 0;
    for (auto _ : state) {
        reports::ReportDocument doc;
        book.build(doc, 0, state.range(0) != 0);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(paintPage(doc, 1));
    }
    state.counters["pages"] = pages;
    reportPeakMemory(state);
}
BENCHMARK(detailedReportFirstPage)->Arg(0)->Arg(1)->ArgNames({"newPage"})->Unit(benchmark::kMillisecond);

// Turning to the last page and back on a laid-out document: no new layout.
void pageTurn(benchmark::State &state)
{
    reports::ReportDocument doc;
    fullBook().build(doc, 1);
    const int last = doc.pageCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(paintPage(doc, last));
        benchmark::DoNotOptimize(paintPage(doc, 1));
    }
}
BENCHMARK(pageTurn)->Unit(benchmark::kMillisecond);

void listReportRtf(benchmark::State &state)
{
    reports::ReportDocument doc;
    fullBook().build(doc, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.rtf"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!doc.writeRtf(path)) {
            state.SkipWithError("the RTF file could not be written");
            break;
        }
        bytes = QFileInfo(path).size();
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    reportPeakMemory(state);
}
BENCHMARK(listReportRtf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
