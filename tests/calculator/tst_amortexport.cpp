// The amortization export, driven through the amortization window's "&Export" button with the 959.28 loan
// of the amortization examples.
#include "AmortTestSupport.h"
#include "FileSizeLimit.h"
#include "Settings.h"
#include "frmExportAmort.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace platform;

namespace {

// Looks up a descendant of the given type and object name. qFatal stops the whole test run when it
// is missing, so a control renamed in the form fails at once with its name, not later through a
// null pointer.
template<typename T> T *child(QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// Opens the export dialog over the amortization window of the example loan and runs act on it; says
// whether the dialog was still open afterwards.
bool exportDialog(AmortSetup &setup, const std::function<void(frmExportAmort *)> &act)
{
    // opened tells "the dialog never appeared" apart from "the dialog closed". Otherwise both
    // would show as stayedOpen == false.
    bool opened = false;
    bool stayedOpen = false;
    // The modal handler is armed before the Export click at the end of this lambda. The click does
    // not return until the export dialog's modal loop ends, so the checks have to run inside the
    // handler.
    setup.amortize([&](frmAmort *window) {
        whenModalThenClose<frmExportAmort>([&](frmExportAmort *dialog) {
            opened = true;
            act(dialog);
            // Visibility is read inside the handler right after act. It reflects what act's clicks
            // did: an Export or Cancel that closes the dialog leaves it hidden.
            stayedOpen = dialog->isVisible();
        });
        child<QPushButton>(window, "cmdExport")->click();
    });
    // Warns instead of failing, because a dialog that never opens already makes the caller's
    // stayedOpen checks or later expectations fail.
    if (!opened)
        qWarning("the export dialog did not open");
    return stayedOpen;
}

// Queues the path as the answer to the next file chooser, then presses Select File so the dialog
// asks for it. An empty path stands for a cancelled chooser, as fileChoice uses it.
void chooseFile(AmortSetup &setup, frmExportAmort *dialog, const QString &path)
{
    setup.ui.answerFileDialog(path);
    child<QPushButton>(dialog, "cmdGetDir")->click();
}

void clickExport(frmExportAmort *dialog)
{
    child<QPushButton>(dialog, "cmdExport")->click();
}

// Returns the marker "<missing>" when the file cannot be opened, so an absent export never
// compares equal to an empty or expected file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Setup helper: a failed open or a short write aborts the run, so no test goes on with a partial
// seed file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Reads a key of the [Main] section of the program's ini file. "<missing>" comes back when the key
// or the file is absent, which lets tests prove a setting was never saved.
QString setting(AmortSetup &setup, const QString &key)
{
    return ReadIni(setup.program, "Main", key, "<missing>", setup.program.IniPath);
}

// Queues the information box a finished export shows. Every queued message must be used by the end
// of the test (checked in cleanup).
void expectComplete(AmortSetup &setup)
{
    setup.ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
}

// The prompts are compared character for character, double spaces after the full stops included.
const QString overwrite = "The filename already exists.  Would you like to overwrite the current file?";
const QString notCreated = "The filename could not be created.  Please make sure the filename is valid.";

} // namespace

class tst_AmortExport : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init before every test function and data row, so each starts with a fresh folder,
    // ini file and queue of answers.
    std::unique_ptr<AmortSetup> m_setup;
    // The folder is created empty by init, so tests can assert it stays empty or holds exactly the
    // entries they expect.
    QString m_out; // the export folder, with nothing else in it

private slots:
    void init()
    {
        m_setup = std::make_unique<AmortSetup>();
        // Every test starts from the example loan already typed in, so opening the amortization
        // window needs no further input.
        m_setup->typeLoan(ExampleLoan);
        m_out = m_setup->dir.filePath("out");
        // Created up front so entryList and isEmpty checks on it are meaningful even when nothing
        // gets exported.
        QDir().mkpath(m_out);
    }
    void cleanup()
    {
        QString why;
        // Every queued message and chooser answer must have been used. why names the first one
        // left over.
        QVERIFY2(m_setup->ui.allConsumed(&why), qPrintable(why));
        // The setup is destroyed first, so the windows it owns go away before the check that no
        // top-level widget is left.
        m_setup.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void programTexts()
    {
        const AmortTable grid;
        // Built directly over an empty grid and never shown. This checks the captions and object
        // names the other tests find controls by.
        frmExportAmort dialog(grid, m_setup->program);
        QCOMPARE(dialog.windowTitle(), "Export Amortization Data");
        QVERIFY(dialog.isModal());
        QCOMPARE(child<QGroupBox>(&dialog, "Frame2")->title(), "Export File Format");
        QCOMPARE(child<QRadioButton>(&dialog, "optDL_0")->text(), "Comma");
        QCOMPARE(child<QRadioButton>(&dialog, "optDL_1")->text(), "Tab");
        QCOMPARE(child<QRadioButton>(&dialog, "optDL_2")->text(), "Custom");
        QCOMPARE(child<QLabel>(&dialog, "lblDL")->text(), "Field Delimiter:");
        // The custom delimiter is capped at 5 characters by the line edit itself.
        QCOMPARE(child<QLineEdit>(&dialog, "txtDelim")->maxLength(), 5);
        QCOMPARE(child<QGroupBox>(&dialog, "frameExport")->title(),
                 "Select directory and filename for exported file");
        QCOMPARE(child<QPushButton>(&dialog, "cmdGetDir")->text(), "Select File...");
        QCOMPARE(child<QLabel>(&dialog, "txtFileName")->text(), "Filename:");
        QCOMPARE(child<QPushButton>(&dialog, "cmdExport")->text(), "&Export");
        QCOMPARE(child<QPushButton>(&dialog, "cmdCancel")->text(), "&Cancel");
    }

    void loadsSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<int>("option"); // -1: none selected
        QTest::addColumn<QString>("delimiter");

        // A null QByteArray means no ini file is written at all. That is distinct from an empty
        // file, because loadsSettings tests isNull.
        QTest::newRow("no settings file") << QByteArray() << "No Filename Selected" << 0 << "";
        // Choice 2 is Custom, so its button is checked and the stored ";;" fills the delimiter
        // box.
        QTest::newRow("stored") << QByteArray(
            "[Main]\r\nExportAmortFile=/data/amort.txt\r\nExportAmortDelim=2\r\n"
            "ExportAmortDelimCustom=;;\r\n")
                                << "/data/amort.txt" << 2 << ";;";
        QTest::newRow("tab") << QByteArray("[Main]\r\nExportAmortDelim=1\r\n") << "No Filename Selected" << 1
                             << "";
        // An empty ExportAmortFile is treated like no setting: the label keeps its placeholder
        // text.
        QTest::newRow("an empty file name keeps the placeholder")
            << QByteArray("[Main]\r\nExportAmortFile=\r\n") << "No Filename Selected" << 0 << "";
        // Choice 7 matches none of the three buttons, so all stay unchecked rather than falling
        // back to Comma.
        QTest::newRow("a choice that is no option selects none")
            << QByteArray("[Main]\r\nExportAmortDelim=7\r\n") << "No Filename Selected" << -1 << "";
    }

