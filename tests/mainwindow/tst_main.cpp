/*
 * Drives the loan main window end to end through MainFixture. Each test writes loan lines into the
 * data file, starts the window, and works its controls by object name. It then checks the
 * controls, the message boxes queued beforehand with f->ui.expectMessage, and the lines written
 * back to the file on close. init builds a fresh fixture for every test, and cleanup finishes it
 * and asserts that no top-level widget is left, so no files or windows carry over between tests.
 * The _data functions feed rows of statuses, names or counts into the test of the same name
 * through QFETCH.
 */
#include "MainFixture.h"

#include "DataSource1.h"
#include "Recordset.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace platform;

namespace {

// Exact text of the question shown when closing with unsaved edits; closingWithUnsavedChanges
// queues it twice, so both the Yes and the No answer are matched against the same message.
const QString kKeepChanges = QStringLiteral(
    "You have made changes that have not been saved.\r\n\r\nDo you want to go back and save changes?");

// What the start-up says of a data file without a header, which it keeps beside itself.
QString unreadableNotice(const QString &file, const QString &copySuffix = QStringLiteral(".unreadable"))
{
    // The path appears twice, the second time followed by copySuffix, so for a path P the kept
    // copy is named P.unreadable by default; the record count in the text is fixed at 0, so this
    // only matches files from which nothing was read.
    return QStringLiteral("The data file ") + file
        + QStringLiteral(" is damaged: it has no header line.\r\n\r\nThe file was kept as ") + file
        + copySuffix
        + QStringLiteral(
               " before anything rewrites it. The records that could be read from it (0) are loaded; "
               "the lines that are not records are not written back.");
}

// Field values in the form the fixture writes into a loan line: units are stored in parentheses
// and Tax carries its "%" in front, which recordIsShownInTheEditor expects to see split into
// "1.25" and "%"; Note holds a CRLF to check that multi-line text survives the round trip.
QMap<QString, QString> houseFields()
{
    return {{"Price", "200000.00"}, {"Down", "20.00"},         {"DownType", "(%)"},        {"APR", "6.5"},
            {"Length", "30.00"},    {"LengthType", "(years)"}, {"PmtType", "(monthly)"},   {"USCAN", "US"},
            {"Tax", "%1.25"},       {"Date", "03/15/2011"},    {"Note", "first\r\nsecond"}};
}

} // namespace

// Each slot runs against its own MainFixture; tests that call Form_Load themselves replace f->main
// instead of calling f->start().
class tst_Main : public QObject
{
    Q_OBJECT
private:
    // Owned fixture, created in init and released in cleanup, so each test sees fresh data files
    // and a fresh window.
    std::unique_ptr<MainFixture> f;

