// "Export Data" and "Import Data" through the real dialogs: their checks and messages in order, the settings
// they keep, the files they write and read, and what the commands do around them.
#include "../calculator/FakeLoanFields.h"
#include "AmortSchedule.h"
#include "FeatureContext.h"
#include "FieldChooser.h"
#include "ImportLines.h"
#include "LoanBook.h"
#include "LoanImport.h"
#include "ScriptedUserServices.h"
#include "Settings.h"
#include "TestBook.h"
#include "TransferCommands.h"
#include "WhenModal.h"
#include "frmExport.h"
#include "frmImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

using namespace platform;

namespace {

// Looks up a child widget by object name and type. A missing child stops the whole test run with
// qFatal, instead of failing one check and then dereferencing null.
template<typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Clicks the named push button with a real left mouse click, so the button's own signal handling
// runs, as it would for a user.
void click(QWidget *parent, const char *button)
{
    QTest::mouseClick(child<QPushButton>(parent, button), Qt::LeftButton);
}

// Stands in for the record list the commands work on. It records the calls it gets: `reselected`
// gathers each entry passed to `selectEntry`, and `refreshed` counts the calls to `showRecords`.
class FakeSelection : public RecordSelection
{
public:
    // Selected record keys in list order. `exportSelectedCustom` shows that the export follows
    // this order: office before home.
    QStringList keys;
    QString entry;
    QStringList reselected;
    int refreshed = 0;
    QStringList selectedKeys() const override { return keys; }
    // The first selected key, or an empty string when `keys` is empty, because
    // `QStringList::value` returns a default for an index out of range.
    QString currentKey() const override { return keys.value(0); }
    QString currentEntry() const override { return entry; }
    void selectEntry(const QString &text) override { reselected << text; }
    void showRecords() override { ++refreshed; }
};

// Builds the full text of the program's standard error box, with the action in `context` and the
// code text in `code`. The leading space in each caller's `code` becomes part of the line
// "ErrorCode = ".
QString errorMessage(const QString &context, const QString &code)
{
    return QStringLiteral("An error occurred while ") + context + QStringLiteral(".\r\n\r\nErrorCode = ")
        + code
        + QStringLiteral(
               "\r\n\r\nIf you continue to get this error,\r\ncheck www.orlenquist.example for support "
               "on this product.\r\n\r\nIf a solution cannot be found online,\r\nthen e-mail tech "
               "support at support@orlenquist.example.");
}

// Returns the file's bytes, or the marker "<missing>" when the file cannot be opened. A comparison
// against an absent file then fails with readable output.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes `bytes` as the whole content of `path`. If the open fails, `QVERIFY` records the failure
// and returns from this helper only.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The overwrite question as the dialog shows it, with two spaces after the first sentence;
// `expectMessage` compares it exactly.
const QString Exists
    = QStringLiteral("The filename already exists.  Would you like to overwrite the current file?");

} // namespace

// Each test builds a fresh book with two records ("Home, sweet" at 250 and "Office" at 300 with a
// two-line note). It scripts the answers to message boxes and file dialogs, runs a menu command
// that shows a dialog, and then checks files, settings and the fakes.
class tst_TransferDialogs : public QObject
{
    Q_OBJECT
private:
    // Scripted user interface: it holds the expected messages with their answers and the
    // file-dialog answers in order. It records in `shown` and `dialogTitles` what was actually
    // shown.
    ScriptedUserServices m_ui;
    // Recreated in `init` and released in `cleanup`, so no test sees another test's records,
    // settings or files.
    std::unique_ptr<TestBook> m_t;
    FakeLoanFields m_fields;
    FakeTracking m_tracking;
    std::unique_ptr<EditorFields> m_editor;
    FakeSelection m_selection;
    LoanTerms m_terms;
    AmortRow m_row;
    // Bundles references to the members above. It must be reset before `m_t`, because it refers to
    // `m_t->program` and `*m_t->book`.
    std::unique_ptr<FeatureContext> m_context;