    void loadsSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, filename);
        QFETCH(int, option);
        QFETCH(QString, delimiter);

        if (!ini.isNull())
            writeFile(m_setup->program.IniPath, ini);
        const AmortTable grid;
        frmExportAmort dialog(grid, m_setup->program);
        QCOMPARE(child<QLabel>(&dialog, "lblFilename")->text(), filename);
        // Exactly the expected button is checked and the other two are not. With option -1, all
        // three must be unchecked.
        for (int n = 0; n < 3; ++n)
            QCOMPARE(child<QRadioButton>(&dialog, QStringLiteral("optDL_%1").arg(n))->isChecked(),
                     n == option);
        QCOMPARE(child<QLineEdit>(&dialog, "txtDelim")->text(), delimiter);
    }

    // Every line ends with the delimiter and CR LF; the choice is kept for the next export.
    void delimiters_data()
    {
        QTest::addColumn<int>("option"); // -1: none selected
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QByteArray>("firstLines");
        QTest::addColumn<QString>("savedOption");

        // Headings carry trailing padding (for example "Int  "), and every line, headings
        // included, ends with the delimiter before CR LF. In the first row 159.28 principal plus
        // 800.00 interest make the 959.28 payment.
        QTest::newRow("comma") << 0 << ""
                               << QByteArray("Pmt #,M.YY ,Prin ,Int  ,Tot Prin ,Tot Int ,\r\n"
                                             "1,3.2011,159.28,800.00,159.28,800.00,\r\n")
                               << "0";
        // "|" is typed but unused because Tab is selected. It is still saved as
        // ExportAmortDelimCustom, which the test compares against custom.
        QTest::newRow("tab") << 1 << "|"
                             << QByteArray("Pmt #\tM.YY \tPrin \tInt  \tTot Prin \tTot Int \t\r\n"
                                           "1\t3.2011\t159.28\t800.00\t159.28\t800.00\t\r\n")
                             << "1";
        QTest::newRow("custom") << 2 << "|"
                                << QByteArray("Pmt #|M.YY |Prin |Int  |Tot Prin |Tot Int |\r\n"
                                              "1|3.2011|159.28|800.00|159.28|800.00|\r\n")
                                << "2";
        // With an empty custom delimiter the cells simply run together: "1" and "3.2011" become
        // "13.2011".
        QTest::newRow("custom, empty: the cells run together")
            << 2 << ""
            << QByteArray("Pmt #M.YY Prin Int  Tot Prin Tot Int \r\n13.2011159.28800.00159.28800.00\r\n")
            << "2";
        // When no button is checked (ini choice 7), the export uses a comma and saves choice 0.
        QTest::newRow("none selected: comma") << -1 << ""
                                              << QByteArray("Pmt #,M.YY ,Prin ,Int  ,Tot Prin ,Tot Int ,\r\n"
                                                            "1,3.2011,159.28,800.00,159.28,800.00,\r\n")
                                              << "0";
    }

    void delimiters()
    {
        QFETCH(int, option);
        QFETCH(QString, custom);
        QFETCH(QByteArray, firstLines);
        QFETCH(QString, savedOption);

        // Seeds the invalid choice 7 so the dialog opens with no button checked. The test leaves
        // it that way.
        if (option < 0)
            writeFile(m_setup->program.IniPath, "[Main]\r\nExportAmortDelim=7\r\n");
        const QString path = m_out + "/amort.csv";
        expectComplete(*m_setup);
        const bool stayedOpen = exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            if (option >= 0)
                child<QRadioButton>(dialog, QStringLiteral("optDL_%1").arg(option))->setChecked(true);
            // The custom text is always typed, even for Comma or Tab, so the test also shows it is
            // saved but not used.
            child<QLineEdit>(dialog, "txtDelim")->setText(custom);
            clickExport(dialog);
        });
        // A finished export closes the dialog.
        QVERIFY(!stayedOpen);

        const QByteArray file = contents(path);
        QVERIFY2(file.startsWith(firstLines), file.left(200).constData());
        const QList<QByteArray> lines = file.split('\n');
        QCOMPARE(lines.size(), 362); // the heading row, 360 payments, nothing after the last CR LF
        QVERIFY(lines.last().isEmpty());
        // Expected delimiter: tab for option 1, the custom text for 2, and a comma for 0 and for
        // -1 (none selected). An empty custom text leaves only "\r" to check.
        const QByteArray delimiter = option == 1 ? "\t" : option == 2 ? custom.toLatin1() : ",";
        // Stops before the last piece, which is the empty remainder after the final LF.
        for (qsizetype n = 0; n + 1 < lines.size(); ++n)
            QVERIFY2(lines.at(n).endsWith(delimiter + "\r"), lines.at(n).constData());
        // Index 360 is payment 360, because index 0 is the heading row.
        QVERIFY(lines.at(360).startsWith("360" + delimiter));

        QCOMPARE(setting(*m_setup, "ExportAmortFile"), path);
        QCOMPARE(setting(*m_setup, "ExportAmortDelim"), savedOption);
        QCOMPARE(setting(*m_setup, "ExportAmortDelimCustom"), custom);
        // The next export starts from them.
        const AmortTable grid;
        frmExportAmort next(grid, m_setup->program);
        QCOMPARE(child<QLabel>(&next, "lblFilename")->text(), path);
        // savedOption is "0", "1" or "2", so it completes the button name optDL_0 to optDL_2.
        QVERIFY(child<QRadioButton>(&next, "optDL_" + savedOption)->isChecked());
    }

    // With extra payments the schedule is the one with them, followed by the extras and what they bring.
    void extrasFollowTheSchedule()
    {
        m_setup->setPrefs(QString());
        m_setup->saveScenario(QStringLiteral("House"));
        ExtraPayments extras;
        // A recurring 100 with the default start and no recast. It is added to every payment until
        // the balance runs out.
        extras.recurring = 100;
        QVERIFY(m_setup->book->setExtras("house", extras));
        const QString path = m_out + "/amort.csv";
        expectComplete(*m_setup);
        exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            child<QRadioButton>(dialog, "optDL_0")->setChecked(true);
            clickExport(dialog);
        });
        const QByteArray file = contents(path);
        const QList<QByteArray> lines = file.split('\n');
        QVERIFY2(lines.at(283).startsWith("283,9.2034,"), lines.at(283).constData()); // the last payment
        QCOMPARE(lines.at(284), "\r");
        // The first row's principal is 159.28 + 100 = 259.28, and interest stays 800.00 because
        // the extra is paid after it.
        QVERIFY2(lines.at(1).startsWith("1,3.2011,259.28,800.00,259.28,800.00,"), lines.at(1).constData());
        // Time saved is 360 − 283 = 77 payments, that is 6 × 12 + 5 months. Interest saved is
        // 185341.64 − 138919.02 = 46422.62. Total extras of 28200.00 are 282 payments of 100: the
        // last payment, which clears the balance, carries none.
        const QByteArray tail = "\r\n\r\nExtra Payments,\r\n"
                                "Extra Each Payment,100.00 from payment 1,\r\n"
                                "Extras Used To,Shorten the loan,\r\n"
                                "Plan Payoff,2.2041 (360 payments),\r\n"
                                "Payoff,9.2034 (283 payments),\r\n"
                                "Time Saved,77 payments (6 years 5 months),\r\n"
                                "Total Interest,138919.02,\r\n"
                                "Interest Saved,46422.62,\r\n"
                                "Total Extras,28200.00,\r\n"
                                "P & I at End,959.28,\r\n";
        QVERIFY2(file.endsWith(tail), file.right(400).constData());
    }

    void fileChoice()
    {
        const QString path = m_out + "/chosen.txt";
        QString shown;
        QString afterCancel;
        exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            shown = child<QLabel>(dialog, "lblFilename")->text();
            // An empty answer cancels the chooser, and the label must keep the path chosen before.
            chooseFile(*m_setup, dialog, QString()); // cancelled
            afterCancel = child<QLabel>(dialog, "lblFilename")->text();
        });
        QCOMPARE(shown, path);
        QCOMPARE(afterCancel, path);
        // Both choosers, the answered one and the cancelled one, must have opened with this title.
        QCOMPARE(m_setup->ui.dialogTitles,
                 (QStringList {"Select Export Filename", "Select Export Filename"}));
    }

    // Settings that cannot be written are told once, with the file and the reason; the schedule is
    // exported all the same, and its completion is told as it is.
    void unwritableSettingsAreToldOnce()
    {
        // The ini file is placed in a folder that does not exist, so every settings write fails.
        // The file, delimiter and custom-delimiter keys all fail, but one message is expected.
        m_setup->program.IniPath = m_setup->dir.filePath("missing/quandrivolplus.ini");
        const QString path = m_out + "/schedule.txt";
        // The message carries the ini path followed by the system's reason text.
        m_setup->ui.expectMessage("An error occurred while writing to the ini file.\r\n\r\n"
                                      + m_setup->program.IniPath + ": No such file or directory.",
                                  "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        expectComplete(*m_setup);
        exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            clickExport(dialog);
        });
        // The export still completes in full despite the failed settings: 362 pieces means the
        // heading row and 360 payments.
        QCOMPARE(contents(path).split('\n').size(), 362); // the heading row and the 360 payments
    }

    // Whatever the answer, the dialog stays open and nothing is written.
    void noFileSelected_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("yes") << MsgAnswer::Yes;
        QTest::newRow("no") << MsgAnswer::No;
    }

    void noFileSelected()
    {
        QFETCH(MsgAnswer, answer);
        m_setup->ui.expectMessage("Please select a filename", "File Not Selected", MsgButtons::YesNo,
                                  MsgIcon::Question, answer);
        // clickExport is passed as the whole action, because no file is chosen before pressing
        // Export.
        const bool stayedOpen = exportDialog(*m_setup, clickExport);
        QVERIFY(stayedOpen);
        // The ini file is not even created, so no setting is saved before a file name is checked
        // for.
        QVERIFY(!QFile::exists(m_setup->program.IniPath));
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("yes: replaced") << "amort.csv" << MsgAnswer::Yes;
        QTest::newRow("no: kept, the dialog stays open") << "amort.csv" << MsgAnswer::No;
        // Names starting with a dot must still be detected as existing files.
        QTest::newRow("hidden, yes: replaced") << ".amort.csv" << MsgAnswer::Yes;
        QTest::newRow("hidden, no: kept") << ".amort.csv" << MsgAnswer::No;
    }

    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(MsgAnswer, answer);
        const QString path = m_out + '/' + name;
        writeFile(path, "older export\r\n");
        m_setup->ui.expectMessage(overwrite, "File Exists", MsgButtons::YesNo, MsgIcon::Question, answer);
        // The completion box is queued only when the older file is replaced.
        if (answer == MsgAnswer::Yes)
            expectComplete(*m_setup);
        const bool stayedOpen = exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            clickExport(dialog);
        });
        QCOMPARE(stayedOpen, answer == MsgAnswer::No);
        // Enter keeps the file.
        QVERIFY(m_setup->ui.shown.at(0).defaultButton == platform::MsgDefault::Second);
        if (answer == MsgAnswer::No) {
            QCOMPARE(contents(path), QByteArray("older export\r\n"));
            // Answering No saves no settings either, so the existence question comes before
            // anything is written.
            QCOMPARE(setting(*m_setup, "ExportAmortFile"), "<missing>");
        } else {
            // Answering Yes replaces the old text with the export, which starts with the comma
            // heading row.
            QVERIFY(contents(path).startsWith("Pmt #,"));
        }
    }

    // The settings are kept even so; an older file stays as it was.
    void cannotCreate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a folder that does not exist") << "missing/amort.csv" << false;
        QTest::newRow("a read-only file") << "readonly.csv" << true;
        QTest::newRow("a folder") << "folder" << true;
    }

    void cannotCreate()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        const QString path = m_out + '/' + name;
        if (name == "readonly.csv") {
            writeFile(path, "older export\r\n");
            // Removes every write permission, so opening the file for writing fails while it still
            // exists.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else if (name == "folder") {
            QDir().mkpath(path);
        }
        // A path that already exists, file or folder, first raises the overwrite question. It is
        // answered Yes so the creation attempt is reached.
        if (exists)
            m_setup->ui.expectMessage(overwrite, "File Exists", MsgButtons::YesNo, MsgIcon::Question,
                                      MsgAnswer::Yes);
        // The creation failure is reported with this text whether the folder is missing, the file
        // is read-only, or the path is a folder.
        m_setup->ui.expectMessage(notCreated, "File Open Error", MsgButtons::OK, MsgIcon::Exclamation);
        const bool stayedOpen = exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            clickExport(dialog);
        });
        QVERIFY(stayedOpen);
        // Unlike answering No, the chosen file is saved in the settings even though the file could
        // not be created.
        QCOMPARE(setting(*m_setup, "ExportAmortFile"), path);
        if (name == "readonly.csv")
            QCOMPARE(contents(path), QByteArray("older export\r\n"));
        else if (name == "folder")
            QVERIFY(QFileInfo(path).isDir());
        // Hidden entries are listed too. The folder must hold only what the test made itself:
        // nothing when the parent folder was missing, the one name otherwise, so no temporary file
        // is left.
        QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 exists ? QStringList {name} : QStringList());
    }

    // A delimiter the code page cannot hold is refused once, before anything is written: no settings, no
    // question about the older file, which stays whole; the dialog stays open on the delimiter.
    void unencodableDelimiterIsRefusedOnce_data()
    {
        QTest::addColumn<int>("option");
        QTest::newRow("custom") << 2;
        // The assertions are the same for both rows, so the refusal happens with Comma selected as
        // well as with Custom.
        QTest::newRow("comma: the delimiter is kept in the settings all the same") << 0;
    }
    void unencodableDelimiterIsRefusedOnce()
    {
        QFETCH(int, option);
        const QString path = m_out + "/amort.csv";
        writeFile(path, "older export\r\n");
        // The message names the offending character and its code point, then asks for another
        // delimiter.
        m_setup->ui.expectMessage(
            QStringLiteral(
                "The character \"\u2192\" (U+2192) cannot be stored in the program's files.\r\n\r\n"
                "Please choose another field delimiter."),
            "Invalid Delimiter", MsgButtons::OK, MsgIcon::Exclamation);
        QString focused;
        const bool stayedOpen = exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            chooseFile(*m_setup, dialog, path);
            child<QRadioButton>(dialog, QStringLiteral("optDL_%1").arg(option))->setChecked(true);
            // ";" alone would pass. The arrow after it is what the refusal is about.
            child<QLineEdit>(dialog, "txtDelim")->setText(QStringLiteral(";\u2192"));
            clickExport(dialog);
            // Focus is read inside the handler, while the dialog is still open after the refusal.
            focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(focused, "txtDelim");
        // The older file is untouched, no ini file exists, and no other entry appears in the
        // folder.
        QCOMPARE(contents(path), QByteArray("older export\r\n"));
        QVERIFY(!QFile::exists(m_setup->program.IniPath));
        QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList {"amort.csv"});
    }

    // A write that fails part-way (here the file-size limit) is reported with its reason; the older file
    // stays whole, no temporary file is left beside it, and the dialog closes.
    void writeFailingPartWayKeepsTheOlderFile()
    {
        const QString path = m_out + "/amort.csv";
        writeFile(path, "older export\r\n");
        m_setup->ui.expectMessage(overwrite, "File Exists", MsgButtons::YesNo, MsgIcon::Question,
                                  MsgAnswer::Yes);
        // errorReport builds the expected report text from the activity name and the error-code
        // line. It is shown with the title "Error" and no icon.
        m_setup->ui.expectMessage(m_setup->errorReport(QStringLiteral("exporting amortization data"),
                                                       QStringLiteral("ErrorCode =  75 (File too large)")),
                                  "Error", MsgButtons::OK, MsgIcon::None);
        // Starts true so the later check that the dialog closed depends on the export actually
        // having run.
        bool stayedOpen = true;
        {
            // The limit object's block bounds its lifetime to the export itself. The limit is
            // smaller than the export, so the write fails part-way.
            FileSizeLimit limit(4096); // the export is about 15,000 bytes
            // Platforms where the limit cannot be set skip the test instead of failing it.
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            stayedOpen = exportDialog(*m_setup, [&](frmExportAmort *dialog) {
                chooseFile(*m_setup, dialog, path);
                clickExport(dialog);
            });
        }
        QVERIFY(!stayedOpen);
        QCOMPARE(contents(path), QByteArray("older export\r\n"));
        QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList {"amort.csv"});
        // The file setting is saved even though the write then failed.
        QCOMPARE(setting(*m_setup, "ExportAmortFile"), path);
    }

    // Enter presses the focused button, not the dialog's default Export.
    void enterPressesTheFocusedButton()
    {
        const QString path = m_out + "/amort.csv";
        bool chooserAsked = false;
        const bool stayedOpen = exportDialog(*m_setup, [&](frmExportAmort *dialog) {
            // The dialog is made the active window so key clicks reach the focused widget.
            QApplication::setActiveWindow(dialog);
            m_setup->ui.answerFileDialog(path);
            child<QPushButton>(dialog, "cmdGetDir")->setFocus();
            // Return on the focused Select File opens the chooser, answered with path. Then the
            // label shows path and the dialog is still up, proving Export was not triggered.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            chooserAsked = child<QLabel>(dialog, "lblFilename")->text() == path && dialog->isVisible();
            child<QPushButton>(dialog, "cmdCancel")->setFocus();
            // Return on the focused Cancel closes the dialog without exporting.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(chooserAsked);
        QVERIFY(!stayedOpen);
        QVERIFY(QDir(m_out).isEmpty());
        // Choosing a file alone saves nothing: ExportAmortFile is only written on export.
        QCOMPARE(setting(*m_setup, "ExportAmortFile"), "<missing>");
    }

    void cancelCloses()
    {
        const bool stayedOpen = exportDialog(
            *m_setup, [](frmExportAmort *dialog) { child<QPushButton>(dialog, "cmdCancel")->click(); });
        QVERIFY(!stayedOpen);
        QVERIFY(QDir(m_out).isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, which the widgets and modal dialogs here need.
QTEST_MAIN(tst_AmortExport)
#include "tst_amortexport.moc"
