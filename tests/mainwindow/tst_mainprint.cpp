// "&Print..." and the amortization window's Print through the real windows, as far as the preview.
#include "MainFixture.h"
#include "WhenModal.h"

#include "../reports/ReadBack.h"

#include "ReportDocument.h"
#include "frmPrint.h"
#include "frmPrintCols.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

// Joins the text items of pages 1 through pageCount, one item per line, so a check such as
// "\n360\n" matches a whole item and not part of a longer number.
QString documentText(const reports::ReportDocument &document)
{
    QStringList lines;
    for (int page = 1; page <= document.pageCount(); ++page) {
        for (const auto &item : document.pageTextItems(page))
            lines << item.text;
    }
    return lines.join(QLatin1Char('\n'));
}

// Clicks with a real mouse press on the button found by object name; a name that matches no button
// gives a null pointer.
void click(QWidget *window, const char *button)
{
    QTest::mouseClick(window->findChild<QAbstractButton *>(QLatin1String(button)), Qt::LeftButton);
}

} // namespace

class tst_MainPrint : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        // The first test selects rows 0 and 2 and expects Barn and Shed, so it relies on the list
        // showing the records in this order.
        f->writeLoans(
            {MainFixture::loanLine("0x00000001", "0x0000", "barn", "Barn", {{"Price", "1000.00"}}),
             MainFixture::loanLine("0x00000002", "0x0000", "house", "House", {{"Price", "2000.00"}}),
             MainFixture::loanLine("0x00000003", "0x0000", "shed", "Shed", {{"Price", "3000.00"}})});
        QVERIFY(f->start());
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The detailed report of the records selected in the list: the preview shows those and no other.
    void printsTheSelectedRecords()
    {
        auto *list = f->control<QListWidget>("lstAll");
        list->clearSelection();
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        QString shown;
        // whenModal arms a handler before its window opens. The preview handler is armed inside
        // the options handler because the preview opens from the options' Print click and that
        // click returns only after the preview closes.
        whenModal<frmPrintOptions>([&](frmPrintOptions *options) {
            // The label counts the selected rows, two here.
            QCOMPARE(options->findChild<QRadioButton *>("optRecords1")->text(),
                     QStringLiteral("Print 2 Selected Records"));
            options->findChild<QRadioButton *>("optRecords1")->click();
            options->findChild<QRadioButton *>("optFormat0")->click();
            whenModal<frmPrint>([&](frmPrint *preview) {
                shown = documentText(preview->document());
                click(preview, "cmdCancel");
            });
            click(options, "cmdPrint");
        });
        f->main->findChild<QAction *>("mnuPrint")->trigger();
        QVERIFY2(shown.contains("Quandrivol Detailed Report"), qPrintable(shown));
        QVERIFY2(shown.contains("Quandrivol: Barn") && shown.contains("Quandrivol: Shed"), qPrintable(shown));
        QVERIFY2(!shown.contains("Quandrivol: House"), qPrintable(shown));
        // Reaching the preview must also have written report.rtf into the data folder.
        QVERIFY(QFile::exists(f->dataPath + "report.rtf"));
        // Printing must not put the window into edit mode.
        QVERIFY(!f->main->isEditing());
    }

    // A selected record named "**" (the empty key) is printed like any other, in both report kinds.
    void printsTheRecordWithTheEmptyKey_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("details") << "optFormat0";
        QTest::newRow("list") << "optFormat1";
    }
    void printsTheRecordWithTheEmptyKey()
    {
        QFETCH(QString, format);
        // The fixture from init is finished before a second one starts, so only one program runs
        // with the data that holds the empty key.
        f->finish();
        f = std::make_unique<MainFixture>();
        f->writeLoans(
            {MainFixture::loanLine("0x00000001", "0x0000", "", "**", {{"Price", "5000.00"}}),
             MainFixture::loanLine("0x00000002", "0x0000", "barn", "Barn", {{"Price", "1000.00"}})});
        QVERIFY(f->start());
        auto *list = f->control<QListWidget>("lstAll");
        list->clearSelection();
        list->findItems("**", Qt::MatchExactly).value(0)->setSelected(true);
        QString shown;
        whenModal<frmPrintOptions>([&](frmPrintOptions *options) {
            options->findChild<QRadioButton *>("optRecords1")->click();
            options->findChild<QRadioButton *>(format)->click();
            // The preview handler is armed at different points: for the list report the preview
            // opens from the column window's Print, so it is armed inside that window's handler.
            const auto readPreview = [&] {
                whenModal<frmPrint>([&](frmPrint *preview) {
                    shown = documentText(preview->document());
                    click(preview, "cmdCancel");
                });
            };
            if (format == "optFormat1") {
                whenModal<frmPrintCols>([&](frmPrintCols *columns) {
                    auto *chosen = columns->findChild<QListWidget *>("lstFields1");
                    // The chosen columns are replaced by Name and Sales Price, so the price shows
                    // in the list report and can be checked.
                    chosen->clear();
                    chosen->addItems({"Name", "Sales Price"});
                    readPreview();
                    click(columns, "cmdPrint");
                });
            } else {
                readPreview();
            }
            click(options, "cmdPrint");
        });
        f->main->findChild<QAction *>("mnuPrint")->trigger();
        // The detailed report shows "Quandrivol: " before the name; the list report shows the name
        // alone.
        QVERIFY2(shown.contains(format == "optFormat0" ? "Quandrivol: **" : "**"), qPrintable(shown));
        QVERIFY2(shown.contains("5000.00"), qPrintable(shown));
        // 1000.00 is the price of Barn, which is not selected, so it must not appear.
        QVERIFY2(!shown.contains("1000.00"), qPrintable(shown));
    }

    // Printing while a record has unsaved changes keeps them in edit mode: they are still saved or asked
    // about.
    void printingKeepsUnsavedChanges()
    {
        f->type("txtName", "Barn renamed");
        QVERIFY(f->main->isEditing());
        // No preview handler is armed here. The test only checks that the edit state and the typed
        // name survive opening and leaving the options window.
        whenModal<frmPrintOptions>([](frmPrintOptions *options) { click(options, "Command1"); });
        f->main->findChild<QAction *>("mnuPrint")->trigger();
        QVERIFY(f->main->isEditing());
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("Barn renamed"));
    }

    // The amortization window's Print reports the schedule it shows.
    void amortizationWindowPrints()
    {
        typeExampleLoan();
        QString shown;
        int pages = 0;
        // Any QDialog that opens modally is taken to be the amortization window.
        whenModal<QDialog>([&](QDialog *amortization) {
            whenModal<frmPrint>([&](frmPrint *preview) {
                shown = documentText(preview->document());
                pages = preview->document().pageCount();
                click(preview, "cmdCancel");
                // Once the preview is cancelled, the modal that becomes active is closed with its
                // cmdOK button, which lets the outer click on cmdAmort return.
                click(QApplication::activeModalWidget(), "cmdOK");
            });
            click(amortization, "cmdPrint");
        });
        f->click("cmdAmort");
        QVERIFY2(shown.contains("Quandrivol Amortization Report"), qPrintable(shown));
        QVERIFY2(shown.contains("Sales Price: 200000.00") && shown.contains("Total Payments: 345340.80"),
                 qPrintable(shown));
        QVERIFY2(shown.contains("Pmt #") && shown.contains("\n360\n"), qPrintable(shown));
        // 30 years of monthly payments gives 360 rows, more than five pages.
        QVERIFY(pages > 5); // 360 payments
        // Both print settings must be left at 4 after printing from the amortization window.
        QCOMPARE(f->program.PrintFormat, 4);
        QCOMPARE(f->program.PrintRange, 4);
    }

    // The amortization report shows the window's chart between the overview and the table, across the
    // page's usable width: in the preview, on the printed PDF's page as poppler renders it, and in the report
    // file as a PNG picture.
    void amortizationReportShowsTheChart()
    {
        typeExampleLoan();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("amortization.pdf"));
        std::vector<QRectF> boxes;
        QRectF fees, table;
        int usable = 0, left = 0;
        whenModal<QDialog>([&](QDialog *amortization) {
            whenModal<frmPrint>([&](frmPrint *preview) {
                const reports::ReportDocument &document = preview->document();
                boxes = document.pagePictures(1);
                // Usable width is the page width minus both margins. For example, a 12240-wide
                // page with 1440 margins leaves 9360.
                usable = document.pageWidth() - document.leftMargin() - document.rightMargin();
                left = document.leftMargin();
                for (const auto &item : document.pageTextItems(1)) {
                    if (item.text.startsWith(QLatin1String("Fees: ")))
                        fees = item.rect;
                    if (item.text == QLatin1String("Amortization Table..."))
                        table = item.rect;
                }
                // The printer is pointed at a PDF file so the printed page can be rendered and
                // read back. The print dialog that then opens is accepted by the handler armed on
                // the next line.
                preview->printer().setOutputFormat(QPrinter::PdfFormat);
                preview->printer().setOutputFileName(pdf);
                preview->printer().setPrintRange(QPrinter::AllPages);
                whenModal<QPrintDialog>([](QPrintDialog *dialog) { dialog->accept(); });
                click(preview, "cmdPrint");
                click(preview, "cmdCancel");
                click(QApplication::activeModalWidget(), "cmdOK");
            });
            click(amortization, "cmdPrint");
        });
        f->click("cmdAmort");

        QCOMPARE(boxes.size(), size_t(1));
        const QRectF box = boxes.front();
        QCOMPARE(box.left(), double(left));
        QCOMPARE(box.width(), double(usable));
        QVERIFY(!fees.isNull() && !table.isNull());
        // In page coordinates that grow downward, the chart sits below the Fees line and above the
        // table's heading.
        QVERIFY(fees.bottom() <= box.top() && table.top() >= box.bottom());

        // The printed page at 72 dots to the inch (20 twips a dot): the chart's areas fill its box.
        QString failure;
        const QImage page = readback::pdfPageImage(pdf, 1, 72, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A pixel counts as a chart colour when its summed channel differences stay under 40,
        // which tolerates edge smoothing.
        const auto near = [](QRgb pixel, QColor colour) {
            return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
                + std::abs(qBlue(pixel) - colour.blue())
                < 40;
        };
        const QColor interest(0xe0, 0x8a, 0x2e), principal(0x7c, 0xc0, 0x6e);
        int inInterest = 0, inPrincipal = 0, outside = 0;
        // The box is converted from twips to dots by dividing by 20, so 1440 twips become 72 dots.
        const QRect dots((box.topLeft() / 20).toPoint(), (box.bottomRight() / 20).toPoint());
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y);
                const bool coloured = near(pixel, interest) || near(pixel, principal);
                // Any chart-coloured dot outside the box counts against the test; none may appear.
                if (!dots.contains(x, y))
                    outside += coloured;
                inInterest += dots.contains(x, y) && near(pixel, interest);
                inPrincipal += dots.contains(x, y) && near(pixel, principal);
            }
        }
        QVERIFY2(
            inInterest > 200 && inPrincipal > 50,
            qPrintable(QStringLiteral("%1 interest, %2 principal dots").arg(inInterest).arg(inPrincipal)));
        QCOMPARE(outside, 0);

        const QByteArray rtf = readback::fileBytes(f->dataPath + "report.rtf");
        // The report file must embed the chart as a PNG picture whose width goal equals the usable
        // width, the same width the preview gives it.
        QVERIFY(rtf.contains("{\\pict\\pngblip"));
        QVERIFY(rtf.contains("\\picwgoal" + QByteArray::number(usable) + "\\pichgoal"));
    }

private:
    // The 959.28 loan of the amortization examples, with 40000 down on 200000.
    void typeExampleLoan()
    {
        f->type("txtPrice", "200000");
        f->type("txtDown", "40000");
        f->type("txtAPR", "6");
        f->type("txtLength", "30");
        // Each combo box is set by its visible text. findText gives -1 for text that is not
        // listed, which would leave the box with no selection.
        for (const auto &[list, entry] :
             {std::pair {"cboAPR", "US"}, {"cboLength", "years"}, {"cboPmt", "monthly"}}) {
            auto *box = f->control<QComboBox>(list);
            box->setCurrentIndex(box->findText(entry));
        }
        f->type("txtPmt", "959.28");
    }
};

QTEST_MAIN(tst_MainPrint)
#include "tst_mainprint.moc"
