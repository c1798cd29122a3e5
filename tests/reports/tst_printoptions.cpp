// "&Print...": the print options and the column choice through the real dialogs, with a preview that records
// what it was given.
#include "../calculator/FeatureFixture.h"
#include "AmortSchedule.h"
#include "FeatureContext.h"
#include "FieldChooser.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"
#include "Settings.h"
#include "WhenModal.h"
#include "frmPrintOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace platform;

namespace {

template<typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

class tst_PrintOptions : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FeatureFixture> f;

    // What the preview was opened with; columns only for the list report.
    int m_previews = 0;
    std::optional<ListColumns> m_columns;

    QString ini(const char *key) { return ReadIni(f->program, "Main", key, "<none>", f->program.IniPath); }
    void print()
    {
        mnuPrint_Click(*f->context, [this](QWidget *, const ListColumns *columns) {
            ++m_previews;
            if (columns)
                m_columns = *columns;
        });
    }

private slots:
    void init()
    {
        f = std::make_unique<FeatureFixture>();
        f->selection.keys = {"a", "b", "c"};
        f->load();
        m_previews = 0;
        m_columns.reset();
    }
    void cleanup()
    {
        QString why;
        QVERIFY2(f->ui.allConsumed(&why), qPrintable(why));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Without settings: all records, the list report, no new page (and the box disabled); the count of the
    // selected records in the second option. Cancel writes nothing.
    void defaultsAndCancel()
    {
        whenModal<frmPrintOptions>([](frmPrintOptions *dialog) {
            QVERIFY(child<QRadioButton>(dialog, "optRecords0")->isChecked());
            QCOMPARE(child<QRadioButton>(dialog, "optRecords1")->text(),
                     QStringLiteral("Print 3 Selected Records"));
            QVERIFY(child<QRadioButton>(dialog, "optFormat1")->isChecked());
            QVERIFY(!child<QCheckBox>(dialog, "chkNewPage")->isChecked());
            QVERIFY(!child<QCheckBox>(dialog, "chkNewPage")->isEnabled());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Options"));
            QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        });
        print();
        QCOMPARE(m_previews, 0);
        QCOMPARE(ini("PrintRange"), QStringLiteral("<none>"));
        QCOMPARE(f->tracking.modes, QStringList {"Clear"});
        QCOMPARE(f->program.PrintFormat, 1);
    }

    // The detailed report of the selected records on new pages: kept in the settings, then the preview.
    void detailedReport()
    {
        whenModal<frmPrintOptions>([](frmPrintOptions *dialog) {
            child<QRadioButton>(dialog, "optRecords1")->click();
            child<QRadioButton>(dialog, "optFormat0")->click();
            QVERIFY(child<QCheckBox>(dialog, "chkNewPage")->isEnabled());
            child<QCheckBox>(dialog, "chkNewPage")->click();
            QTest::mouseClick(child<QPushButton>(dialog, "cmdPrint"), Qt::LeftButton);
        });
        print();
        QCOMPARE(m_previews, 1);
        QVERIFY(!m_columns);
        QCOMPARE(ini("PrintRange"), QStringLiteral("1"));
        QCOMPARE(ini("PrintFormat"), QStringLiteral("0"));
        QCOMPARE(ini("PrintNewPage"), QStringLiteral("1"));
        QCOMPARE(f->program.PrintRange, 1);
        QCOMPARE(f->program.PrintFormat, 0);
        QVERIFY(f->program.PrintNewPage);

        // Opened again, the dialog shows what was kept; the list report disables the box but keeps its state.
        whenModal<frmPrintOptions>([](frmPrintOptions *dialog) {
            QVERIFY(child<QRadioButton>(dialog, "optRecords1")->isChecked());
            QVERIFY(child<QRadioButton>(dialog, "optFormat0")->isChecked());
            child<QRadioButton>(dialog, "optFormat1")->click();
            QVERIFY(!child<QCheckBox>(dialog, "chkNewPage")->isEnabled());
            QVERIFY(child<QCheckBox>(dialog, "chkNewPage")->isChecked());
            dialog->reject();
        });
        print();
    }

    // The list report: the columns as stored, without Insurance and Points to choose from; none chosen is
    // refused; the same field twice gives two columns; kept in the settings.
    void listReportColumns()
    {
        WriteIni(f->program, "Main", "PrintFields", "Name~~Sales Price~~", f->program.IniPath);
        whenModal<frmPrintOptions>([this](frmPrintOptions *dialog) {
            whenModal<frmPrintCols>([this](frmPrintCols *columns) {
                FieldChooser *chooser = columns->chooser();
                QCOMPARE(columns->windowTitle(), QStringLiteral("Select Columns"));
                QCOMPARE(chooser->chosen(), QStringList({"Name", "Sales Price"}));
                QVERIFY(!chooser->available().contains("Insurance"));
                QVERIFY(!chooser->available().contains("Points"));
                QCOMPARE(chooser->available().size(), 18);
                chooser->setChosen({});
                f->ui.expectMessage("Please select field(s) to print", "Field Not Selected",
                                    MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
                QTest::mouseClick(child<QPushButton>(columns, "cmdPrint"), Qt::LeftButton);
                QVERIFY(columns->isVisible());
                QListWidget *available = chooser->list(0);
                for (int i = 0; i < 2; ++i) {
                    available->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
                    QTest::mouseClick(child<QPushButton>(chooser, "cmdAdd0"), Qt::LeftButton);
                }
                child<QCheckBox>(columns, "chkRowUL")->click();
                QTest::mouseClick(child<QPushButton>(columns, "cmdPrint"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(dialog, "cmdPrint"), Qt::LeftButton);
        });
        print();
        QCOMPARE(m_previews, 1);
        QVERIFY(m_columns);
        QCOMPARE(m_columns->captions, QStringList({"Name", "Name"}));
        QVERIFY(m_columns->underlineRows);
        QCOMPARE(ini("PrintFields"), QStringLiteral("Name~~Name~~"));
        QCOMPARE(ini("PrintRowUL"), QStringLiteral("1"));
        QCOMPARE(ini("PrintFormat"), QStringLiteral("1"));
    }

    // A stored choice no option has (a damaged settings file) is logged and read as the default: the print
    // options open as they would without it.
    void storedChoiceWithoutAnOptionIsTheDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("range 7") << "PrintRange"
                                 << "7";
        QTest::newRow("range -1") << "PrintRange"
                                  << "-1";
        QTest::newRow("range beyond 16 bits") << "PrintRange"
                                              << "99999";
        QTest::newRow("format 2") << "PrintFormat"
                                  << "2";
        QTest::newRow("new page beyond 16 bits") << "PrintNewPage"
                                                 << "40000";
    }
    void storedChoiceWithoutAnOptionIsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        WriteIni(f->program, "Main", key, stored, f->program.IniPath);
        whenModal<frmPrintOptions>([](frmPrintOptions *dialog) {
            QVERIFY(child<QRadioButton>(dialog, "optRecords0")->isChecked());
            QVERIFY(child<QRadioButton>(dialog, "optFormat1")->isChecked());
            QVERIFY(!child<QCheckBox>(dialog, "chkNewPage")->isChecked());
            dialog->reject();
        });
        print();
        QFile log(f->program.DataPath + "errorlog.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(text.contains(("The setting " + key + "=" + stored + " in " + f->program.IniPath
                                + " is no choice of the print options; ")
                                   .toUtf8()),
                 text.constData());
    }

    // A settings file that cannot be written is told once, with the file and the reason, and the preview
    // opens all the same.
    void unwritableSettingsAreToldOnce()
    {
        f->program.IniPath = f->program.DataPath + "missing/quandrivolplus.ini";
        f->ui.expectMessage("An error occurred while writing to the ini file.\r\n\r\n" + f->program.IniPath
                                + ": No such file or directory.",
                            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        whenModal<frmPrintOptions>([](frmPrintOptions *dialog) {
            child<QRadioButton>(dialog, "optFormat0")->setChecked(true);
            child<QPushButton>(dialog, "cmdPrint")->click();
        });
        print();
        QCOMPARE(m_previews, 1);
    }
};

QTEST_MAIN(tst_PrintOptions)
#include "tst_printoptions.moc"