    QString ini(const char *key)
    {
        return ReadIni(m_t->program, "Main", key, "<none>", m_t->program.IniPath);
    }
    // Builds a path inside the book's data folder. The folder string is concatenated directly, so
    // it must already end with a separator.
    QString path(const char *name) const { return m_t->program.DataPath + QLatin1String(name); }

private slots:
    // Runs before every test function, and before every data row of the data-driven tests.
    void init()
    {
        m_ui.shown.clear();
        m_ui.dialogTitles.clear();
        // Clearing `shown` and `dialogTitles` first leaves only this test's messages and dialogs
        // to compare.
        m_t = std::make_unique<TestBook>(&m_ui);
        m_t->add({{"Name", "Home, sweet"}, {"Price", "250"}});
        m_t->add({{"Name", "Office"}, {"Price", "300"}, {"Note", "two\r\nlines"}});
        m_tracking = FakeTracking();
        m_editor = m_tracking.editor(m_fields);
        m_selection = FakeSelection();
        // The keys are the record names in lower case; `record("b")` and `record("a")` in the
        // import tests look records up the same way.
        m_selection.keys = {"office", "home, sweet"};
        m_selection.entry = QStringLiteral("Office");
        // The last field is left null.
        m_context = std::make_unique<FeatureContext>(
            FeatureContext {m_t->program, *m_t->book, *m_editor, m_selection, m_terms, m_row, nullptr});
    }
    // Runs after every test, after the dialogs have closed.
    void cleanup()
    {
        QString why;
        // Fails the test if any scripted message or file answer was left unused, so a check the
        // dialog skipped is caught.
        QVERIFY2(m_ui.allConsumed(&why), qPrintable(why));
        // Every dialog must be gone once its command returns; a widget left open would also leak
        // into the next test.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        m_context.reset();
        m_t.reset();
    }

    // The checks in their order; "File Exists" answered No leaves the file and the settings as they were.
    // After the dialog the editor is cleared and the entry that was current is selected again.
    void checksAndFileExistsNo()
    {
        // A file that already exists, so the "File Exists" question is reached.
        const QString target = path("out.csv");
        writeAll(target, "old contents");
        // The lambda acts on the export dialog that `mnuExport_Click` below shows modally. Every
        // expectation inside it must be set before the click that raises the message.
        whenModal<frmExport>([&](frmExport *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Data"));
            // Tracking is off while the dialog is open and back on afterwards (checked after the
            // command).
            QVERIFY(!m_tracking.track);
            QCOMPARE(child<QRadioButton>(dialog, "optRecords1")->text(),
                     QStringLiteral("Export 2 Selected Records"));
            QVERIFY(child<QRadioButton>(dialog, "optRecords0")->isChecked());
            QVERIFY(child<QRadioButton>(dialog, "optDL0")->isChecked());
            QVERIFY(!child<QLabel>(dialog, "lblNum")->isVisible());
            // Export offers 20 fields; the import chooser offers 21, with
            // `LoanImport::IgnoreField` first.
            QCOMPARE(dialog->chooser()->available().size(), 20);
            QVERIFY(dialog->chooser()->findChild<QPushButton *>("cmdAdd3"));

            // Answering Yes to this question still leaves the dialog open without exporting. The
            // next steps go on in the same dialog.
            m_ui.expectMessage("Please select a filename", "File Not Selected", MsgButtons::YesNo,
                               MsgIcon::Question, MsgAnswer::Yes);
            click(dialog, "cmdExport");
            // The file-dialog answer must be queued before clicking `cmdGetDir`, which opens the
            // dialog and takes the answer.
            m_ui.answerFileDialog(target);
            click(dialog, "cmdGetDir");
            QCOMPARE(child<QLabel>(dialog, "lblFilename")->text(), target);
            // A filename is now set, so the next check reached is the field list, which is still
            // empty.
            m_ui.expectMessage("Please select a field to export", "Field Not Selected", MsgButtons::YesNo,
                               MsgIcon::Question, MsgAnswer::Yes);
            click(dialog, "cmdExport");
            // Adds a field through the chooser's own button, so the next export attempt reaches
            // the overwrite check.
            click(dialog->chooser(), "cmdAdd2");
            m_ui.expectMessage(Exists, "File Exists", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No);
            click(dialog, "cmdExport");
            // The overwrite question defaults to its second button, No, so pressing Enter does not
            // overwrite.
            QVERIFY(m_ui.shown.last().defaultButton == MsgDefault::Second);
            QVERIFY(dialog->isVisible());
            click(dialog, "cmdCancel");
        });
        // Blocks until the dialog closes; the lambda above runs inside this call.
        mnuExport_Click(*m_context);
        // Only one file dialog was opened: the one from `cmdGetDir`.
        QCOMPARE(m_ui.dialogTitles, QStringList {"Select Export Filename"});
        QCOMPARE(readAll(target), QByteArray("old contents"));
        QCOMPARE(ini("ExportFile"), QStringLiteral("<none>"));
        QCOMPARE(ini("ExportFields"), QStringLiteral("<none>"));
        // After the dialog the editor gets a single "Clear", even though nothing was exported.
        QCOMPARE(m_tracking.modes, QStringList {"Clear"});
        QVERIFY(m_tracking.track);
        // The entry that was current, "Office", is selected again.
        QCOMPARE(m_selection.reselected, QStringList {"Office"});
    }

