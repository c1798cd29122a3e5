// "&Print..." and the amortization window's Print through the real windows, as far as the preview.
#include "MainFixture.h"
#include "WhenModal.h"

#include "ReportDocument.h"
#include "frmPrint.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

QString documentText(const reports::ReportDocument &document)
{
    QStringList lines;
    for (int page = 1; page <= document.pageCount(); ++page) {
        for (const auto &item : document.pageTextItems(page))
            lines << item.text;
    }
    return lines.join(QLatin1Char('\n'));
}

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
        whenModal<frmPrintOptions>([&](frmPrintOptions *options) {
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
        QVERIFY(QFile::exists(f->dataPath + "report.rtf"));
        QVERIFY(!f->main->isEditing());
    }

    // Printing while a record has unsaved changes keeps them in edit mode: they are still saved or asked
    // about.
    void printingKeepsUnsavedChanges()
    {
        f->type("txtName", "Barn renamed");
        QVERIFY(f->main->isEditing());
        whenModal<frmPrintOptions>([](frmPrintOptions *options) { click(options, "Command1"); });
        f->main->findChild<QAction *>("mnuPrint")->trigger();
        QVERIFY(f->main->isEditing());
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("Barn renamed"));
    }

    // The amortization window's Print reports the schedule it shows.
    void amortizationWindowPrints()
    {
        f->type("txtPrice", "200000");
        f->type("txtDown", "40000");
        f->type("txtAPR", "6");
        f->type("txtLength", "30");
        for (const auto &[list, entry] :
             {std::pair {"cboAPR", "US"}, {"cboLength", "years"}, {"cboPmt", "monthly"}}) {
            auto *box = f->control<QComboBox>(list);
            box->setCurrentIndex(box->findText(entry));
        }
        f->type("txtPmt", "959.28");
        QString shown;
        int pages = 0;
        whenModal<QDialog>([&](QDialog *amortization) {
            whenModal<frmPrint>([&](frmPrint *preview) {
                shown = documentText(preview->document());
                pages = preview->document().pageCount();
                click(preview, "cmdCancel");
                click(QApplication::activeModalWidget(), "cmdOK");
            });
            click(amortization, "cmdPrint");
        });
        f->click("cmdAmort");
        QVERIFY2(shown.contains("Quandrivol Amortization Report"), qPrintable(shown));
        QVERIFY2(shown.contains("Sales Price: 200000.00") && shown.contains("Total Payments: 345340.80"),
                 qPrintable(shown));
        QVERIFY2(shown.contains("Pmt #") && shown.contains("\n360\n"), qPrintable(shown));
        QVERIFY(pages > 5); // 360 payments
        QCOMPARE(f->program.PrintFormat, 4);
        QCOMPARE(f->program.PrintRange, 4);
    }
};

QTEST_MAIN(tst_MainPrint)
#include "tst_mainprint.moc"
