// The File menu's backup, restore and handheld transfer through the real main window: Save All before
// the data leaves, and no save after the data files were replaced.
#include "../mainwindow/MainFixture.h"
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
    std::unique_ptr<MainFixture> f;

    bool start(const QString &installType)
    {
        WriteRegistryValue(f->program, RegRoot::CurrentUser, ProductRegistryKey,
                           QStringLiteral("install_type"), installType);
        f->writeLoans({loanLineNamed("Barn")});
        return f->start();
    }

    void trigger(const char *action) { f->control<QAction>(action)->trigger(); }

    // An unsaved change in the editor: the record's new name.
    void rename(const QString &name)
    {
        f->type("txtName", name);
        QVERIFY(f->main->isEditing());
    }

    bool fileHolds(const QString &path, const QByteArray &text) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

private slots:
    void init() { f = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void menuEntries()
    {
        QVERIFY(start(QStringLiteral("WM")));
        QCOMPARE(f->control<QAction>("mnuBackup")->text(), QStringLiteral("&Backup Records..."));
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
        QVERIFY(fileHolds(f->program.BackupPath + QStringLiteral("QuandrivolDB.cdb"), "\"Stable\""));
        QVERIFY(!f->main->isEditing());
    }

    // The restored files are what the next start loads: the window closes without writing its tables over
    // them, even with a change in the editor (whose question is answered "do not go back").
    void restoreClosesWithoutSaving_data()
    {
        QTest::addColumn<QString>("installType");
        QTest::addColumn<QString>("message");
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
        backup.write(MainFixture::header(QString(23, QLatin1Char('S')), 1) + loanLineNamed("Restored"));
        backup.close();
        rename(QStringLiteral("Edited"));

        f->ui.expectMessage(
            QStringLiteral("Do you wish to OVERWRITE your existing data with data from a previous "
                           "backup?\r\n\r\nAll data on the PC and the handheld device will be "
                           "replaced with data from the selected backup. "),
            QStringLiteral("Restore Previous Backup"), MsgButtons::YesNo, MsgIcon::None, MsgAnswer::Yes);
        f->ui.expectMessage(
            QStringLiteral("Do you want to restore from this location:\r\n\r\n") + f->program.BackupPath,
            QStringLiteral("Restore Data Files"), MsgButtons::YesNo, MsgIcon::None, MsgAnswer::Yes);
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
        f->ui.expectMessage(QStringLiteral("You have made changes that have not been saved.\r\n\r\n"
                                           "Do you want to go back and save changes?"),
                            QStringLiteral("Changes Not Saved"), MsgButtons::YesNo, MsgIcon::None,
                            MsgAnswer::No);
        trigger("mnuRestore");
        QVERIFY(!f->main->isVisible());
        QVERIFY(f->program.RestoreDone);
        QCOMPARE(f->loanLines(), QList<QByteArray>({loanLineNamed("Restored").trimmed()}));
        QCOMPARE(QFile::exists(f->dataPath + QStringLiteral("QuandrivolDB.cdi")),
                 installType == QLatin1String("Palm"));
    }

    // The handheld's files replace the data files and the program ends at once: no question about the
    // editor's change, nothing written over the retrieved files.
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
        f->main->saveBeforeQuit(true); // the end of the session after the window went
        f->main.reset();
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
        QVERIFY(fileHolds(f->program.AppPath + QStringLiteral("sent.cdb"), "\"Sent\""));
        QVERIFY(f->main->isVisible());
        QVERIFY(!f->program.RetrieveDone);
    }
};

QTEST_MAIN(tst_MainMaintenance)
#include "tst_mainmaintenance.moc"