    // Looked up on each call because the fixture, and so the list widget, is rebuilt for every
    // test.
    QListWidget *list() const { return f->control<QListWidget>("lstAll"); }
    // Uses isHidden rather than isVisible, so the result reflects whether the Save button itself
    // was hidden, independent of whether the window is on screen.
    bool saveVisible() const { return !f->control("cmdNewSave")->isHidden(); }
private slots:
    // Runs before every test slot; start() is left to each test so it can write its data files
    // first.
    void init() { f = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // The window is finished before the fixture is released; the check below then fails if any
        // dialog or window created by the test outlived it.
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // An empty file opens on a blank record with New's units, in the browse state: every button a person
    // needs is there, and typing a name starts adding the record.
    void emptyFileStartsANewRecord()
    {
        QVERIFY(f->start());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(f->main->EditMode(), QString());
        QCOMPARE(f->main->statusPanelText(2), QString());
        QVERIFY(!saveVisible());
        // With no record at all, New, Duplicate and the list must still accept input.
        for (const char *enabled : {"cmdNew", "cmdDupe", "lstAll"})
            QVERIFY2(f->control(enabled)->isEnabled(), enabled);
        QVERIFY(f->main->findChild<QMenu *>("mnuEdit")->isEnabled());
        QCOMPARE(f->control<QComboBox>("cboAPR")->currentText(), QStringLiteral("US"));
        QCOMPARE(f->control<QComboBox>("cboLength")->currentText(), QStringLiteral("years"));
        QCOMPARE(f->control<QComboBox>("cboPmt")->currentText(), QStringLiteral("monthly"));
        // A record that was never saved has an all-zero id and status 0x0008, the same status the
        // "added" rows below start from.
        QCOMPARE(f->control<QLineEdit>("txtID")->text(), QStringLiteral("0x00000000"));
        QCOMPARE(f->control<QLineEdit>("txtStatus")->text(), QStringLiteral("0x0008"));
        // Typing a name is what switches EditMode from empty to "Add" and shows the Save button.
        f->type("txtName", "First loan");
        QVERIFY(saveVisible());
        QCOMPARE(f->main->EditMode(), QStringLiteral("Add"));
        QCOMPARE(f->main->statusPanelText(2), QStringLiteral("EDIT MODE"));
        // After saving, the list shows the record, status panel 1 counts it, and the window leaves
        // edit mode.
        f->click("cmdNewSave");
        QCOMPARE(f->main->listedNames(), QStringList {"First loan"});
        QCOMPARE(f->main->statusPanelText(1), QStringLiteral("Records Listed: 1"));
        QVERIFY(!saveVisible());
    }

    void recordIsShownInTheEditor()
    {
        // With Price 200000.00 and Down 20 in "(%)", the loan amount shown is 200000 less 20 %,
        // which is 160000.00 (checked below).
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House", houseFields())});
        QVERIFY(f->start());
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("House"));
        QCOMPARE(f->control<QLineEdit>("txtPrice")->text(), QStringLiteral("200000.00"));
        QCOMPARE(f->control<QComboBox>("cboDown")->currentText(), QStringLiteral("%"));
        QCOMPARE(f->control<QLineEdit>("txtPrin")->text(), QStringLiteral("160000.00"));
        QCOMPARE(f->control<QComboBox>("cboPmt")->currentText(), QStringLiteral("monthly"));
        QCOMPARE(f->control<QLineEdit>("txtTax")->text(), QStringLiteral("1.25"));
        QCOMPARE(f->control<QLineEdit>("txtTaxType")->text(), QStringLiteral("%"));
        // The date picker is read through editor().text, so it compares in the same text format
        // the file holds.
        QCOMPARE(f->main->editor().text("dtDate0"), QStringLiteral("03/15/2011"));
        QCOMPARE(f->main->editor().text("txtNote"), QStringLiteral("first\r\nsecond"));
        QVERIFY(!saveVisible());
        QCOMPARE(f->main->statusPanelText(2), QString());
    }