    // The stored choices come back; the selected records in list order with the custom delimiter, over an
    // existing file; every key written.
    void exportSelectedCustom()
    {
        // An existing target plus stored settings: range 1 (selected records) and delimiter choice
        // 2, which takes its character from `ExportDelimCustom`.
        const QString target = path("out.txt");
        writeAll(target, "old");
        WriteIni(m_t->program, "Main", "ExportFile", target, m_t->program.IniPath);
        // Fields are stored as names each followed by "~~". The third is "Sales Price", which
        // reads the records' "Price" value.
        WriteIni(m_t->program, "Main", "ExportFields", "Name~~Note~~Sales Price~~", m_t->program.IniPath);
        WriteIni(m_t->program, "Main", "ExportRange", "1", m_t->program.IniPath);
        WriteIni(m_t->program, "Main", "ExportDelim", "2", m_t->program.IniPath);
        WriteIni(m_t->program, "Main", "ExportDelimCustom", "e", m_t->program.IniPath);
        // Filled when the dialog finishes, while its count label still exists.
        QString counter;
        whenModal<frmExport>([&](frmExport *dialog) {
            // The stored field list comes back as the chosen fields, in the same order.
            QCOMPARE(dialog->chooser()->chosen(), QStringList({"Name", "Note", "Sales Price"}));
            QVERIFY(child<QRadioButton>(dialog, "optRecords1")->isChecked());
            QVERIFY(child<QRadioButton>(dialog, "optDL2")->isChecked());
            // Yes to overwrite, then the completion box. Both are queued before the single click.
            m_ui.expectMessage(Exists, "File Exists", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
            m_ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
            QLabel *count = child<QLabel>(dialog, "lblNum");
            // The label is read at the `finished` signal. A hidden label is told apart from an
            // empty one by the "<hidden>" marker.
            connect(dialog, &QDialog::finished, [&counter, count] {
                counter = count->isHidden() ? QStringLiteral("<hidden>") : count->text();
            });
            click(dialog, "cmdExport");
        });
        mnuExport_Click(*m_context);
        // The count shown is the number of records written: the two selected ones.
        QCOMPARE(counter, QStringLiteral("2"));
        // Worked through with delimiter 'e'. The header names are unquoted and each is followed by
        // "e". Office becomes "Office" quoted, then the note "two\r\nlines" with its line break
        // removed and quoted, then 300 unquoted, each followed by "e", then CR LF. Home has no
        // note, so that value is empty and gives "ee".
        QCOMPARE(readAll(target),
                 QByteArray("NameeNoteeSales Pricee\r\n\"Office\"e\"twolines\"e300e\r\n"
                            "\"Home, sweet\"ee250e\r\n"));
        QCOMPARE(ini("ExportFile"), target);
        QCOMPARE(ini("ExportFields"), QStringLiteral("Name~~Note~~Sales Price~~"));
        QCOMPARE(ini("ExportRange"), QStringLiteral("1"));
        QCOMPARE(ini("ExportDelim"), QStringLiteral("2"));
        QCOMPARE(ini("ExportDelimCustom"), QStringLiteral("e"));
    }

    // A file that cannot be created: the message, the dialog stays open, the settings already hold the
    // choice.
    void fileOpenError()
    {
        // The folder "no folder" does not exist, so the file cannot be created.
        const QString target = path("no folder/out.csv");
        whenModal<frmExport>([&](frmExport *dialog) {
            // The field check is satisfied directly through the chooser, without its buttons.
            dialog->chooser()->setChosen({"Name"});
            m_ui.answerFileDialog(target);
            click(dialog, "cmdGetDir");
            child<QRadioButton>(dialog, "optDL1")->click();
            m_ui.expectMessage("The filename could not be created.  Please make sure the filename is valid.",
                               "File Open Error", MsgButtons::OK, MsgIcon::Exclamation);
            click(dialog, "cmdExport");
            QVERIFY(dialog->isVisible());
            click(dialog, "cmdCancel");
        });
        mnuExport_Click(*m_context);
        // The settings already hold the failed filename and delimiter, even though nothing was
        // written.
        QCOMPARE(ini("ExportFile"), target);
        QCOMPARE(ini("ExportDelim"), QStringLiteral("1"));
        // No partial file is left behind.
        QVERIFY(!QFile::exists(target));
    }

    // A failure part-way (a selected record that is gone) is reported and leaves the old file whole.
    void failureKeepsOldFile()
    {
        const QString target = path("out.csv");
        writeAll(target, "old contents");
        // A third selected key with no record behind it. The export fails when it reaches this
        // key, after writing the two real records.
        m_selection.keys << "gone";
        whenModal<frmExport>([&](frmExport *dialog) {
            dialog->chooser()->setChosen({"Name"});
            child<QRadioButton>(dialog, "optRecords1")->click();
            m_ui.answerFileDialog(target);
            click(dialog, "cmdGetDir");
            m_ui.expectMessage(Exists, "File Exists", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
            // The failure goes through the standard error box with code " 3021" and the missing
            // key in the text.
            m_ui.expectMessage(
                errorMessage("exporting data", " 3021 (No current record: no record has the key \"gone\")"),
                "Error", MsgButtons::OK, MsgIcon::None);
            click(dialog, "cmdExport");
        });
        mnuExport_Click(*m_context);
        // The failed export leaves the earlier contents as they were, not a half-written file.
        QCOMPARE(readAll(target), QByteArray("old contents"));
    }

    // The import dialog's checks in order, with its defaults: "IGNORE this field" first, comma selected.
    void importChecks()
    {
        // A stored header setting of 1 makes `chkHeader` start checked.
        WriteIni(m_t->program, "Main", "ImportHeaderRow", "1", m_t->program.IniPath);
        const QString source = path("in.csv");
        writeAll(source, "Price,Name\r\nb,c\r\n");
        whenModal<frmImport>([&](frmImport *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Import Data"));
            // The first entry lets a column of the file be skipped.
            QCOMPARE(dialog->chooser()->available().first(), LoanImport::IgnoreField);
            // One more than export's 20: the ignore entry plus the same fields.
            QCOMPARE(dialog->chooser()->available().size(), 21);
            QVERIFY(child<QRadioButton>(dialog, "optDL0")->isChecked());
            QVERIFY(child<QCheckBox>(dialog, "chkHeader")->isChecked());
            m_ui.expectMessage("A valid file has not been selected", "Bad File Selection", MsgButtons::OK,
                               MsgIcon::Exclamation);
            click(dialog, "cmdImport");
            // A file that does not exist is refused as soon as it is picked, and the file label
            // stays empty.
            m_ui.answerFileDialog(path("missing.csv"));
            m_ui.expectMessage("A valid file has not been selected", "Bad File Selection", MsgButtons::OK,
                               MsgIcon::Exclamation);
            click(dialog, "cmdFileName");
            // The refused file is not shown.
            QCOMPARE(child<QLabel>(dialog, "lblFile")->text(), QString());
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            // The sample is the file's first line, here its header row.
            QCOMPARE(child<QLabel>(dialog, "lblSample")->text(), QStringLiteral("Price,Name"));
            m_ui.expectMessage("A list of fields has not been selected", "No Fields Selected", MsgButtons::OK,
                               MsgIcon::Exclamation);
            click(dialog, "cmdImport");
            // Lower-case "name" does not satisfy the requirement for the Name field, so the
            // Required Field check is reached.
            dialog->chooser()->setChosen({"Sales Price", "name"});
            m_ui.expectMessage(
                "The Name field must be one of the fields imported.  Please check the fields to be "
                "imported and try again.",
                "Required Field", MsgButtons::OK, MsgIcon::Exclamation);
            click(dialog, "cmdImport");
            QVERIFY(child<QPushButton>(dialog, "cmdImport")->isVisible());
            click(dialog, "cmdCancel");
        });
        mnuImport_Click(*m_context);
        // Two file dialogs, one per `cmdFileName` click, both with this title.
        QCOMPARE(m_ui.dialogTitles, QStringList({"File to Import", "File to Import"}));
        // Cancelling leaves the import file unsaved in the settings.
        QCOMPARE(ini("ImportFile"), QStringLiteral("<none>"));
        QCOMPARE(m_t->loans().recordCount(), 2);
        // The list is refreshed once when the dialog closes, even though nothing was imported.
        QCOMPARE(m_selection.refreshed, 1);
    }

    // An import with failing lines (a line break in a field other than the note, a character the code page
    // cannot hold, no name): the first is reported as it happens, the others are logged, and the closing
    // message counts what was imported and what was not; the counter shows " 6"; the settings hold the
    // choices.
    void importWithFailures()
    {
        const QString source = path("in.txt");
        writeAll(source, "a\t\"x\n1\"\r\nb\t2\r\nc\t\"y\n3\"\r\n\r\nd\xce\xa9\tz\n\t\t\ne\t5\n");
        WriteIni(m_t->program, "Main", "ImportFile", source, m_t->program.IniPath);
        WriteIni(m_t->program, "Main", "ImportFields", "Name~~Sales Price~~", m_t->program.IniPath);
        QString counter;
        whenModal<frmImport>([&](frmImport *dialog) {
            QCOMPARE(child<QLabel>(dialog, "lblFile")->text(), source);
            // With a stored file and no new pick, the sample label keeps its placeholder.
            QCOMPARE(child<QLabel>(dialog, "lblSample")->text(), QStringLiteral("No file selected"));
            // Delimiter choice 1 matches the tabs in this file; in `fileOpenError` the same choice
            // is stored as "1".
            child<QRadioButton>(dialog, "optDL1")->click();
            m_ui.expectMessage(
                errorMessage("adding during import",
                             " 3421 (Line 1 was not imported: The Sales Price cannot be saved because it "
                             "contains a line break.)"),
                "Error", MsgButtons::OK, MsgIcon::None);
            // The closing box uses the warning icon when lines failed. Here 2 records were
            // imported (b and e) and 4 lines were refused: 1, 4, 7 and 8.
            m_ui.expectMessage(
                QStringLiteral("Import Complete\r\n\r\n2 records were imported.\r\n\r\n4 lines of the file "
                               "could not be imported.  Each of them is listed in the error log "
                               "%1errorlog.txt.")
                    .arg(m_t->program.DataPath),
                "Import", MsgButtons::OK, MsgIcon::Exclamation);
            QLabel *count = child<QLabel>(dialog, "lblNum");
            connect(dialog, &QDialog::finished, [&counter, count] { counter = count->text(); });
            click(dialog, "cmdImport");
        });
        mnuImport_Click(*m_context);
        // The expected " 6", with its leading space, equals the 2 imported plus the 4 refused
        // lines.
        QCOMPARE(counter, QStringLiteral(" 6"));
        // 2 records were there before, plus b and e.
        QCOMPARE(m_t->loans().recordCount(), 4);
        QCOMPARE(m_t->record("b").value("Price"), QStringLiteral("2"));
        QCOMPARE(m_t->record("e").value("Price"), QStringLiteral("5"));
        const QByteArray log = readAll(path("errorlog.txt"));
        QCOMPARE(log.count("An error occurred while adding during import."), 4);
        QVERIFY(log.contains("Line 4 was not imported: The Sales Price"));
        QVERIFY(log.contains("Line 7 was not imported: The Name"));
        QVERIFY(log.contains("Line 8 was not imported: The Name cannot be blank."));
        QCOMPARE(ini("ImportFields"), QStringLiteral("Name~~Sales Price~~"));
        // The header checkbox was left unchecked, and that is saved as "0".
        QCOMPARE(ini("ImportHeaderRow"), QStringLiteral("0"));
        QCOMPARE(m_selection.refreshed, 1);
    }

    // The imported records are in the data file before the closing message (a kill while it is open loses
    // nothing); an import of nothing says so.
    void importWritesTheFilesFirst_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("names");
        // A header plus 15 records, with LF line ends only. With the header box checked, the
        // header line is not imported.
        QByteArray fifteen = "Name,Sales Price\n";
        QStringList names;
        for (int i = 1; i <= 15; ++i) {
            fifteen += "Imported " + QByteArray::number(i) + "," + QByteArray::number(i * 10) + "\n";
            names << QStringLiteral("Imported %1").arg(i);
        }
        QTest::newRow("fifteen, LF") << fifteen << "Import Complete\r\n\r\n15 records were imported."
                                     << names;
        // With only the header row nothing is imported, and the closing box says so.
        QTest::newRow("header only") << QByteArray("Name,Sales Price\n")
                                     << "Import Complete\r\n\r\nNo records were imported." << QStringList();
    }
    void importWritesTheFilesFirst()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QStringList, names);
        const QString source = path("in.csv");
        writeAll(source, bytes);
        QByteArray onDisk;
        // At the moment the closing box appears, this hook copies the loan file from disk. It
        // shows what a kill at that moment would keep.
        m_ui.onShow = [&](const ScriptedUserServices::Message &shown) {
            if (shown.text.startsWith(QLatin1String("Import Complete")))
                onDisk = readAll(m_t->book->loanFile());
        };
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            child<QCheckBox>(dialog, "chkHeader")->setChecked(true);
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            m_ui.expectMessage(message, "Import", MsgButtons::OK, MsgIcon::Information);
            click(dialog, "cmdImport");
        });
        mnuImport_Click(*m_context);
        // The hook is cleared before it would capture `onDisk` from a later message.
        m_ui.onShow = nullptr;
        for (int i = 0; i < names.size(); ++i) {
            // Each record is expected in the loan file as quoted name and price; for i = 0 this
            // gives "Imported 1","10".
            const QByteArray record
                = '"' + names.at(i).toLatin1() + "\",\"" + QByteArray::number((i + 1) * 10) + '"';
            QVERIFY2(onDisk.contains(record), record.constData());
        }
        // The two starting records plus every imported one.
        QCOMPARE(m_t->loans().recordCount(), 2 + names.size());
    }

    // A data file that cannot be written: said so, with the reason, and no "Import Complete"; the records
    // stay in the list.
    void importCannotWriteTheFiles()
    {
        const QString source = path("in.csv");
        writeAll(source, "a,1\nb,2\n");
        // A folder where the loan file goes: no one, root included, can write the file there.
        QVERIFY(QFile::remove(m_t->book->loanFile()));
        QVERIFY(QDir().mkdir(m_t->book->loanFile()));
        QString reason;
        // The `SaveDBs` failure is run once here to get the exact reason text the import's message
        // will include.
        QVERIFY(!m_t->book->SaveDBs(&reason));
        QVERIFY(!reason.isEmpty());
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            // The reason is quoted inside the message, and no "Import Complete" is shown. Both
            // lines are imported, because the header box is not checked.
            m_ui.expectMessage(QStringLiteral("The data files could not be saved.\r\n\r\n") + reason
                                   + QStringLiteral("\r\n\r\n2 records were imported.  The records are in "
                                                    "the list but not in the data files.  Use Save All to "
                                                    "try again."),
                               "Import", MsgButtons::OK, MsgIcon::Exclamation);
            click(dialog, "cmdImport");
        });
        mnuImport_Click(*m_context);
        // 2 + 2: the records stay in memory even though saving failed.
        QCOMPARE(m_t->loans().recordCount(), 4);
        QCOMPARE(m_selection.refreshed, 1);
    }

    // Cancel while the import runs stops it: the records already added stay, and are on disk; the message
    // says how many.
    void importCancelled()
    {
        const QString source = path("in.csv");
        // Three records, so a cancel after the first leaves two unread.
        writeAll(source, "a,1\nb,2\nc,3\n");
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            // Pressed as soon as the import lets window events run, after its first record.
            QTimer::singleShot(0, dialog, [dialog] { click(dialog, "cmdCancel"); });
            // Only a was added before the queued cancel click ran.
            m_ui.expectMessage("Import Cancelled\r\n\r\n1 record was imported.  The rest of the file was not "
                               "imported.",
                               "Import", MsgButtons::OK, MsgIcon::Information);
            click(dialog, "cmdImport");
        });
        mnuImport_Click(*m_context);
        // 2 + 1: a was added; b and c were not.
        QCOMPARE(m_t->loans().recordCount(), 3);
        QVERIFY(!m_t->record("a").isEmpty());
        // An empty record means no such key.
        QVERIFY(m_t->record("b").isEmpty());
        QVERIFY(readAll(m_t->book->loanFile()).contains("\"a\",\"1\""));
    }

    // A file that is not text is refused before anything is imported; the dialog stays open for another.
    void importRefusesWhatIsNoText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A short binary header with embedded zero bytes; the explicit length 18 keeps the bytes
        // after the first zero.
        QTest::newRow("spreadsheet (.ods)") << QByteArray("PK\x03\x04\x14\x00\x00\x08\x00\x00mimetype", 18);
        // 300 KB of pseudo-random bytes from a fixed seed, so every run sees the same file.
        QByteArray random(300 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(22);
        // Fills the buffer as 32-bit words; 300 × 1024 is divisible by 4, so every byte is
        // written.
        generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QTest::newRow("random bytes") << random;
    }
    void importRefusesWhatIsNoText()
    {
        QFETCH(QByteArray, bytes);
        const QString source = path("sheet.ods");
        writeAll(source, bytes);
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            // The reason text comes from `notTextReason` on the same bytes, so the expected text
            // follows whatever that function reports.
            m_ui.expectMessage(QStringLiteral("A valid file has not been selected\r\n\r\n") + source
                                   + QStringLiteral(" is not a text file: ") + notTextReason(bytes)
                                   + QStringLiteral(".  Nothing was imported."),
                               "Bad File Selection", MsgButtons::OK, MsgIcon::Exclamation);
            // While the import runs its two buttons are hidden; the window keeps its layout meanwhile.
            const QRect cancelBefore = child<QPushButton>(dialog, "cmdCancel")->geometry();
            const QRect chooserBefore = dialog->chooser()->geometry();
            bool layoutKept = false;
            // Runs while the refusal box is shown, that is, in the middle of the import, with its
            // buttons hidden.
            m_ui.onShow = [&](const ScriptedUserServices::Message &) {
                // Flushes pending layout requests, so that a layout change from hiding the buttons
                // shows up in the geometry before it is compared.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                layoutKept = !child<QPushButton>(dialog, "cmdImport")->isVisible()
                    && child<QPushButton>(dialog, "cmdCancel")->geometry() == cancelBefore
                    && dialog->chooser()->geometry() == chooserBefore;
            };
            // Blocks through the scripted refusal box; the hook above runs inside this call.
            click(dialog, "cmdImport");
            m_ui.onShow = nullptr;
            // The geometries were equal and `cmdImport` was hidden at the moment the box was
            // shown.
            QVERIFY(layoutKept);
            QVERIFY(dialog->isVisible());
            // After the refusal, both buttons are back for another try.
            QVERIFY(child<QPushButton>(dialog, "cmdImport")->isVisible());
            QVERIFY(child<QPushButton>(dialog, "cmdFileName")->isVisible());
            click(dialog, "cmdCancel");
        });
        mnuImport_Click(*m_context);
        QCOMPARE(m_t->loans().recordCount(), 2);
    }

    // A pipe (which would stop the window for good) is no file to import; a file far longer than the record
    // limit can fill is refused unread. Each is said with the file and the reason, and nothing is imported.
    void importRefusesWhatCannotBeRead()
    {
        const QString pipe = path("pipe.csv");
        // Creates a named pipe that only its owner can read and write; 0 means it was created.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString huge = path("huge.csv");
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("Name\r\nHouse\r\n") > 0);
            // One byte past the largest size the program reads.
            QVERIFY(file.resize(LoanBook::LargestFile() + 1)); // sparse: takes no room on the disk
        }
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name"});
            m_ui.answerFileDialog(pipe);
            // A pipe is refused when it is picked, before any read of a sample is tried.
            m_ui.expectMessage(QStringLiteral("A valid file has not been selected\r\n\r\n") + pipe
                                   + QStringLiteral(" is not a regular file (a folder, a pipe or a device)."),
                               "Bad File Selection", MsgButtons::OK, MsgIcon::Exclamation);
            click(dialog, "cmdFileName");
            // The refused pipe is not kept as the chosen file.
            QCOMPARE(child<QLabel>(dialog, "lblFile")->text(), QString());
            m_ui.answerFileDialog(huge);
            click(dialog, "cmdFileName");
            // The size limit is not applied when the file is picked: the sample is still read from
            // the start of the file.
            QCOMPARE(child<QLabel>(dialog, "lblSample")->text(), QStringLiteral("Name"));
            // The refusal comes at import time and shows the file's actual size and the limit.
            m_ui.expectMessage(
                QStringLiteral("A valid file has not been selected\r\n\r\n") + huge
                    + QStringLiteral(" is %1 bytes long, more than the largest file the program reads (%2 "
                                     "bytes).  Nothing was imported.")
                          .arg(LoanBook::LargestFile() + 1)
                          .arg(LoanBook::LargestFile()),
                "Bad File Selection", MsgButtons::OK, MsgIcon::Exclamation);
            click(dialog, "cmdImport");
            QVERIFY(dialog->isVisible());
            click(dialog, "cmdCancel");
        });
        mnuImport_Click(*m_context);
        QCOMPARE(m_t->loans().recordCount(), 2);
    }

    // The sample is the first line only, from the first few KB of the file, and the window stays within
    // the screen whatever the file.
    void sampleLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sample");
        QByteArray lines = "Name,Sales Price\n";
        // Repeats until the buffer reaches 1.5 MB, far past any sample read; the expected sample
        // is still the header line.
        while (lines.size() < 1500 * 1024)
            lines += "Some loan scenario,250000.00\n";
        QTest::newRow("1.5 MB of LF lines") << lines << "Name,Sales Price";
        const QByteArray oneLine(1500 * 1024, 'x');
        // With no line end within the sample read, the sample is exactly `SampleBytes` characters
        // of the line.
        QTest::newRow("1.5 MB in one line") << oneLine << QString(SampleBytes, QLatin1Char('x'));
        // The mark at the start and the CR before the LF are both absent from the expected sample,
        // and the UTF-8 is decoded.
        QTest::newRow("UTF-8 with its mark, CR LF") << QByteArray("\xef\xbb\xbf"
                                                                  "Caf\xc3\xa9,1\r\nx\r\n")
                                                    << QString::fromUtf8("Caf\xc3\xa9,1");
    }
    void sampleLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sample);
        const QString source = path("in.csv");
        writeAll(source, bytes);
        whenModal<frmImport>([&](frmImport *dialog) {
            // The size before a file is chosen; a long sample must not change it.
            const QSize before = dialog->size();
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            // The whole line in the tool tip; shown as far as the label reaches, cut with an ellipsis.
            auto *label = child<QLabel>(dialog, "lblSample");
            QCOMPARE(label->toolTip(), sample);
            // The room inside the label's margins decides which branch is expected.
            const int room = label->contentsRect().width();
            if (label->fontMetrics().horizontalAdvance(sample) <= room) {
                QCOMPARE(label->text(), sample);
            } else {
                // When cut, the text ends with U+2026, the ellipsis.
                QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
                QVERIFY(sample.startsWith(label->text().chopped(1)));
                QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= room);
            }
            // Forces the pending layout now, so the size checks see its effect.
            dialog->layout()->activate();
            QCOMPARE(dialog->width(), before.width());
            const QRect screen = dialog->screen()->availableGeometry();
            QVERIFY2(dialog->height() <= screen.height() && dialog->width() <= screen.width(),
                     qPrintable(QStringLiteral("%1 x %2").arg(dialog->width()).arg(dialog->height())));
            // Even the dialog's preferred height fits the screen, so a later layout pass does not
            // push it past the screen either.
            QVERIFY(dialog->minimumSizeHint().height() <= screen.height());
            QCOMPARE(dialog->height(), before.height());
            click(dialog, "cmdCancel");
        });
        mnuImport_Click(*m_context);
    }

    // Export keeps what the handheld side reads: the code page and CR LF, a note's line breaks removed.
    void exportKeepsCodePageAndCrLf()
    {
        // A name with characters outside ASCII, and a note with a CR LF inside it.
        m_t->add({{"Name", QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac")}, {"Note", "a\r\nb"}});
        // The key is the name in lower case, as for the other records.
        m_selection.keys = {QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")};
        const QString target = path("out.csv");
        whenModal<frmExport>([&](frmExport *dialog) {
            dialog->chooser()->setChosen({"Name", "Note"});
            child<QRadioButton>(dialog, "optRecords1")->click();
            m_ui.answerFileDialog(target);
            click(dialog, "cmdGetDir");
            m_ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
            click(dialog, "cmdExport");
        });
        mnuExport_Click(*m_context);
        // Comma delimiter, a comma after each value and CR LF at each line end. The name is
        // converted to the single-byte code page, and the note "a\r\nb" becomes "ab".
        QCOMPARE(readAll(target), QByteArray("Name,Note,\r\nCaf\xe9 \x80,ab,\r\n"));
    }

    // The record limit stops the import with its message and the lines left, and no "Import Complete".
    void importAtRecordLimit()
    {
        // Adds MaxRecords − 3 records (i from 2 to MaxRecords − 2). With the two from `init` that
        // is MaxRecords − 1, which leaves room for exactly one import.
        for (int i = 2; i < LoanBook::MaxRecords - 1; ++i)
            m_t->add({{"Name", QStringLiteral("r%1").arg(i)}});
        const QString source = path("in.csv");
        writeAll(source, "a\r\nb\r\nc\r\nd\r\n");
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name"});
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            // a fills the last slot; b, c and d are the 3 lines left. The message shows the limit
            // box's own text, not "Import Complete".
            m_ui.expectMessage(
                "You may not have more than 16000 records.  This is a synchronization limit.\r\n\r\n"
                "The import stopped there: 3 line(s) of the file were not imported.\r\n"
                "1 record was imported.",
                "Database Limit", MsgButtons::OK, MsgIcon::None);
            click(dialog, "cmdImport");
        });
        mnuImport_Click(*m_context);
        // The book ends exactly at the limit.
        QCOMPARE(m_t->loans().recordCount(), LoanBook::MaxRecords);
        QVERIFY(!m_t->record("a").isEmpty());
    }

    // A double quote never closed ends the import there: the message says which lines were imported and
    // which not; the records before it stay, on disk too.
    void importUnclosedQuote()
    {
        const QString source = path("in.csv");
        writeAll(source, "a,1\r\n\"b,2\r\nc,3\r\n");
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            m_ui.answerFileDialog(source);
            click(dialog, "cmdFileName");
            m_ui.expectMessage(
                "Line 2: the double quote that opens value 1 is never closed by a double quote followed by "
                "the delimiter or a line end.\r\n\r\nThe import stopped there: the lines before line 2 were "
                "imported, line 2 and the lines after it were not.\r\n1 record was imported.",
                "Import", MsgButtons::OK, MsgIcon::Exclamation);
            click(dialog, "cmdImport");
        });
        mnuImport_Click(*m_context);
        QCOMPARE(m_t->loans().recordCount(), 3);
        QVERIFY(!m_t->record("a").isEmpty());
        // c comes after the unclosed quote and is not imported.
        QVERIFY(m_t->record("c").isEmpty());
        QVERIFY(readAll(m_t->book->loanFile()).contains("\"a\",\"1\""));
    }
};

// Creates the QApplication that the real dialogs need and runs every private slot as a test.
QTEST_MAIN(tst_TransferDialogs)
#include "tst_transferdialogs.moc"
