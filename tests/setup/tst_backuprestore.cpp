// "&Backup Records..." and "&Restore Records..." over a temporary data folder, with the main window's part
// (Save All, closing) counted.
#include "BackupRestore.h"
#include "FileSizeLimit.h"
#include "MaintenanceRig.h"
#include "ScenarioExtras.h"
#include "Settings.h"

#include <QDir>

using namespace platform;

namespace {

// The records file and the preferences file, the two data files that backup and restore copy.
const QString DB = QStringLiteral("QuandrivolDB.cdb");
const QString Prefs = QStringLiteral("QuandrivolPrefs.cdb");

// The first question of a backup. Its text includes the current BackupPath and DataPath, so it
// must be scripted after any change to either.
void expectBackupQuestion(MaintenanceRig &rig, MsgAnswer answer)
{
    rig.ui.expectMessage(
        QStringLiteral("Do you want to backup to this location:\r\n\r\n") + rig.program.BackupPath
            + QStringLiteral("\r\n\r\nSelect No to be able to specify a different backup folder."
                             "\r\n\r\nWe recommend using a backup folder other than the default."
                             "\r\n\r\nIf you ever have to uninstall, the \r\n")
            + rig.program.DataPath + QStringLiteral("\r\n folder will be deleted."),
        QStringLiteral("Backup Location"), MsgButtons::YesNoCancel, MsgIcon::None, answer);
}

// folder is the one the files actually went to: the default or the chosen one.
void expectBackupComplete(MaintenanceRig &rig, const QString &folder)
{
    rig.ui.expectMessage(
        QStringLiteral("Database backup complete.\r\n\r\nThe backup files (Quandrivol*.cdb) have "
                       "been saved to:\r\n\r\n")
            + folder,
        QStringLiteral("Backup Complete"), MsgButtons::OK, MsgIcon::None);
}

// The location question is scripted only after Yes, because No ends the restore at the first
// question.
void expectRestoreQuestions(MaintenanceRig &rig, MsgAnswer overwrite, MsgAnswer location = MsgAnswer::Yes)
{
    rig.ui.expectMessage(
        QStringLiteral("Do you wish to OVERWRITE your existing data with data from a previous "
                       "backup?\r\n\r\nAll data on the PC and the handheld device will be "
                       "replaced with data from the selected backup. "),
        QStringLiteral("Restore Previous Backup"), MsgButtons::YesNo, MsgIcon::None, overwrite);
    if (overwrite == MsgAnswer::Yes)
        rig.ui.expectMessage(
            QStringLiteral("Do you want to restore from this location:\r\n\r\n") + rig.program.BackupPath,
            QStringLiteral("Restore Data Files"), MsgButtons::YesNo, MsgIcon::None, location);
}

// An empty string means the settings file has no BackupPath under [Main], or does not exist.
QString iniBackupPath(MaintenanceRig &rig)
{
    return ReadIni(rig.program, QStringLiteral("Main"), QStringLiteral("BackupPath"), QString(),
                   rig.program.IniPath);
}

} // namespace

