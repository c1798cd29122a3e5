// The list report of a full loan book: 16,000 rows of five columns laid out, its first page painted as the
// preview shows it, the last page reached, and the RTF written.
#include "ReportDocument.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kRows = 16000;
const QString kFormat = QStringLiteral("*<1872|*<1872|*>1872|*>1872|*<1872~");
const QString kHeader = QStringLiteral("Name|Price|Payment|Rate|Notes~");

void reportPeakMemory(benchmark::State &state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The document as the list report builds it: title, header row, then one appended row per record.
void buildListReport(reports::ReportDocument &doc)
{
    doc.startDocument();
    doc.setPageLine(QStringLiteral("Quandrivol Zuza|12/13/2026|Page %d"));
    doc.setTextAlign(reports::ReportDocument::TextAlign::Centre);
    doc.setBold(true);
    doc.addText(QStringLiteral("Quandrivol List Report\r\n\r\n"));
    doc.setBold(false);
    doc.setTextAlign(reports::ReportDocument::TextAlign::Left);
    doc.addTable(kFormat, kHeader, QString());
    for (int i = 0; i < kRows; ++i)
        doc.addTable(
            kFormat, kHeader,
            QStringLiteral("Loan number %1|$%2,500.00|1,%3.28|6.%4|%5|")
                .arg(i)
                .arg(100 + i % 400)
                .arg(100 + i % 900)
                .arg(i % 10)
                .arg(i % 5 == 0 ? QStringLiteral("a note long enough to wrap inside its column") : QString()),
            true);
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
    int pages = 0;
    for (auto _ : state) {
        reports::ReportDocument doc;
        buildListReport(doc);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(paintPage(doc, 1));
    }
    state.counters["pages"] = pages;
    reportPeakMemory(state);
}
BENCHMARK(listReportFirstPage)->Unit(benchmark::kMillisecond);

// The detailed report's shape: a block of summary lines per record, one record per page.
void detailedReportFirstPage(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        reports::ReportDocument doc;
        doc.setPageLine(QStringLiteral("Quandrivol Zuza|12/13/2026|Page %d"));
        doc.addText(QStringLiteral("Quandrivol Detailed Report\r\n\r\n"));
        for (int i = 0; i < kRows; ++i) {
            if (state.range(0) && i > 0)
                doc.newPage();
            QString block = QStringLiteral("\r\n");
            for (int line = 0; line < 16; ++line)
                block += QStringLiteral("Field %1 of loan %2: $%3,000.00\r\n").arg(line).arg(i).arg(i % 900);
            doc.addText(block + QStringLiteral("\r\n") + QString(31, QLatin1Char('_'))
                        + QStringLiteral("\r\n"));
        }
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
    buildListReport(doc);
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
    buildListReport(doc);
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