    void unknownUnitsAndDatesFallBack()
    {
        // "(daily)" is not a payment unit the window knows, so cboPmt falls back to "2/month"; an
        // unparsable date leaves the picker's text empty rather than failing the load.
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "odd", "Odd",
                                             {{"PmtType", "(daily)"}, {"Date", "not a date"}})});
        QVERIFY(f->start());
        QCOMPARE(f->control<QComboBox>("cboPmt")->currentText(), QStringLiteral("2/month"));
        QCOMPARE(f->main->editor().text("dtDate0"), QString());
    }

    // Two lines share the key "house": the first is kept; the second is either dropped entirely or
    // kept in the file with status 0x0002, depending on its own status.
    void duplicateKeysAreSweptAtStartUp_data()
    {
        QTest::addColumn<QString>("secondStatus");
        QTest::addColumn<QList<QByteArray>>("expectedStatuses");
        QTest::newRow("never synchronized: removed") << "0x0008" << QList<QByteArray> {"0x0000"};
        QTest::newRow("synchronized: deleted") << "0x0004" << QList<QByteArray> {"0x0000", "0x0002"};
    }
    void duplicateKeysAreSweptAtStartUp()
    {
        QFETCH(QString, secondStatus);
        QFETCH(QList<QByteArray>, expectedStatuses);
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House"),
                       MainFixture::loanLine("0x00000002", secondStatus, "house", "House again")});
        QVERIFY(f->start());
        // Either way the duplicate is not listed; only the file shows the difference.
        QCOMPARE(f->main->listedNames(), QStringList {"House"});
        QVERIFY(f->close());
        QList<QByteArray> statuses;
        // The status is the second comma-separated field of each line; the keys and names here
        // contain no commas, so the split is exact.
        for (const QByteArray &line : f->loanLines())
            statuses << line.split(',').at(1);
        QCOMPARE(statuses, expectedStatuses);
    }

    // Each expected entry is the id,status,key prefix of one line. An edit turns 0x0000 into
    // 0x0004 and leaves 0x0008 and 0x0004 as they are. Renaming a 0x0000 record writes the new key
    // as 0x0008 and keeps the old key as 0x0002; renaming a 0x0008 record leaves only the new key.
    void savingKeepsTheSyncStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("expected"); // id,status,key of every line in the file
        QTest::newRow("edit unchanged record")
            << "0x0000" << QString() << QStringList {"0x00000005,0x0004,\"house\""};
        QTest::newRow("edit added record")
            << "0x0008" << QString() << QStringList {"0x00000005,0x0008,\"house\""};
        QTest::newRow("edit modified record")
            << "0x0004" << QString() << QStringList {"0x00000005,0x0004,\"house\""};
        QTest::newRow("rename synchronized record")
            << "0x0000"
            << "Home" << QStringList {"0x00000005,0x0008,\"home\"", "0x00000005,0x0002,\"house\""};
        QTest::newRow("rename added record") << "0x0008"
                                             << "Home" << QStringList {"0x00000005,0x0008,\"home\""};
    }
    void savingKeepsTheSyncStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, newName);
        QFETCH(QStringList, expected);
        f->writeLoans({MainFixture::loanLine("0x00000005", status, "house", "House", {{"Price", "100.00"}})});
        QVERIFY(f->start());
        // An empty newName selects the price edit; otherwise the name is changed, which changes
        // the key.
        if (newName.isEmpty())
            f->type("txtPrice", "250.00");
        else
            f->type("txtName", newName);
        f->click("cmdNewSave");
        QVERIFY(!saveVisible());
        QVERIFY(f->close());
        const QList<QByteArray> lines = f->loanLines();
        // Counting lines first makes a missing or extra line fail before any prefix is compared.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).startsWith(expected.at(i).toLatin1()), lines.at(i).constData());
    }

    // A 0x0008 line disappears from the file on delete; a 0x0000 or 0x0004 line stays with status
    // 0x0002.
    void deletingKeepsTheSyncStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("never synchronized: gone") << "0x0008" << QStringList {};
        QTest::newRow("synchronized: kept deleted") << "0x0000" << QStringList {"0x00000005,0x0002"};
        QTest::newRow("modified: kept deleted") << "0x0004" << QStringList {"0x00000005,0x0002"};
    }
    void deletingKeepsTheSyncStatus()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, expected);
        f->writeLoans({MainFixture::loanLine("0x00000005", status, "house", "House")});
        QVERIFY(f->start());
        // Queued before the click, because the confirmation appears while cmdDelete is being
        // handled; the fixture answers Yes.
        f->ui.expectMessage("Do you really want to delete this record?", "Confirm Delete", MsgButtons::YesNo,
                            MsgIcon::Question, MsgAnswer::Yes);
        f->click("cmdDelete");
        QCOMPARE(list()->count(), 0);
        QVERIFY(f->close());
        QStringList starts;
        for (const QByteArray &line : f->loanLines())
            starts << QString::fromLatin1(line.left(17));
        QCOMPARE(starts, expected);
    }

    // Saves twelve records all named "House" and expects these twelve distinct keys; the first
    // pass types into the blank start record, and later passes press New first.
    void sameNameGetsNumberedKeys()
    {
        QVERIFY(f->start());
        const QStringList expectedKeys = {"house", "hous2", "hous3", "hous4",  "hous5",   "hous6",
                                          "hous7", "hous8", "hous9", "hous10", "hous111", "hous1112"};
        for (int i = 0; i < expectedKeys.size(); ++i) {
            if (i > 0)
                f->click("cmdNew");
            f->type("txtName", "House");
            f->click("cmdNewSave");
        }
        Recordset &table = f->main->book().loans();
        QStringList keys;
        // Reads the in-memory loans table, not the file; both lists are sorted because the table's
        // row order is not under test.
        for (table.moveFirst(); !table.eof(); table.moveNext())
            keys << table.value("Key").toString();
        std::sort(keys.begin(), keys.end());
        QStringList sortedExpected = expectedKeys;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        QCOMPARE(keys, sortedExpected);
    }

    // Four records with statuses 0x0000, 0x0008, 0x0004 and 0x0000; the first three are selected
    // and deleted under one confirmation.
    void deletingThreeSelectedRecordsAsksForAll()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "a", "A"),
                       MainFixture::loanLine("0x00000002", "0x0008", "b", "B"),
                       MainFixture::loanLine("0x00000003", "0x0004", "c", "C"),
                       MainFixture::loanLine("0x00000004", "0x0000", "d", "D")});
        QVERIFY(f->start());
        // A plain click on row 0 and a Shift-click on row 2 select rows 0 to 2, i.e. A, B and C,
        // so the message counts 3.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(0)).center());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          list()->visualItemRect(list()->item(2)).center());
        QCOMPARE(list()->selectedItems().size(), 3);
        f->ui.expectMessage("3 records have been selected. Do you want to delete ALL selected records?",
                            "Confirm Delete", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        f->click("cmdDelete");
        // Only D is left, and it becomes the record shown in the editor.
        QCOMPARE(f->main->listedNames(), QStringList {"D"});
        QCOMPARE(f->main->statusPanelText(1), QStringLiteral("Records Listed: 1"));
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("D"));
    }

    void answeringNoDeletesNothing()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "a", "A")});
        QVERIFY(f->start());
        // Answering No must leave the list untouched.
        f->ui.expectMessage("Do you really want to delete this record?", "Confirm Delete", MsgButtons::YesNo,
                            MsgIcon::Question, MsgAnswer::No);
        f->click("cmdDelete");
        QCOMPARE(f->main->listedNames(), QStringList {"A"});
    }

    void recordLimit_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("refused");
        // The limit is on live records: 16000 is refused and 15999 allowed, while the file always
        // holds one more line, which has status 0x0002.
        QTest::newRow("16000 refused") << 16000 << true;
        QTest::newRow("15999 allowed") << 15999 << false;
    }
    void recordLimit()
    {
        QFETCH(int, records);
        QFETCH(bool, refused);
        QList<QByteArray> lines;
        // Names and keys are zero-padded to five digits ("loan 00042"), so every key differs even
        // though all lines share one id.
        for (int i = 0; i < records; ++i)
            lines << MainFixture::loanLine("0x00000001", "0x0000",
                                           QStringLiteral("loan %1").arg(i, 5, 10, QLatin1Char('0')),
                                           QStringLiteral("Loan %1").arg(i, 5, 10, QLatin1Char('0')));
        // A deleted record does not count.
        lines << MainFixture::loanLine("0x00000002", "0x0002", "zz", "Gone");
        f->writeLoans(lines);
        QVERIFY(f->start());
        // The limit message is queued only in the refused case, with a single OK button.
        if (refused)
            f->ui.expectMessage("You may not have more than 16000 records.  This is a synchronization limit.",
                                "Database Limit", MsgButtons::OK, MsgIcon::None);
        f->click("cmdNew");
        // A refused New leaves the window out of edit mode with Save hidden; an allowed one enters
        // "Add".
        QCOMPARE(f->main->EditMode(), refused ? QString() : QStringLiteral("Add"));
        QCOMPARE(saveVisible(), !refused);
    }

    void cancelRestoresTheRecord()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House", houseFields())});
        QVERIFY(f->start());
        f->type("txtPrice", "1");
        // Index 0 changes the payment unit, so Cancel must restore a combo box as well as a text
        // field.
        f->control<QComboBox>("cboPmt")->setCurrentIndex(0);
        QVERIFY(saveVisible());
        f->click("cmdNewCancel");
        QVERIFY(!saveVisible());
        QCOMPARE(f->control<QLineEdit>("txtPrice")->text(), QStringLiteral("200000.00"));
        QCOMPARE(f->control<QComboBox>("cboPmt")->currentText(), QStringLiteral("monthly"));
    }

    void emptyNameIsRefused()
    {
        QVERIFY(f->start());
        // A price is typed so that there is an edit to save while the name is still blank.
        f->type("txtPrice", "5");
        f->ui.expectMessage("The Name cannot be blank.\r\n\r\nPlease enter a Name.", "Quandrivol Zuza",
                            MsgButtons::OK, MsgIcon::None);
        f->click("cmdNewSave");
        // The refusal keeps the window in edit mode, and nothing reaches the list.
        QVERIFY(saveVisible());
        QCOMPARE(list()->count(), 0);
    }

    void tooLongNameIsRefusedNotCut()
    {
        QVERIFY(f->start());
        // 51 characters, one over the 50-character limit: the save is refused, and the name is not
        // cut to 50 and saved.
        f->type("txtName", QString(51, QLatin1Char('n')));
        f->ui.expectMessage(
            "The Name cannot be longer than 50 characters.\r\n\r\nPlease enter a shorter Name.",
            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        f->click("cmdNewSave");
        QVERIFY(saveVisible());
        QCOMPARE(list()->count(), 0);
    }

    void copyMakesAnUnsavedCopy()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House", houseFields())});
        QVERIFY(f->start());
        f->ui.expectMessage(
            "A copy of the record has been made.  Please make any desired changes and click Save.",
            "Record Copied", MsgButtons::OK, MsgIcon::Information);
        // Duplicate appends " - Copy" to the name, keeps the down-payment unit, and puts the copy
        // in "Add" mode until it is saved.
        f->click("cmdDupe");
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("House - Copy"));
        QCOMPARE(f->control<QComboBox>("cboDown")->currentText(), QStringLiteral("%"));
        QCOMPARE(f->main->EditMode(), QStringLiteral("Add"));
        f->click("cmdNewSave");
        QCOMPARE(f->main->listedNames(), (QStringList {"House", "House - Copy"}));
        // After saving, the copy carries status 0x0008 like any new record.
        QCOMPARE(f->control<QLineEdit>("txtStatus")->text(), QStringLiteral("0x0008"));
        QCOMPARE(f->control<QComboBox>("cboDown")->currentText(), QStringLiteral("%"));
    }

    void saveAllWithAPendingEditWritesBothFiles()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House")});
        // A preferences file without a header line is reported during start-up, so its notice is
        // queued before start().
        f->writeFile("QuandrivolPrefs.cdb", "garbage that is no header\r\n");
        f->ui.expectMessage(unreadableNotice(f->dataPath + "QuandrivolPrefs.cdb"), "Quandrivol Zuza",
                            MsgButtons::OK, MsgIcon::Exclamation);
        QVERIFY(f->start());
        f->type("txtPrice", "123.00");
        // Save All with a price edit still pending writes the loan line as 0x0004 with price
        // 123.00, and rewrites the preferences file starting with its header line.
        f->main->findChild<QAction *>("mnuSaveAll")->trigger();
        QVERIFY(!saveVisible());
        const QList<QByteArray> lines = f->loanLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith("0x00000001,0x0004,\"house\",\"House\",\"123.00\""));
        QVERIFY(f->readFile("QuandrivolPrefs.cdb").startsWith("#CDBID: ZELK\r\n"));
    }

    void closingWithUnsavedChanges()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House")});
        QVERIFY(f->start());
        f->type("txtPrice", "99");
        f->ui.expectMessage(kKeepChanges, "Changes Not Saved", MsgButtons::YesNo, MsgIcon::None,
                            MsgAnswer::Yes);
        // Yes means "go back and save", so close() returns false, the window stays, and the typed
        // "99" is still there.
        QVERIFY(!f->close());
        QVERIFY(f->main->isVisible());
        QCOMPARE(f->control<QLineEdit>("txtPrice")->text(), QStringLiteral("99"));
        // No: the edit is dropped and the file keeps the record as it was.
        f->ui.expectMessage(kKeepChanges, "Changes Not Saved", MsgButtons::YesNo, MsgIcon::None,
                            MsgAnswer::No);
        QVERIFY(f->close());
        // The empty quoted field after the name shows the price stayed blank: the dropped edit
        // never reached the file.
        QVERIFY(f->loanLines().first().startsWith("0x00000001,0x0000,\"house\",\"House\",\"\""));
    }

    void hotsyncSavesAndCloses()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House")});
        QVERIFY(f->start());
        f->type("txtPrice", "77");
        // The first timer pass finds no matching window title, so the window stays open.
        f->main->Timer1_Timer();
        QVERIFY(f->main->isVisible());
        // Adding the title makes the next check find the progress window.
        f->windowFinder.titles << QStringLiteral("Hotsync Progress");
        // The edit is not dropped: the person is asked, and Yes (the default) saves it first.
        f->ui.expectMessage(
            "A hotsync operation has been detected: Quandrivol Zuza on the PC must be closed during "
            "the hotsync operation.\r\n\r\nYou have made changes that have not been saved.\r\n\r\n"
            "Do you want to save them before the program closes?",
            "Changes Not Saved", MsgButtons::YesNo, MsgIcon::None, MsgAnswer::Yes);
        f->ui.expectMessage("Quandrivol Zuza on the PC must be closed during the hotsync operation.\r\n\r\n"
                            "A hotsync operation has been detected and your data has been saved.\r\n\r\n"
                            "You may restart the software when the hotsync operation is complete.",
                            "Hotsync Detected", MsgButtons::OK, MsgIcon::None);
        // The later check runs while QTRY_VERIFY spins the event loop; after the two queued
        // messages are answered, the window hides within 3 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!f->main->isVisible(), 3000);
        QVERIFY(f->main->HotsyncDetected());
        // At least two title lookups show the window finder was asked again after the first pass.
        QVERIFY(f->windowFinder.calls >= 2);
        // The pending edit was saved before closing: the record is now 0x0004 with price 77.
        QVERIFY(f->readFile("QuandrivolDB.cdb").contains("0x00000001,0x0004,\"house\",\"House\",\"77"));
    }

    void endingSessionStillWritesTheTables()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House")});
        QVERIFY(f->start());
        f->type("txtPrice", "321.00");
        f->click("cmdNewSave");
        // Writes the tables even though the record was already saved with Save, so the file then
        // holds the 0x0004 line.
        f->main->saveBeforeQuit(true);
        QVERIFY(f->loanLines().first().startsWith("0x00000001,0x0004,\"house\",\"House\",\"321.00\""));
        // Written once: a second call writes nothing.
        f->writeLoans({});
        f->main->saveBeforeQuit(true);
        QVERIFY(f->loanLines().isEmpty());
    }

    void secondCopyIsRefused()
    {
        // The first instance takes the lock in the test's own directory; the second is handed to
        // the window, so Form_Load sees the name as already taken.
        platform::SingleInstance first(QStringLiteral("Quandrivol"), f->dir.path());
        QVERIFY(first.tryAcquire());
        platform::SingleInstance second(QStringLiteral("Quandrivol"), f->dir.path());
        f->main = std::make_unique<Main>(f->program, f->windowFinder, &second);
        f->ui.expectMessage("Quandrivol is already running", "Already Running", MsgButtons::OK,
                            MsgIcon::Exclamation);
        // Form_Load reports the conflict with a message, returns false, and never shows the
        // window.
        QVERIFY(!f->main->Form_Load());
        QVERIFY(!f->main->isVisible());
        // The first copy is not disturbed: it still holds the lock.
        platform::SingleInstance third(QStringLiteral("Quandrivol"), f->dir.path());
        QVERIFY(!third.tryAcquire());
    }

    void failedLoadEndsTheProgram()
    {
        // The window is built without a single-instance guard (nullptr), so only the unreadable
        // loan file makes Form_Load fail.
        f->makeLoanFileUnreadable();
        f->main = std::make_unique<Main>(f->program, f->windowFinder, nullptr);
        QVERIFY(!f->main->Form_Load());
        // Nothing was saved: the preferences file is as it was.
        QCOMPARE(f->readFile("QuandrivolPrefs.cdb"), MainFixture::header("SSSSNNN", 0));
    }

    void layoutScalesAboveTheThresholdOnly()
    {
        QVERIFY(f->start());
        auto *price = f->control<QLineEdit>("txtPrice");
        auto *note = f->control<QPlainTextEdit>("txtNote");
        auto *save = f->control<QPushButton>("cmdNew");
        const QRect priceDesign = price->geometry();
        const QRect noteDesign = note->geometry();
        const QRect newDesign = save->geometry();
        const QSize design = f->main->designSize();
        // The frame (window size less central widget size) is added to each target size, so every
        // resize sets the inner area exactly.
        const QSize frame = f->main->size() - f->main->centralWidget()->size();

        // Below 600 by 400 pixels of inner area nothing moves.
        f->main->resize(QSize(590, 390) + frame);
        QCOMPARE(price->geometry(), priceDesign);
        QCOMPARE(note->geometry(), noteDesign);

        f->main->resize(QSize(design.width() * 2, design.height() * 2) + frame);
        QCOMPARE(f->main->centralWidget()->size(), design * 2);
        // At twice the design size, a line edit doubles its position and width but keeps its
        // height, while the note box doubles completely.
        QCOMPARE(
            price->geometry(),
            QRect(priceDesign.x() * 2, priceDesign.y() * 2, priceDesign.width() * 2, priceDesign.height()));
        QCOMPARE(note->geometry(), QRect(noteDesign.topLeft() * 2, noteDesign.size() * 2));
        // A record button moves with its neighbours and keeps its size.
        QCOMPARE(save->geometry(), QRect(newDesign.topLeft() * 2, newDesign.size()));

        // Back to the design size: everything is where it started.
        f->main->resize(design + frame);
        QCOMPARE(price->geometry(), priceDesign);
        QCOMPARE(note->geometry(), noteDesign);
    }

    // Presses Tab from the name field and records which direct child of the central widget holds
    // focus, to check the full cycle back to txtName.
    void tabOrderFollowsTheCalculatorArea()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House")});
        QVERIFY(f->start());
        f->main->activateWindow();
        f->control("txtName")->setFocus();
        QStringList visited;
        // At most 40 presses and 30 distinct stops; 27 stops are expected, so there are spare
        // presses for widgets that take several presses.
        for (int i = 0; i < 40 && visited.size() < 30; ++i) {
            QWidget *focus = QApplication::focusWidget();
            // The date picker's parts count as the picker.
            while (focus && focus->parentWidget() != f->main->centralWidget())
                focus = focus->parentWidget();
            const QString name = focus ? focus->objectName() : QStringLiteral("<none>");
            // Consecutive repeats are collapsed, so several presses inside one picker count as one
            // stop.
            if (visited.isEmpty() || visited.last() != name)
                visited << name;
            // The key goes to the real focus widget, not to the mapped ancestor, so Qt's own focus
            // chain is what gets tested.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList expected
            = {"txtName",    "txtPrice",      "cmdPriceCalc", "cboDown",    "txtDown",    "cmdDownCalc",
               "cboAPR",     "txtAPR",        "cmdAPRCalc",   "cboLength",  "txtLength",  "cmdLengthCalc",
               "chkIntOnly", "cboPmt",        "txtPmt",       "cmdPmtCalc", "txtBalloon", "cmdBalloonCalc",
               "dtDate0",    "cmdAdditional", "txtNote",      "lstAll",     "cmdNew",     "cmdDelete",
               "cmdDupe",    "cmdAmort",      "txtName"};
        QCOMPARE(visited.mid(0, expected.size()), expected);
    }

    void menusFollowTheInstallType()
    {
        QVERIFY(f->start());
        // With the fixture's set-up, the transfer, retrieve and reinstall actions are hidden.
        QVERIFY(!f->main->findChild<QAction *>("mnuTransfer")->isVisible());
        QVERIFY(!f->main->findChild<QAction *>("mnuRetrieve")->isVisible());
        QVERIFY(!f->main->findChild<QAction *>("mnuReinstall")->isVisible());
        QCOMPARE(f->main->findChild<QAction *>("mnuSaveAll")->shortcut(), QKeySequence("Ctrl+S"));
        // The "&" marks D as the menu accelerator.
        QCOMPARE(f->main->findChild<QAction *>("mnuDuplicate")->text(), QStringLiteral("&Duplicate Record"));
    }

    void selectAllSelectsEveryEntry()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "a", "A"),
                       MainFixture::loanLine("0x00000002", "0x0000", "b", "B")});
        QVERIFY(f->start());
        // Selecting row 1 shows B in the editor.
        list()->setCurrentRow(1);
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("B"));
        // Select All selects both entries, and the editor switches to the first one, A.
        f->main->findChild<QAction *>("mnuSelectAll")->trigger();
        QCOMPARE(list()->selectedItems().size(), 2);
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("A"));
    }

    void removeEmptyDataFile()
    {
        // 49 bytes is removed and 50 bytes kept: the size check treats a file under 50 bytes as
        // empty.
        f->writeFile("short.cdb", QByteArray(49, 'x'));
        f->writeFile("exact.cdb", QByteArray(50, 'x'));
        // Static call: it needs no window, only the path.
        LoanBook::RemoveEmptyDataFile(f->dataPath + "short.cdb");
        LoanBook::RemoveEmptyDataFile(f->dataPath + "exact.cdb");
        QVERIFY(!QFile::exists(f->dataPath + "short.cdb"));
        QVERIFY(QFile::exists(f->dataPath + "exact.cdb"));
    }

    void uniqueNameNeverReturnsATakenName()
    {
        // "Loan" plus "Loan #2" to "Loan #100" makes 100 records, all with names taken.
        QList<QByteArray> lines {MainFixture::loanLine("0x00000001", "0x0000", "loan", "Loan")};
        for (int n = 2; n <= 100; ++n)
            lines << MainFixture::loanLine("0x00000001", "0x0000", QStringLiteral("loan #%1").arg(n),
                                           QStringLiteral("Loan #%1").arg(n));
        f->writeLoans(lines);
        QVERIFY(f->start());
        // A free name comes back unchanged; a taken one gets the first free "#n", here 101.
        QCOMPARE(f->main->book().UniqueName("New one"), QStringLiteral("New one"));
        QCOMPARE(f->main->book().UniqueName("Loan"), QStringLiteral("Loan #101"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need; the .moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_Main)
#include "tst_main.moc"