// Each test builds its own MaintenanceRig, scripts the messages it expects in order, runs a menu
// command, then compares files and calls and ends with verifyDone.
class tst_BackupRestore : public QObject
{
    Q_OBJECT
private:
    // Data files and a backup folder with a backup of different content.
    static void fill(MaintenanceRig &rig)
    {
        // The data folder and the backup folder hold different contents ("Current" against
        // "Backed"), so each comparison shows which way a copy went.
        rig.write(rig.program.DataPath + DB, loanFile("Current"));
        rig.write(rig.program.DataPath + Prefs, prefsFile("current"));
        QDir().mkpath(rig.program.BackupPath);
        rig.write(rig.program.BackupPath + DB, loanFile("Backed"));
        rig.write(rig.program.BackupPath + Prefs, prefsFile("backed"));
    }

private slots:
    // The first backup's files become the ".bak" generation, the second's the ".cdb" files.
    void twoBackupsInARow()
    {
        MaintenanceRig rig;
        QDir().mkpath(rig.program.BackupPath);
        rig.write(rig.program.DataPath + DB, loanFile("First"));
        rig.write(rig.program.DataPath + Prefs, prefsFile("first"));
        expectBackupQuestion(rig, MsgAnswer::Yes);
        expectBackupComplete(rig, rig.program.BackupPath);
        // There are no backup files yet, so the first backup leaves no ".bak" files.
        mnuBackup_Click(rig.program, rig.main);

        rig.write(rig.program.DataPath + DB, loanFile("Second"));
        rig.write(rig.program.DataPath + Prefs, prefsFile("second"));
        expectBackupQuestion(rig, MsgAnswer::Yes);
        expectBackupComplete(rig, rig.program.BackupPath);
        // Here the first backup's ".cdb" files exist, so they are moved to ".bak" before the new
        // files are copied.
        mnuBackup_Click(rig.program, rig.main);

        const QString backup = rig.program.BackupPath;
        QCOMPARE(rig.read(backup + DB), loanFile("Second"));
        QCOMPARE(rig.read(backup + Prefs), prefsFile("second"));
        QCOMPARE(rig.read(backup + QStringLiteral("QuandrivolDB.bak")), loanFile("First"));
        QCOMPARE(rig.read(backup + QStringLiteral("QuandrivolPrefs.bak")), prefsFile("first"));
        // Save All runs once before each backup, so the tables are written before their files are
        // copied.
        QCOMPARE(rig.main.saveCalls, 2);
        // The settings file gets the path even when the default location was accepted.
        QCOMPARE(iniBackupPath(rig), backup);
        rig.verifyDone();
    }

