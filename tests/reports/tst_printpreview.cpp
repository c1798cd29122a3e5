// "Print Preview" through the real window: the report file, the page label and navigation, zoom, printing a
// page range to PDF, page setup, "Save to File", and a build that fails part-way.
#include "AppError.h"
#include "LoanBook.h"
#include "PreviewPane.h"
#include "ProgramValues.h"
#include "ReadBack.h"
#include "ReportBuilder.h"
#include "ScriptedUserServices.h"
#include "WhenModal.h"
#include "frmPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

using namespace platform;
using reports::ReportDocument;

namespace {

QByteArray loanLine(const char *key, const char *name, const char *price)
{
    QByteArray line = QByteArray("0x00000011,0x0000,\"") + key + "\",\"" + name + "\",\"" + price + '"';
    for (int i = 0; i < 20; ++i)
        line += ",\"\"";
    return line + "\r\n";
}

} // namespace

class tst_PrintPreview : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedUserServices m_ui;
    ProgramValues m_program;
    std::unique_ptr<LoanBook> m_book;
    QStringList m_keys; // the selected records
    ListColumns m_columns;
    AmortReportSource m_amort;
    std::unique_ptr<frmPrint> m_window;

    QString path(const QString &name) const { return m_program.DataPath + name; }

    // Opens the preview of the report the print choices name, shown at a desktop size.
    void open()
    {
        m_window = std::make_unique<frmPrint>(m_program, [this](ReportDocument &document) {
            ReportSource source {*m_book, m_program, m_keys, m_columns, &m_amort, QDate(2026, 12, 13)};
            DoDocument(document, source);
        });
        m_window->resize(900, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void detailedReport(bool newPage)
    {
        m_program.PrintRange = 0;
        m_program.PrintFormat = 0;
        m_program.PrintNewPage = newPage;
        open();
    }

    template<typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    void click(const char *name) { child<QPushButton>(name)->click(); }
    QString label() { return child<QLabel>("lblPage")->text(); }
    PreviewPane &pane() { return *child<PreviewPane>("vp"); }
    void zoom(const QString &item)
    {
        auto *list = child<QComboBox>("cmbZoomMode");
        list->setCurrentIndex(list->findText(item));
    }

    // Prints through the print dialog, accepted as it comes up, to a PDF file; pages 0 means every page.
    QString printToPdf(int first = 0, int last = 0)
    {
        const QString pdf = m_dir->filePath(QStringLiteral("printed-%1-%2.pdf").arg(first).arg(last));
        QPrinter &printer = m_window->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(first ? QPrinter::PageRange : QPrinter::AllPages);
        printer.setFromTo(first, last);
        whenModal<QPrintDialog>([](QPrintDialog *dialog) { dialog->accept(); });
        click("cmdPrint");
        return pdf;
    }

    QString pdfText(const QString &pdf)
    {
        QString failure;
        const QString text = readback::pdfText(pdf, &failure);
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return text;
    }
    QString reportFileText()
    {
        QString failure;
        const QString text = readback::unrtfText(readback::fileBytes(path("report.rtf")), &failure);
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return text;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = ProgramValues();
        m_program.DataPath = m_dir->path() + QLatin1Char('/');
        m_program.ui = &m_ui;
        QFile loans(path("QuandrivolDB.cdb"));
        QVERIFY(loans.open(QIODevice::WriteOnly));
        loans.write("#CDBID: ZELK\r\n" + loanLine("a", "Alpha", "100.00") + loanLine("b", "Beta", "200.00")
                    + loanLine("c", "Gamma", "300.00"));
        loans.close();
        QFile prefs(path("QuandrivolPrefs.cdb"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.close();
        m_book = std::make_unique<LoanBook>(m_program);
        m_book->load();
        m_keys.clear();
        m_columns = ListColumns();
        m_amort = AmortReportSource();
    }
    void cleanup()
    {
        m_window.reset();
        QString why;
        QVERIFY2(m_ui.allConsumed(&why), qPrintable(why));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The window opens on the whole first page with its label; the report file in the data folder holds
    // the document shown, as a reader of RTF sees it.
    void opensOnTheWholeFirstPage()
    {
        detailedReport(true);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Print Preview"));
        QCOMPARE(child<QComboBox>("cmbZoomMode")->currentText(), QStringLiteral("WholePage"));
        QCOMPARE(child<QComboBox>("cmbZoomMode")->count(), 11);
        QCOMPARE(pane().zoomMode(), PreviewPane::WholePage);
        QCOMPARE(m_window->document().pageCount(), 3);
        QCOMPARE(child<QScrollBar>("scrlPage")->maximum(), 3);
        QCOMPARE(label(), QStringLiteral("1 of 3"));
        QCOMPARE(printer().docName(), QStringLiteral("Quandrivol"));
        // The whole page fits the preview.
        const QRectF page = pane().pageRects().at(0);
        QVERIFY(pane().viewport()->rect().contains(page.toRect()));

        const QString text = reportFileText();
        QVERIFY2(text.contains("Quandrivol Detailed Report"), qPrintable(text));
        for (const char *name : {"Quandrivol: Alpha", "Quandrivol: Beta", "Quandrivol: Gamma"})
            QVERIFY2(text.contains(name), qPrintable(text));
        QString failure;
        const QString header = readback::unrtfText(
            readback::headerAsDocument(readback::fileBytes(path("report.rtf"))), &failure);
        QVERIFY2(header.contains("Quandrivol Zuza"), qPrintable(header + failure));
    }

    // The buttons stop at the first and the last page; the label counts the pages shown.
    void navigationAndLabel()
    {
        detailedReport(true);
        const std::pair<const char *, const char *> steps[] = {
            {"cmdNext", "2 of 3"},     {"cmdLast", "3 of 3"},  {"cmdNext", "3 of 3"},
            {"cmdPrevious", "2 of 3"}, {"cmdFirst", "1 of 3"}, {"cmdPrevious", "1 of 3"},
        };
        for (const auto &[button, expected] : steps) {
            click(button);
            QCOMPARE(label(), QLatin1String(expected));
            QCOMPARE(child<QScrollBar>("scrlPage")->value(), pane().currentPage());
        }
        // On a whole page the wheel turns the pages.
        const auto wheel = [this](int delta) {
            QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(pane().viewport(), &event);
        };
        wheel(-120);
        QCOMPARE(label(), QStringLiteral("2 of 3"));
        wheel(120);
        wheel(120);
        QCOMPARE(label(), QStringLiteral("1 of 3"));
        zoom("TwoPages");
        QCOMPARE(label(), QStringLiteral("1 - 2 of 3"));
        QCOMPARE(pane().pageRects().size(), size_t(2));
        child<QScrollBar>("scrlPage")->setValue(2);
        QCOMPARE(label(), QStringLiteral("2 - 3 of 3"));
        click("cmdLast");
        QCOMPARE(label(), QStringLiteral("3 of 3"));
        QCOMPARE(child<QScrollBar>("scrlPage")->pageStep(), 2);
    }

    // The page label shows its whole text however long the document, in every view.
    void pageLabelShowsItsWholeText()
    {
        m_window = std::make_unique<frmPrint>(m_program, [](ReportDocument &document) {
            document.startDocument();
            for (int page = 1; page <= 16000; ++page) {
                if (page > 1)
                    document.newPage();
                document.addText(QStringLiteral("page"));
            }
        });
        m_window->resize(900, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *page = child<QLabel>("lblPage");
        for (const char *mode : {"WholePage", "TwoPages", "Thumbnail"}) {
            zoom(QLatin1String(mode));
            auto *scroller = child<QScrollBar>("scrlPage");
            scroller->setValue(scroller->maximum() - 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY2(label().contains(QLatin1String(" of 16000")), qPrintable(label()));
            const int needed = page->fontMetrics().horizontalAdvance(page->text());
            QVERIFY2(page->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3 pixels, has %4")
                                    .arg(QLatin1String(mode), page->text())
                                    .arg(needed)
                                    .arg(page->contentsRect().width())));
        }
    }

    // The toolbar in one row is wider than the test screen (800 by 600): its commands go to a row of their
    // own below the page buttons, and the whole window, every command in it, fits the screen.
    void toolbarFitsTheScreen()
    {
        m_window = std::make_unique<frmPrint>(m_program, [](ReportDocument &document) {
            document.startDocument();
            document.addText(QStringLiteral("page"));
        });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QRect room = m_window->screen()->availableGeometry();
        QVERIFY(room.contains(m_window->geometry()));
        for (const char *name : {"cmdFirst", "cmdLast", "cmdPrint", "cmdSaveFile", "cmdCancel"}) {
            auto *button = child<QPushButton>(name);
            QVERIFY2(
                m_window->rect().contains(QRect(button->mapTo(m_window.get(), QPoint()), button->size())),
                name);
        }
        if (room.width() < 1000)
            QVERIFY(child<QPushButton>("cmdCancel")->y() > child<QPushButton>("cmdFirst")->y());
        // The commands keep the order the keyboard takes them in.
        QCOMPARE(child<QPushButton>("cmdPrint")->nextInFocusChain(), child<QPushButton>("cmdPrinterSetup"));
    }

    // Printer Setup chooses a printer and prints nothing: its button is "OK", and printing to a PDF file is
    // offered, also where no printer is installed.
    void printerSetupOffersAPdfFile()
    {
        detailedReport(false);
        QString button;
        QStringList printers;
        whenModal<QPrintDialog>([&](QPrintDialog *dialog) {
            if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
                button = buttons->button(QDialogButtonBox::Ok)->text();
            if (auto *list = dialog->findChild<QComboBox *>(QStringLiteral("printers"))) {
                for (int i = 0; i < list->count(); ++i)
                    printers << list->itemText(i);
            }
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Printer Setup"));
            dialog->reject();
        });
        click("cmdPrinterSetup");
        QCOMPARE(button, QStringLiteral("OK"));
        QVERIFY2(!printers.isEmpty() && printers.last().contains(QLatin1String("PDF")),
                 qPrintable(printers.join(QLatin1String(", "))));
    }

    // A percentage is a size on the screen; PageWidth fits the paper's width; thumbnails show many pages.
    void zoomChoices()
    {
        detailedReport(true);
        zoom("150%");
        QCOMPARE(pane().zoomMode(), PreviewPane::Percentage);
        QCOMPARE(qRound(pane().zoomPercent()), 150);
        QCOMPARE(qRound(pane().pageRects().at(0).width()),
                 qRound(m_window->document().pageWidth() * 1.5 * pane().logicalDpiX() / 1440.0));
        QVERIFY(pane().verticalScrollBar()->maximum() > 0); // larger than the window: it scrolls
        zoom("PageWidth");
        QCOMPARE(pane().zoomMode(), PreviewPane::PageWidth);
        const QRectF page = pane().pageRects().at(0);
        QVERIFY(page.width() > pane().viewport()->width() * 0.9
                && page.right() <= pane().viewport()->width());
        zoom("Thumbnail");
        QVERIFY(pane().pagesShownAtOnce() >= 3);
        QCOMPARE(label(), QStringLiteral("1 - 3 of 3"));
        QCOMPARE(pane().pageRects().size(), size_t(3));
    }

    // "&Print" prints the page range of the print dialog; the printer keeps its margins for the next setup.
    void printsTheChosenRange()
    {
        detailedReport(true);
        const QPageLayout before = printer().pageLayout();
        const QString pdf = printToPdf(2, 3);
        QCOMPARE(readback::pdfPageCount(readback::fileBytes(pdf)), 2);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Beta") && text.contains("Gamma") && !text.contains("Alpha"),
                 qPrintable(text));
        QVERIFY2(text.contains("Page 2") && text.contains("Page 3"), qPrintable(text));
        QCOMPARE(qRound(printer().pageLayout().margins(QPageLayout::Point).left()),
                 qRound(before.margins(QPageLayout::Point).left()));

        // A cancelled dialog prints nothing.
        const QString cancelled = m_dir->filePath("cancelled.pdf");
        printer().setOutputFileName(cancelled);
        whenModal<QPrintDialog>([](QPrintDialog *dialog) { dialog->reject(); });
        click("cmdPrint");
        QVERIFY(!QFile::exists(cancelled));
    }

    // Page setup lays the report out anew on the printer's paper and rewrites the report file.
    void pageSetupRebuilds()
    {
        detailedReport(false);
        QCOMPARE(m_window->document().pageCount(), 1);
        QVERIFY(QFile::remove(path("report.rtf")));
        QPageLayout landscape = printer().pageLayout();
        landscape.setOrientation(QPageLayout::Landscape);
        printer().setPageLayout(landscape);
        whenModal<QPageSetupDialog>([](QPageSetupDialog *dialog) { dialog->accept(); });
        click("cmdPageSetup");
        QVERIFY(m_window->document().pageWidth() > m_window->document().pageHeight());
        QVERIFY(QFile::exists(path("report.rtf")));
        QCOMPARE(label(), QStringLiteral("1 of %1").arg(m_window->document().pageCount()));
    }

    // The extension test ignores letter case; a name not ending in "rtf" is refused and nothing is written.
    void saveToFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("upper case") << "Loans.RTF" << true;
        QTest::newRow("lower case") << "loans.rtf" << true;
        QTest::newRow("text file") << "loans.txt" << false;
        QTest::newRow("cancelled") << "" << false;
    }
    void saveToFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        detailedReport(false);
        const QString target = name.isEmpty() ? QString() : m_dir->filePath(name);
        m_ui.answerFileDialog(target);
        if (name.endsWith("txt"))
            m_ui.expectMessage(
                "The file format must be an RTF file, so the filename must have an extension of .rtf.",
                "File Format Error", MsgButtons::OK, MsgIcon::None);
        click("cmdSaveFile");
        QCOMPARE(m_ui.dialogTitles.value(0), QStringLiteral("Save Report to File (RTF)"));
        QCOMPARE(!target.isEmpty() && QFile::exists(target), saved);
        if (saved)
            QCOMPARE(readback::fileBytes(target), readback::fileBytes(path("report.rtf")));
    }

    // An existing file, hidden ones too, is replaced only when the person says so; No is the default.
    void saveOverAnExistingFileAsks()
    {
        detailedReport(false);
        const QString target = m_dir->filePath(".kept.rtf");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older report");
        old.close();
        const QString question
            = QDir::toNativeSeparators(target) + " already exists.\r\nDo you want to replace it?";
        m_ui.answerFileDialog(QDir::toNativeSeparators(target));
        m_ui.expectMessage(question, "Save Report to File (RTF)", MsgButtons::YesNo, MsgIcon::Exclamation,
                           MsgAnswer::No);
        click("cmdSaveFile");
        QCOMPARE(readback::fileBytes(target), QByteArray("older report"));
        QVERIFY(m_ui.shown.last().defaultButton == MsgDefault::Second);

        m_ui.answerFileDialog(QDir::toNativeSeparators(target));
        m_ui.expectMessage(question, "Save Report to File (RTF)", MsgButtons::YesNo, MsgIcon::Exclamation,
                           MsgAnswer::Yes);
        click("cmdSaveFile");
        QCOMPARE(readback::fileBytes(target), readback::fileBytes(path("report.rtf")));
    }

    // The report file in the data folder could not be rewritten (a folder stands in its place): the person
    // is told once, with the file and the reason; Save to File still saves the document shown, from memory,
    // never an older report file.
    void saveToFileWithoutTheReportFile()
    {
        QVERIFY(QDir().mkpath(path("report.rtf/older")));
        m_ui.expectMessage(
            "The VSPrinter control raised the Error event with the 1 code.\r\n\r\nThe report file "
                + path("report.rtf") + " was not written: Is a directory",
            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        detailedReport(false);
        const QString target = m_dir->filePath("saved.rtf");
        m_ui.answerFileDialog(target);
        click("cmdSaveFile");
        QString failure;
        const QString text = readback::unrtfText(readback::fileBytes(target), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(text.contains("Quandrivol: Alpha") && text.contains("Quandrivol: Gamma"), qPrintable(text));
    }

    // A selected key that is no record stops the build with the error report; the window shows, prints and
    // saves what was built.
    void failedBuildKeepsWhatWasBuilt()
    {
        m_program.PrintRange = 1;
        m_program.PrintFormat = 0;
        m_keys = {"a", "gone"};
        const QString crlf = QStringLiteral("\r\n");
        m_ui.expectMessage(
            QStringLiteral("An error occurred while building the print document.") + crlf + crlf
                + QStringLiteral("ErrorCode =  3021 (No current record: the record gone is not in the table)")
                + crlf + crlf + QStringLiteral("If you continue to get this error,") + crlf
                + QStringLiteral("check ") + m_program.SupportWebSite
                + QStringLiteral(" for support on this product.") + crlf + crlf
                + QStringLiteral("If a solution cannot be found online,") + crlf
                + QStringLiteral("then e-mail tech support at ") + m_program.SupportEmail + QLatin1Char('.'),
            "Error", MsgButtons::OK, MsgIcon::None);
        open();
        QCOMPARE(label(), QStringLiteral("1 of 1"));
        const QString text = reportFileText();
        QVERIFY2(text.contains("Quandrivol: Alpha"), qPrintable(text));
        click("cmdNext");
        QCOMPARE(label(), QStringLiteral("1 of 1"));
    }

    // Every kind of report, printed to PDF and written as RTF, read back by other programs.
    void everyReportReadsBack_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("range");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("detailed") << 0 << 1
                                  << QStringList {"Quandrivol Detailed Report", "Quandrivol: Gamma",
                                                  "Sales Price: 300.00"};
        QTest::newRow("list")
            << 1 << 0
            << QStringList {
                   "Quandrivol List Report", "Name", "Sales Price", "Alpha", "Beta", "200.00", "Gamma"};
        QTest::newRow("amortization") << 4 << 4
                                      << QStringList {"Quandrivol Amortization Report",
                                                      "Sales Price: 160000.00",
                                                      "Fees: 1500.00",
                                                      "Amortization Table...",
                                                      "Tot Int",
                                                      "640.00"};
    }
    void everyReportReadsBack()
    {
        QFETCH(int, format);
        QFETCH(int, range);
        QFETCH(QStringList, expected);
        m_program.PrintFormat = format;
        m_program.PrintRange = range;
        m_keys = {"c"};
        m_columns.captions = {"Name", "Sales Price"};
        m_amort.Price = "160000.00";
        m_amort.CloseFees = "1500.00";
        m_amort.rows = {{"Pmt #", "M.YY", "Prin", "Int", "Tot Prin", "Tot Int"},
                        {"1", "4.2011", "300.00", "640.00", "300.00", "640.00"}};
        open();
        const QString pdf = pdfText(printToPdf());
        const QString rtf = reportFileText();
        for (const QString &text : expected) {
            QVERIFY2(pdf.contains(text), qPrintable(text + " not in the PDF:\n" + pdf));
            QVERIFY2(rtf.contains(text), qPrintable(text + " not in the RTF:\n" + rtf));
        }
        QVERIFY2(pdf.contains("Quandrivol Zuza") && pdf.contains("Page 1"), qPrintable(pdf));
    }

private:
    QPrinter &printer() { return m_window->printer(); }
};

QTEST_MAIN(tst_PrintPreview)
#include "tst_printpreview.moc"
