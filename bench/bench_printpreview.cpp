// The print preview over a full loan book (16,000 records): the window opened on the list report of five
// columns and on the detailed report (records read, document built and laid out, report file written, first
// page shown), and turning to the last page and back in the window.
#include "BenchSupport.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "ReportBuilder.h"
#include "frmPrint.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

struct Book
{
    QTemporaryDir dir;
    BenchUserServices ui;
    ProgramValues program;
    std::unique_ptr<LoanBook> book;

    Book()
    {
        program.DataPath = dir.path() + QStringLiteral("/");
        program.ui = &ui;
        QFile prefs(program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"));
        prefs.open(QIODevice::WriteOnly);
        prefs.close();
        QFile loans(program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        loans.open(QIODevice::WriteOnly);
        loans.write(fullLoanFile());
        loans.close();
        book = std::make_unique<LoanBook>(program);
        book->load();
    }

    std::unique_ptr<frmPrint> openPreview(int format)
    {
        program.PrintFormat = format;
        program.PrintRange = 0;
        program.PrintNewPage = false;
        auto window = std::make_unique<frmPrint>(program, [this](reports::ReportDocument &document) {
            ReportSource source {*book, program, {}, {}};
            source.columns.captions = {"Name", "Sales Price", "Payment", "Rate (APR)", "Note"};
            DoDocument(document, source);
        });
        window->resize(900, 700);
        window->show();
        QCoreApplication::processEvents(); // the first page painted
        return window;
    }
};

void reportPeakMemory(benchmark::State &state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Arg 1: the list report; 0: the detailed report.
void openPreview(benchmark::State &state)
{
    Book book;
    int pages = 0;
    for (auto _ : state) {
        const std::unique_ptr<frmPrint> window = book.openPreview(int(state.range(0)));
        pages = window->document().pageCount();
        state.PauseTiming();
        window->close();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["rtf_MB"] = double(QFile(book.program.DataPath + "report.rtf").size()) / (1024.0 * 1024.0);
    if (book.ui.messages)
        state.SkipWithError("the build reported an error");
    reportPeakMemory(state);
}
BENCHMARK(openPreview)->Arg(1)->Arg(0)->ArgNames({"list"})->Unit(benchmark::kMillisecond)->Iterations(3);

void lastPageAndBack(benchmark::State &state)
{
    Book book;
    const std::unique_ptr<frmPrint> window = book.openPreview(1);
    auto *last = window->findChild<QPushButton *>(QStringLiteral("cmdLast"));
    auto *first = window->findChild<QPushButton *>(QStringLiteral("cmdFirst"));
    auto *pane = window->findChild<QWidget *>(QStringLiteral("vp"));
    for (auto _ : state) {
        last->click();
        pane->repaint();
        first->click();
        pane->repaint();
    }
}
BENCHMARK(lastPageAndBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
