// The File menu's backup, restore and handheld transfer through the real main window: Save All before
// the data leaves, and no save after the data files were replaced.
#include "../mainwindow/MainFixture.h"
#include "SetupFixture.h"
#include "StandInTool.h"

#include <QAction>
#include <QApplication>

using namespace platform;

namespace {

QByteArray loanLineNamed(const char *name)
{
    return MainFixture::loanLine(QStringLiteral("0x00000001"), QStringLiteral("0x0000"),
                                 QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
}

} // namespace

class tst_MainMaintenance : public QObject
{
    Q_OBJECT
private:
    // Holds the fixture for the current test only; init replaces it and cleanup resets it.
    std::unique_ptr<MainFixture> f;

    bool start(const QString &installType)
    {
        // The install type goes into the registry before the program starts, so that start reads
        // it. Writing it later would have no effect on the run.
        WriteRegistryValue(f->program, RegRoot::CurrentUser, ProductRegistryKey,
                           QStringLiteral("install_type"), installType);
        // One loan, "Barn", that later checks use to tell the old data from the restored or
        // retrieved data.
        f->writeLoans({loanLineNamed("Barn")});
        return f->start();
    }

    void trigger(const char *action) { f->control<QAction>(action)->trigger(); }

    // Queues the unsaved-changes question. Yes goes back to the editor, No lets the edit go and
    // lets the action continue.
    void expectChangesNotSaved(MsgAnswer answer)
    {
        f->ui.expectMessage(QStringLiteral("You have made changes that have not been saved.\r\n\r\n"
                                           "Do you want to go back and save changes?"),
                            QStringLiteral("Changes Not Saved"), MsgButtons::YesNo, MsgIcon::None, answer);
    }