    // No: the chosen folder, with or without its final separator, becomes the backup folder and is kept in
    // the settings file. Only the files that exist are copied, without a word about the missing one.
    void backupToAChosenFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("without final separator") << QStringLiteral("elsewhere/safe place");
        QTest::newRow("with final separator") << QStringLiteral("elsewhere/safe place/");
    }
    void backupToAChosenFolder()
    {
        QFETCH(QString, chosen);
        MaintenanceRig rig;
        rig.write(rig.program.DataPath + DB, loanFile("Only"));
        const QString folder = rig.dir.path() + QStringLiteral("/elsewhere/safe place/");
        QDir().mkpath(folder);
        expectBackupQuestion(rig, MsgAnswer::No);
        // The path the dialog returns may lack the final separator; the backup command must add
        // one before it stores BackupPath.
        rig.ui.answerFileDialog(rig.dir.path() + QLatin1Char('/') + chosen);
        expectBackupComplete(rig, folder);
        mnuBackup_Click(rig.program, rig.main);
        QCOMPARE(rig.ui.dialogTitles, QStringList {"Select destination for the backup files..."});
        QCOMPARE(rig.program.BackupPath, folder);
        QCOMPARE(iniBackupPath(rig), folder);
        QCOMPARE(rig.read(folder + DB), loanFile("Only"));
        // No preferences file was written, so only the records file appears, and no error is
        // reported for the other one.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {DB});
        rig.verifyDone();
    }

    void backupNotDone_data()
    {
        QTest::addColumn<bool>("saves");
        QTest::addColumn<int>("answer");
        // -1 means no question is scripted: when Save All fails, the command stops before asking.
        QTest::newRow("Save All failed") << false << -1;
        QTest::newRow("Cancel") << true << int(MsgAnswer::Cancel);
        QTest::newRow("no folder chosen") << true << int(MsgAnswer::No);
    }
    void backupNotDone()
    {
        QFETCH(bool, saves);
        QFETCH(int, answer);
        MaintenanceRig rig;
        fill(rig);
        rig.main.saves = saves;
        const QString backupPath = rig.program.BackupPath;
        if (answer >= 0)
            expectBackupQuestion(rig, MsgAnswer(answer));
        // No opens the folder dialog; an empty answer means the dialog was cancelled, and the
        // abort message follows.
        if (answer == int(MsgAnswer::No)) {
            rig.ui.answerFileDialog(QString());
            rig.ui.expectMessage(QStringLiteral("No directory was selected, backup aborted."),
                                 QStringLiteral("Backup Not Complete"), MsgButtons::OK, MsgIcon::None);
        }
        mnuBackup_Click(rig.program, rig.main);
        // In every row BackupPath stays, the old backup stays as it was, no ".bak" is made, and no
        // settings file is written.
        QCOMPARE(rig.program.BackupPath, backupPath);
        QCOMPARE(rig.read(backupPath + DB), loanFile("Backed"));
        QVERIFY(!QFile::exists(backupPath + QStringLiteral("QuandrivolDB.bak")));
        QVERIFY(!QFile::exists(rig.program.IniPath));
        rig.verifyDone();
    }

    // The backup folder of a new installation does not exist yet: backing up there makes it.
    void backupMakesTheMissingFolder()
    {
        MaintenanceRig rig;
        rig.write(rig.program.DataPath + DB, loanFile("Current"));
        // Checked first, so the test proves that the backup itself makes the folder.
        QVERIFY(!QFileInfo::exists(rig.program.BackupPath));
        expectBackupQuestion(rig, MsgAnswer::Yes);
        expectBackupComplete(rig, rig.program.BackupPath);
        mnuBackup_Click(rig.program, rig.main);
        QCOMPARE(rig.read(rig.program.BackupPath + DB), loanFile("Current"));
        rig.verifyDone();
    }

    // A backup folder that cannot be made (a file stands in its way): the first copy fails and is reported.
    void backupIntoAFolderThatCannotBeMade()
    {
        MaintenanceRig rig;
        rig.write(rig.program.DataPath + DB, loanFile("Current"));
        // A file named "blocked" stands where a folder of the backup path must go, so the backup
        // folder cannot be made.
        rig.write(rig.program.DataPath + QStringLiteral("blocked"), "a file, not a folder");
        rig.program.BackupPath = rig.program.DataPath + QStringLiteral("blocked/Backup/");
        expectBackupQuestion(rig, MsgAnswer::Yes);
        mnuBackup_Click(rig.program, rig.main);
        QCOMPARE(rig.ui.errors.size(), 1);
        // The report names the failing copy's destination, and the test expects error code 76 for
        // it.
        QVERIFY2(rig.ui.errors.first().startsWith(QStringLiteral(
                     "An error occurred while backing up the databases.\r\n\r\nErrorCode =  76 (")),
                 qPrintable(rig.ui.errors.first()));
        QVERIFY2(rig.ui.errors.first().contains(rig.program.BackupPath + DB),
                 qPrintable(rig.ui.errors.first()));
        // The failed attempt must not leave part of the folder path behind.
        QVERIFY(!QFileInfo::exists(rig.program.BackupPath));
        rig.ui.errors.clear();
        rig.verifyDone();
    }

    // A copy that fails part-way (a full disk) leaves the file it would have replaced whole.
    void failedCopyKeepsTheOlderBackup()
    {
        MaintenanceRig rig;
        fill(rig);
        QByteArray big = loanFile("Big");
        // Lines are added until the records file is at least 4000 bytes, twice the 2000-byte limit
        // set below, so its copy fails part-way.
        while (big.size() < 4000)
            big += "0x00000012,0x0004,\"another\",\"Another record line of the loan file\"\r\n";
        rig.write(rig.program.DataPath + DB, big);
        expectBackupQuestion(rig, MsgAnswer::Yes);
        {
            // The limit holds only inside this block, so the checks below read and compare files
            // without it.
            FileSizeLimit limit(2000);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            mnuBackup_Click(rig.program, rig.main);
        }
        QCOMPARE(rig.ui.errors.size(), 1);
        QVERIFY2(rig.ui.errors.first().startsWith(
                     QStringLiteral("An error occurred while backing up the databases.")),
                 qPrintable(rig.ui.errors.first()));
        // The older backup's records file still reads "Backed": the partial copy did not replace
        // it.
        QCOMPARE(rig.read(rig.program.BackupPath + DB), loanFile("Backed"));
        // The ".bak" also holds "Backed", since the older records file was rotated before the copy
        // failed.
        QCOMPARE(rig.read(rig.program.BackupPath + QStringLiteral("QuandrivolDB.bak")), loanFile("Backed"));
        QCOMPARE(QDir(rig.program.BackupPath).entryList(QDir::Files | QDir::Hidden).size(), 4);
        rig.ui.errors.clear();
        rig.verifyDone();
    }

    // The backup replaces the data files, the main window is closed (without saving: RestoreDone), and the
    // person is told how to bring the handheld up to date; a Palm installation gets merge files for the
    // next HotSync.
    void restoreOnEachInstallType_data()
    {
        QTest::addColumn<QString>("installType");
        QTest::addColumn<QString>("message");
        const QString closing
            = QStringLiteral("Database restore complete. The PC software will now be closed.\r\n\r\n");
        // Palm and WM each get their own advice on updating the handheld.
        QTest::newRow("Palm") << "Palm"
                              << closing
                + "You must perform a hotsync operation in order to update the handheld data files.\r\n\r\n"
                  "PLEASE HOTSYNC NOW.";
        QTest::newRow("WM") << "WM"
                            << closing
                + "You must Transfer PC Data to Handheld in order to update the handheld data files.\r\n\r\n"
                  "PLEASE TRANSFER NOW.";
        // An empty message means no "Restore Complete" box is scripted for BB and Win.
        QTest::newRow("BB") << "BB" << QString();
        QTest::newRow("Win") << "Win" << QString();
    }
    void restoreOnEachInstallType()
    {
        QFETCH(QString, installType);
        QFETCH(QString, message);
        MaintenanceRig rig;
        rig.program.InstallType = installType;
        fill(rig);
        expectRestoreQuestions(rig, MsgAnswer::Yes);
        if (!message.isEmpty())
            rig.ui.expectMessage(message, QStringLiteral("Restore Complete"), MsgButtons::OK, MsgIcon::None);
        // closeMain must be called once and Save All never, so the restored files are not
        // overwritten by the open tables.
        mnuRestore_Click(rig.program, rig.main);
        QCOMPARE(rig.read(rig.program.DataPath + DB), loanFile("Backed"));
        QCOMPARE(rig.read(rig.program.DataPath + Prefs), prefsFile("backed"));
        QVERIFY(rig.program.RestoreDone);
        QCOMPARE(rig.main.closeCalls, 1);
        QCOMPARE(rig.main.saveCalls, 0);
        QVERIFY(rig.ui.shown.first().defaultButton == MsgDefault::Second); // Enter keeps the data
        // Merge files (.cdi) are checked for every type: both files for Palm, none for the others.
        const QStringList mergeFiles = QDir(rig.program.DataPath).entryList({"*.cdi"}, QDir::Files);
        if (installType == QLatin1String("Palm")) {
            QCOMPARE(mergeFiles, QStringList({"QuandrivolDB.cdi", "QuandrivolPrefs.cdi"}));
            // The merge files: the header in MERGE mode, identities cleared, statuses as the handheld needs.
            QCOMPARE(rig.read(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdi")),
                     loanFile("Backed")
                         .replace("#SYNCMODE: REPLACE", "#SYNCMODE: MERGE")
                         .replace("0x00000011,0x0004,", "0x00000000,0x0000,"));
            // The preferences record keeps its 0x0002 while its identity is cleared; the loan
            // record above clears both.
            QCOMPARE(rig.read(rig.program.DataPath + QStringLiteral("QuandrivolPrefs.cdi")),
                     prefsFile("backed")
                         .replace("#SYNCMODE: REPLACE", "#SYNCMODE: MERGE")
                         .replace("0x00000021,0x0002,", "0x00000000,0x0002,"));
        } else {
            QVERIFY(mergeFiles.isEmpty());
        }
        rig.verifyDone();
    }

    // A folder chosen with or without its final separator; BackupPath stays. A backup without its
    // preferences file restores the records file only.
    void restoreFromAChosenFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("without final separator") << QStringLiteral("old backups");
        QTest::newRow("with final separator") << QStringLiteral("old backups/");
    }
    void restoreFromAChosenFolder()
    {
        QFETCH(QString, chosen);
        MaintenanceRig rig;
        fill(rig);
        // The chosen folder holds only an older records file, so the preferences file in the data
        // folder stays "current".
        const QString folder = rig.dir.path() + QStringLiteral("/old backups/");
        QDir().mkpath(folder);
        rig.write(folder + DB, loanFile("Older"));
        const QString backupPath = rig.program.BackupPath;
        // No to the default location opens the folder dialog. The rig's install type is WM, hence
        // the transfer advice.
        expectRestoreQuestions(rig, MsgAnswer::Yes, MsgAnswer::No);
        rig.ui.answerFileDialog(rig.dir.path() + QLatin1Char('/') + chosen);
        rig.ui.expectMessage(
            QStringLiteral("Database restore complete. The PC software will now be closed.\r\n\r\n"
                           "You must Transfer PC Data to Handheld in order to update the "
                           "handheld data files.\r\n\r\nPLEASE TRANSFER NOW."),
            QStringLiteral("Restore Complete"), MsgButtons::OK, MsgIcon::None);
        mnuRestore_Click(rig.program, rig.main);
        // BackupPath stays at the default: choosing a folder for one restore does not change it.
        QCOMPARE(rig.ui.dialogTitles, QStringList {"Select Backup Location"});
        QCOMPARE(rig.read(rig.program.DataPath + DB), loanFile("Older"));
        QCOMPARE(rig.read(rig.program.DataPath + Prefs), prefsFile("current"));
        QCOMPARE(rig.program.BackupPath, backupPath);
        QCOMPARE(rig.main.closeCalls, 1);
        rig.verifyDone();
    }

    // Every way the restore stops before copying: the data files stay, the program stays open.
    void restoreNotDone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("No") << "No" << QString();
        // Each reason stops the restore; the first row shows no message at all.
        QTest::newRow("no folder chosen") << "no folder"
                                          << "No directory was selected, restore aborted.";
        QTest::newRow("no records file") << "no records file"
                                         << "No backup files found, restore aborted.";
        QTest::newRow("records file is a folder") << "records folder"
                                                  << "No backup files found, restore aborted.";
    }
    void restoreNotDone()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        MaintenanceRig rig;
        // Palm, so a completed restore would write .cdi files. The absence of those files shows
        // the restore stopped before copying.
        rig.program.InstallType = QStringLiteral("Palm");
        fill(rig);
        if (how == QLatin1String("No")) {
            expectRestoreQuestions(rig, MsgAnswer::No);
        } else if (how == QLatin1String("no folder")) {
            expectRestoreQuestions(rig, MsgAnswer::Yes, MsgAnswer::No);
            rig.ui.answerFileDialog(QString());
        } else {
            // The backup lacks its records file. In the folder row, a folder with that name stands
            // in its place and must not count as the file.
            QFile::remove(rig.program.BackupPath + DB);
            if (how == QLatin1String("records folder"))
                QDir().mkpath(rig.program.BackupPath + DB);
            expectRestoreQuestions(rig, MsgAnswer::Yes);
        }
        if (!message.isEmpty())
            rig.ui.expectMessage(message, QStringLiteral("Restore Aborted"), MsgButtons::OK, MsgIcon::None);
        mnuRestore_Click(rig.program, rig.main);
        QCOMPARE(rig.read(rig.program.DataPath + DB), loanFile("Current"));
        QCOMPARE(rig.read(rig.program.DataPath + Prefs), prefsFile("current"));
        QVERIFY(!rig.program.RestoreDone);
        QCOMPARE(rig.main.closeCalls, 0);
        QVERIFY(QDir(rig.program.DataPath).entryList({"*.cdi"}, QDir::Files).isEmpty());
        rig.verifyDone();
    }

    // A data file that cannot be replaced (read-only) stops the restore through the error report: the
    // program stays open and will save its tables as usual.
    void restoreFailsToCopy()
    {
        MaintenanceRig rig;
        fill(rig);
        const QString db = rig.program.DataPath + DB;
        // The records file cannot be written, so its replacement fails.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        expectRestoreQuestions(rig, MsgAnswer::Yes);
        mnuRestore_Click(rig.program, rig.main);
        // Write permission is given back before the checks, since a failing QCOMPARE returns at
        // once and would skip any later line.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(rig.ui.errors.size(), 1);
        QVERIFY2(rig.ui.errors.first().startsWith(QStringLiteral("An error occurred while restoring data.")),
                 qPrintable(rig.ui.errors.first()));
        // The report names the data file that could not be replaced.
        QVERIFY2(rig.ui.errors.first().contains(db), qPrintable(rig.ui.errors.first()));
        QCOMPARE(rig.read(db), loanFile("Current"));
        QVERIFY(!rig.program.RestoreDone);
        QCOMPARE(rig.main.closeCalls, 0);
        rig.ui.errors.clear();
        rig.verifyDone();
    }

    // A backup file that is not a whole data file of the program's is refused, naming it and why, before
    // anything is overwritten: the records file is not restored when the preferences file is refused.
    void restoreRefusesAnUnreadableSource_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        const QString noHeader = QStringLiteral("The file does not begin with a header line.");
        // Binary bytes followed by text lines; the first line is not a header.
        QTest::newRow("records file of another program")
            << DB << QByteArray("PK\x03\x04\x14\x00\x06\x00garbage\r\nmore") << noHeader;
        QTest::newRow("preferences file of text")
            << Prefs << QByteArray("Dear diary,\r\ntoday I backed up.\r\n") << noHeader;
        QTest::newRow("empty records file") << DB << QByteArray() << QStringLiteral("The file is empty.");
        QTest::newRow("blank preferences file") << Prefs << QByteArray("\r\n\r\n  \r\n") << noHeader;
        // The program's own backup, damaged.
        const QByteArray two = loanFile("Current").replace("#RECCNT: 1", "#RECCNT: 2")
            + loanFile("Second").split('\n').at(4) + '\n';
        QTest::newRow("cut in the middle of a record")
            << DB << two.left(two.size() - 60)
            << QStringLiteral("The file ends in the middle of a line: it was cut short.");
        // Header and records are whole, but the count of 3 disagrees with the one record.
        QTest::newRow("fewer records than the header counts")
            << DB << loanFile("Current").replace("#RECCNT: 1", "#RECCNT: 3")
            << QStringLiteral("Its header counts 3 records, but it holds 1.");
        QTest::newRow("a record short of fields")
            << DB << loanFile("Current").replace(",\"\"\r\n", "\r\n")
            << QStringLiteral("Line 5 is not a whole record of 23 fields.");
        // Only the identity line, without FLDCNT and RECCNT.
        QTest::newRow("header without counts")
            << Prefs << QByteArray("#CDBID: ZELK\r\n0x00000021,0x0002,\"units\",\"x\",\"\",\"\",,,\r\n")
            << QStringLiteral("Its header does not give the number of fields and of records.");
        // One mebibyte of bytes from a linear congruential sequence seeded with 7, taking the top
        // byte of each state, so every run uses the same contents.
        QByteArray noise(1 << 20, '\0');
        quint32 seed = 7;
        for (char &c : noise) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        noise.prepend("#\n"); // a line beginning with "#" is no header of counts
        // The final newline makes the file end on a whole line, so the refusal comes from the
        // header and not from a cut-short file.
        noise.append('\n');
        QTest::newRow("random bytes")
            << DB << noise << QStringLiteral("Its header does not give the number of fields and of records.");
    }
    // Palm type and a full backup in place. Only the file under test is damaged, so the refusal
    // must come before any file is copied.
    void restoreRefusesAnUnreadableSource()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        MaintenanceRig rig;
        rig.program.InstallType = QStringLiteral("Palm");
        fill(rig);
        // The damaged contents replace just one of the backup's two files.
        rig.write(rig.program.BackupPath + file, contents);
        expectRestoreQuestions(rig, MsgAnswer::Yes);
        rig.ui.expectMessage(QStringLiteral("The backup file ") + rig.program.BackupPath + file
                                 + QStringLiteral(" is not a data file this program can read.\r\n\r\n")
                                 + reason + QStringLiteral("\r\n\r\nNothing has been restored."),
                             QStringLiteral("Restore Aborted"), MsgButtons::OK, MsgIcon::Exclamation);
        mnuRestore_Click(rig.program, rig.main);
        QCOMPARE(rig.read(rig.program.DataPath + DB), loanFile("Current"));
        QCOMPARE(rig.read(rig.program.DataPath + Prefs), prefsFile("current"));
        QVERIFY(!rig.program.RestoreDone);
        QCOMPARE(rig.main.closeCalls, 0);
        rig.verifyDone();
    }

    // The scenarios' extra payments are backed up with the data files (the earlier backup's as ".bak") and
    // restored with them; a backup without them leaves the restored scenarios without any, and a damaged one
    // stops the restore before anything is replaced.
    void extrasGoWithTheBackup()
    {
        MaintenanceRig rig;
        // The extras file is named by ScenarioExtras::FileName, so the test follows whatever that
        // name is.
        rig.program.InstallType = QStringLiteral("Win"); // no message after the restore
        QDir().mkpath(rig.program.BackupPath);
        const QString extrasFile = ScenarioExtras::FileName;
        ScenarioExtras::ByKey first, second;
        // The two generations differ (a recurring amount against one one-time payment), so the
        // comparisons show which generation ended up where.
        first[QStringLiteral("current")].recurring = 100;
        second[QStringLiteral("current")].oneTime = {{12, QString(), 5000}};
        // Two backups in a row, so the second moves the first's extras to ".bak".
        for (const ScenarioExtras::ByKey &extras : {first, second}) {
            rig.write(rig.program.DataPath + DB, loanFile("Current"));
            rig.write(rig.program.DataPath + extrasFile, ScenarioExtras::toBytes(extras));
            expectBackupQuestion(rig, MsgAnswer::Yes);
            expectBackupComplete(rig, rig.program.BackupPath);
            mnuBackup_Click(rig.program, rig.main);
        }
        QCOMPARE(rig.read(rig.program.BackupPath + extrasFile), ScenarioExtras::toBytes(second));
        QCOMPARE(rig.read(rig.program.BackupPath + QStringLiteral("QuandrivolExtras.bak")),
                 ScenarioExtras::toBytes(first));

        // Restored: the backup's extras; the replaced ones kept beside them until the next start.
        rig.write(rig.program.DataPath + extrasFile, ScenarioExtras::toBytes(first));
        expectRestoreQuestions(rig, MsgAnswer::Yes);
        mnuRestore_Click(rig.program, rig.main);
        QCOMPARE(rig.read(rig.program.DataPath + extrasFile), ScenarioExtras::toBytes(second));
        // The replaced extras are kept beside the restored file under a ".before-restore" name.
        QCOMPARE(rig.read(rig.program.DataPath + extrasFile + QStringLiteral(".before-restore")),
                 ScenarioExtras::toBytes(first));
        rig.verifyDone();
    }

    void restoreWithoutOrWithDamagedExtras_data()
    {
        // Null, not merely empty: isNull below decides whether a backup extras file is written at
        // all.
        QTest::addColumn<QByteArray>("backedExtras"); // null: the backup has none
        QTest::addColumn<bool>("restored");
        QTest::newRow("an older backup without extras") << QByteArray() << true;
        QTest::newRow("damaged extras") << QByteArray("{\"format\": \"something else\"}") << false;
    }
    void restoreWithoutOrWithDamagedExtras()
    {
        QFETCH(QByteArray, backedExtras);
        QFETCH(bool, restored);
        MaintenanceRig rig;
        rig.program.InstallType = QStringLiteral("Win");
        fill(rig);
        ScenarioExtras::ByKey current;
        current[QStringLiteral("current")].recurring = 100;
        const QString extrasFile = ScenarioExtras::FileName;
        rig.write(rig.program.DataPath + extrasFile, ScenarioExtras::toBytes(current));
        // An empty but non-null array would write an empty file; only a null one leaves the backup
        // without extras.
        if (!backedExtras.isNull())
            rig.write(rig.program.BackupPath + extrasFile, backedExtras);
        expectRestoreQuestions(rig, MsgAnswer::Yes);
        if (!restored)
            rig.ui.expectMessage(QStringLiteral("The backup file ") + rig.program.BackupPath + extrasFile
                                     + QStringLiteral(" is not an extra payments file this program can read."
                                                      "\r\n\r\nIt is not an extra payments file.\r\n\r\n"
                                                      "Nothing has been restored."),
                                 QStringLiteral("Restore Aborted"), MsgButtons::OK, MsgIcon::Exclamation);
        mnuRestore_Click(rig.program, rig.main);
        QCOMPARE(rig.program.RestoreDone, restored);
        // A refused extras file also keeps the records file: all checks come before the first file
        // is replaced.
        QCOMPARE(rig.read(rig.program.DataPath + DB), restored ? loanFile("Backed") : loanFile("Current"));
        // A backup without extras restores an empty set, toBytes of an empty map, and not the
        // extras that were current.
        QCOMPARE(rig.read(rig.program.DataPath + extrasFile),
                 restored ? ScenarioExtras::toBytes({}) : ScenarioExtras::toBytes(current));
        rig.verifyDone();
    }
};

// No widget is built here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(tst_BackupRestore)
#include "tst_backuprestore.moc"