    void writeBackup(const QByteArray &loans)
    {
        // The backup folder may not exist yet, so it is created before the file is opened.
        QDir().mkpath(f->program.BackupPath);
        QFile backup(f->program.BackupPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write(loans);
    }

    // An unsaved change in the editor: the record's new name.
    void rename(const QString &name)
    {
        f->type("txtName", name);
        QVERIFY(f->main->isEditing());
    }

    bool fileHolds(const QString &path, const QByteArray &text) const
    {
        QFile file(path);
        // Returns false when the file cannot be opened; otherwise it is true when the bytes appear
        // anywhere in the file.
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

private slots:
    void init() { f = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        f->finish();
        f.reset();
        // Every window must be gone after finish and reset, so no test leaks a widget into the
        // next.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void menuEntries()
    {
        QVERIFY(start(QStringLiteral("WM")));
        QCOMPARE(f->control<QAction>("mnuBackup")->text(), QStringLiteral("&Backup Records..."));
        // Only the Backup entry is checked for a shortcut.
        QCOMPARE(f->control<QAction>("mnuBackup")->shortcut(), QKeySequence("Ctrl+B"));
        QCOMPARE(f->control<QAction>("mnuRestore")->text(), QStringLiteral("&Restore Records..."));
        QCOMPARE(f->control<QAction>("mnuRetrieve")->text(), QStringLiteral("&Retrieve Data from Handheld"));
        QCOMPARE(f->control<QAction>("mnuTransfer")->text(), QStringLiteral("&Transfer PC Data to Handheld"));
    }

    // The backup holds the change the editor had not saved yet.
    void backupSavesFirst()
    {
        QVERIFY(start(QStringLiteral("Win")));
        QDir().mkpath(f->program.BackupPath);
        rename(QStringLiteral("Stable"));
        // Answering Yes accepts the default backup folder shown in the question.
        f->ui.expectMessage(
            QStringLiteral("Do you want to backup to this location:\r\n\r\n") + f->program.BackupPath
                + QStringLiteral("\r\n\r\nSelect No to be able to specify a different backup "
                                 "folder.\r\n\r\nWe recommend using a backup folder other than the "
                                 "default.\r\n\r\nIf you ever have to uninstall, the \r\n")
                + f->dataPath + QStringLiteral("\r\n folder will be deleted."),
            QStringLiteral("Backup Location"), MsgButtons::YesNoCancel, MsgIcon::None, MsgAnswer::Yes);
        f->ui.expectMessage(
            QStringLiteral("Database backup complete.\r\n\r\nThe backup files (Quandrivol*.cdb) "
                           "have been saved to:\r\n\r\n")
                + f->program.BackupPath,
            QStringLiteral("Backup Complete"), MsgButtons::OK, MsgIcon::None);
        trigger("mnuBackup");
        // The quoted new name is in the backup, so Save All ran before the copy was made.
        QVERIFY(fileHolds(f->program.BackupPath + QStringLiteral("QuandrivolDB.cdb"), "\"Stable\""));
        // The save also ended the edit, so nothing is left unsaved after the backup.
        QVERIFY(!f->main->isEditing());
    }

    // The restored files are what the next start loads: the window closes without writing its tables over
    // them, even with a change in the editor (whose question is answered "do not go back").
    void restoreClosesWithoutSaving_data()
    {
        QTest::addColumn<QString>("installType");
        QTest::addColumn<QString>("message");
        // The first two rows expect an extra closing message with their own wording; the last two
        // expect no closing message at all.
        QTest::newRow("Palm") << "Palm"
                              << "PLEASE HOTSYNC NOW.";
        QTest::newRow("WM") << "WM"
                            << "PLEASE TRANSFER NOW.";
        QTest::newRow("BB") << "BB" << QString();
        QTest::newRow("Win") << "Win" << QString();
    }
    void restoreClosesWithoutSaving()
    {
        QFETCH(QString, installType);
        QFETCH(QString, message);
        QVERIFY(start(installType));
        QDir().mkpath(f->program.BackupPath);
        QFile backup(f->program.BackupPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        // The backup holds one loan, "Restored", so the test can tell it apart from the started
        // data ("Barn") and the edit ("Edited").
        backup.write(MainFixture::header(QString(23, QLatin1Char('S')), 1) + loanLineNamed("Restored"));
        backup.close();
        rename(QStringLiteral("Edited"));

        // The edit is settled before anything is replaced: here the person lets it go.
        expectChangesNotSaved(MsgAnswer::No);
        // The fixture queues the restore's own questions after the unsaved-changes question.
        f->expectRestoreQuestions();
        // An empty message means no "Restore Complete" text is queued for this row.
        if (!message.isEmpty()) {
            const QString update = installType == QLatin1String("Palm")
                ? QStringLiteral(
                    "You must perform a hotsync operation in order to update the handheld data files.")
                : QStringLiteral(
                    "You must Transfer PC Data to Handheld in order to update the handheld data files.");
            f->ui.expectMessage(
                QStringLiteral("Database restore complete. The PC software will now be closed.\r\n\r\n")
                    + update + QStringLiteral("\r\n\r\n") + message,
                QStringLiteral("Restore Complete"), MsgButtons::OK, MsgIcon::None);
        }
        trigger("mnuRestore");
        // The window is hidden without a save, so the restored file is what the next start loads.
        QVERIFY(!f->main->isVisible());
        QVERIFY(f->program.RestoreDone);
        // loanLine ends its line, so it is trimmed before being compared with the lines read back.
        QCOMPARE(f->loanLines(), QList<QByteArray>({loanLineNamed("Restored").trimmed()}));
        // A .cdi file appears in the data folder only for the first row's install type.
        QCOMPARE(QFile::exists(f->dataPath + QStringLiteral("QuandrivolDB.cdi")),
                 installType == QLatin1String("Palm"));
    }

    // The handheld's files replace the data files and the program ends at once: the editor's change is
    // settled first (here let go), nothing is written over the retrieved files.
    void retrieveEndsWithoutSaving()
    {
        QVERIFY(start(QStringLiteral("WM")));
        QFile handheld(f->program.AppPath + QStringLiteral("handheld.cdb"));
        QVERIFY(handheld.open(QIODevice::WriteOnly));
        handheld.write(MainFixture::header(QString(23, QLatin1Char('S')), 1) + loanLineNamed("Handheld"));
        handheld.close();
        const StandInTool tool(f->program.AppPath, QStringLiteral("ZELKppc2cdb.exe"),
                               "cp \"$(dirname \"$0\")/handheld.cdb\" \"$2/QuandrivolDB.cdb\"");
        rename(QStringLiteral("Edited"));
        // The edit is let go before the retrieve question is shown, matching the order in which
        // the messages were queued.
        expectChangesNotSaved(MsgAnswer::No);
        f->ui.expectMessage(QStringLiteral("This transfer will OVERWRITE the PC data.\r\n\r\n"
                                           "Please make sure your handheld is connected to the PC."),
                            QStringLiteral("Retrieve Data from Handheld"), MsgButtons::OKCancel,
                            MsgIcon::None, MsgAnswer::OK);
        f->ui.expectMessage(
            QStringLiteral("The data has been retrieved,\r\nQuandrivol Zuza must be restarted.\r\n\r\n"
                           "Click OK to close Quandrivol Zuza"),
            QStringLiteral("Retrieve Data from Handheld"), MsgButtons::OK, MsgIcon::None);
        trigger("mnuRetrieve");
        QVERIFY(tool.ran());
        QVERIFY(f->program.RetrieveDone);
        QVERIFY(!f->main->isVisible());
        // Ending the session after the window is gone must still write nothing over the retrieved
        // file.
        f->main->saveBeforeQuit(true); // the end of the session after the window went
        f->main.reset();
        // Only the handheld's loan remains; the edit and "Barn" were not written back.
        QCOMPARE(f->loanLines(), QList<QByteArray>({loanLineNamed("Handheld").trimmed()}));
    }

    // The tool reads the data files only after Save All wrote the editor's change into them.
    void transferSavesFirst()
    {
        QVERIFY(start(QStringLiteral("WM")));
        const StandInTool tool(f->program.AppPath, QStringLiteral("ZELKcdi2ppc.exe"),
                               "cp \"$(dirname \"$2\")/QuandrivolDB.cdb\" \"$(dirname \"$0\")/sent.cdb\"");
        rename(QStringLiteral("Sent"));
        f->ui.expectMessage(
            QStringLiteral("This transfer will OVERWRITE the HANDHELD data.\r\n\r\nPlease make sure "
                           "your handheld is connected to the PC.\r\n\r\nAlso, make sure Quandrivol "
                           "Zuza is closed on the handheld."),
            QStringLiteral("Transfer Data to Handheld"), MsgButtons::OKCancel, MsgIcon::None, MsgAnswer::OK);
        trigger("mnuTransfer");
        // The copy holds "Sent", so Save All wrote the edit before the tool ran.
        QVERIFY(fileHolds(f->program.AppPath + QStringLiteral("sent.cdb"), "\"Sent\""));
        // Unlike retrieval, a transfer leaves the window open and does not set RetrieveDone.
        QVERIFY(f->main->isVisible());
        QVERIFY(!f->program.RetrieveDone);
    }

    // Going back (Yes, the default) keeps the edit and restores nothing.
    void restoreGoingBackKeepsTheEdit()
    {
        QVERIFY(start(QStringLiteral("Win")));
        writeBackup(MainFixture::header(QString(23, QLatin1Char('S')), 1) + loanLineNamed("Restored"));
        // The loans are captured before the edit, so the final check proves that nothing was
        // restored or saved.
        const QList<QByteArray> before = f->loanLines();
        rename(QStringLiteral("Edited"));
        expectChangesNotSaved(MsgAnswer::Yes);
        trigger("mnuRestore");
        // The question's default is its first button, so pressing Enter goes back to the edit.
        QVERIFY(f->ui.shown.last().defaultButton == MsgDefault::First);
        QVERIFY(f->main->isVisible());
        QVERIFY(f->main->isEditing());
        QCOMPARE(f->main->editor().text("txtName"), QStringLiteral("Edited"));
        QVERIFY(!f->program.RestoreDone);
        QCOMPARE(f->loanLines(), before);
    }

    // Once restored, the tables are older than the files: Save All (Ctrl+S), the end of the session and
    // the close write nothing, and Save All says so instead of succeeding.
    void nothingWritesTheOldTablesAfterARestore()
    {
        QVERIFY(start(QStringLiteral("Win")));
        writeBackup(MainFixture::header(QString(23, QLatin1Char('S')), 1) + loanLineNamed("Restored"));
        f->expectRestoreQuestions();
        trigger("mnuRestore");
        QVERIFY(f->program.RestoreDone);
        // The restored file's bytes are kept so that later saves can be shown to have left them as
        // they were.
        const QByteArray restored = f->readFile(QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(restored.contains("\"Restored\""));

        // Save All must show this warning and return false instead of saving.
        f->ui.expectMessage(QStringLiteral("The data files could not be saved.\r\n\r\nThe data files were "
                                           "replaced by the restored backup.\r\n\r\nNothing was written, so "
                                           "that they are kept. Restart the program to see them."),
                            QStringLiteral("Quandrivol Zuza"), MsgButtons::OK, MsgIcon::Exclamation);
        QVERIFY(!f->main->saveAll());
        f->main->saveBeforeQuit(true);
        // The file is byte for byte the restored one after both Save All and the session end.
        QCOMPARE(f->readFile(QStringLiteral("QuandrivolDB.cdb")), restored);
        // The replaced pair stays beside the data files until the next successful start.
        QVERIFY(f->readFile(QStringLiteral("QuandrivolDB.cdb.before-restore")).contains("\"Barn\""));
    }

    // A tool that says it failed: the person is told with its path and code; no "retrieved" message, the
    // program goes on with its edit, and the close still writes the tables.
    void retrieveThatFailsEndsNothing()
    {
        QVERIFY(start(QStringLiteral("WM")));
        const StandInTool tool(f->program.AppPath, QStringLiteral("ZELKppc2cdb.exe"), "exit 2");
        f->ui.expectMessage(QStringLiteral("This transfer will OVERWRITE the PC data.\r\n\r\n"
                                           "Please make sure your handheld is connected to the PC."),
                            QStringLiteral("Retrieve Data from Handheld"), MsgButtons::OKCancel,
                            MsgIcon::None, MsgAnswer::OK);
        // The error text is built by SetupFixture from the action, a number and the tool's reason,
        // which names its path and exit code.
        f->ui.expectMessage(SetupFixture::errorMessage(QStringLiteral("retrieving data from the handheld"),
                                                       75,
                                                       QStringLiteral("The transfer tool ") + tool.path
                                                           + QStringLiteral(" failed with the exit code 2.")),
                            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        trigger("mnuRetrieve");
        QVERIFY(tool.ran());
        QVERIFY(!f->program.RetrieveDone);
        QVERIFY(f->main->isVisible());
        // The window is still usable after the failure: a new edit can be made.
        rename(QStringLiteral("Kept"));
        f->click("cmdNewSave");
        // A normal save still writes the data file, so the failure did not block later writes.
        QVERIFY(f->readFile(QStringLiteral("QuandrivolDB.cdb")).contains("\"Kept\""));
    }

    // "Reinstall Handheld Software" moves the data folder into the HotSync user's folder: from then on the
    // files are written there, with the session's changes; the watch runs again afterwards.
    void reinstallMovesEveryWriter()
    {
        QVERIFY(start(QStringLiteral("Palm")));
        // The folder the copy tool's log will name as the user's folder, inside the test's
        // temporary directory.
        const QString user = f->dir.path() + QStringLiteral("/hotsync user/Quandrivol/");
        QDir().mkpath(user);
        for (const char *name :
             {"CondReg.exe", "ZELKcn20.dll", "HSAPI.dll", "Instaide.dll", "Quandrivol_Installer.prc"})
            const StandInTool tool(f->program.AppPath, QLatin1String(name), "exit 0");
        const StandInTool copy(f->program.AppPath, QStringLiteral("ZELKCopy.exe"),
                               "printf 'UserPath: %s\r\n' \"" + user.toUtf8()
                                   + "\" > \"$(dirname \"$0\")/ZELKcopy.log\"");
        rename(QStringLiteral("Before move"));
        // "Before move" is saved into the old folder before the reinstall moves the data.
        f->click("cmdNewSave");
        f->ui.expectMessage(
            QStringLiteral("The Palm OS hotsync conduit is about to be setup.\r\n\r\nPlease select "
                           "the hotsync user you would like Quandrivol Zuza to sync with.\r\n\r\nIf "
                           "prompted, click Continue to the warning message."),
            QStringLiteral("Quandrivol - Select Hotsync User"), MsgButtons::OK, MsgIcon::None);
        f->ui.expectMessage(
            QStringLiteral("Please connect and hotsync your Palm OS handheld now.\r\n\r\nAFTER the "
                           "hotsync completes, follow the prompts on the handheld, then hotsync a "
                           "SECOND time.\r\n\r\nAfter BOTH hotsyncs are done, click OK."),
            QStringLiteral("Quandrivol - Hotsync Now"), MsgButtons::OK, MsgIcon::None);
        trigger("mnuReinstall");
        // DataPath and IniPath now point into the user folder, with the ini file name appended to
        // it.
        QCOMPARE(f->program.DataPath, user);
        QCOMPARE(f->program.IniPath, user + QStringLiteral("quandrivolplus.ini"));
        QVERIFY(f->main->hotsyncWatchOn());

        rename(QStringLiteral("After move"));
        f->click("cmdNewSave");
        // Closing writes the session's tables; the close must succeed for the checks that follow.
        QVERIFY(f->main->close());
        QFile moved(user + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QVERIFY(moved.readAll().contains("\"After move\""));
        // The old folder's file lacks the new edit, so after the move every write went to the user
        // folder.
        QVERIFY(!f->readFile(QStringLiteral("QuandrivolDB.cdb")).contains("\"After move\""));
    }
};

QTEST_MAIN(tst_MainMaintenance)
#include "tst_mainmaintenance.moc"
