/*
 * These tests check config_registry, which runs at program start: it finds or creates the data
 * folder, copies the shipped files on a first run, and compares the installation type and date
 * stored under HKLM with those under HKCU. From that comparison it may ask about a conversion or
 * run a handheld installation, and it logs every step to setuplog.txt. Each test gets a fresh
 * SetupFixture in init, which fills the application folder with shipped files. The test then sets
 * registry values, queues the message boxes it expects along with their answers through
 * f->ui.expectMessage, and calls config_registry. Finally it compares the program fields, the
 * registry values, the files and the exact log text. cleanup calls finish on the fixture before
 * destroying it.
 */
#include "Settings.h"
#include "SetupFixture.h"

#include <QFileInfo>
#include <QLocale>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::RegRoot;

namespace {

// Log lines and messages end with CR LF, and the expected texts are built with the same ending.
const QString CrLf = QStringLiteral("\r\n");

// This closing block follows each installation step in the log; the date is written as the
// placeholder <date>, and the closing rule is 33 dashes.
QString doneWithConfig()
{
    return QStringLiteral("\r\nDone with config for Quandrivol\r\nVersion = 5.0.1\r\nDate = <date>\r\n\r\n")
        + QString(33, QLatin1Char('-')) + CrLf;
}

} // namespace

class tst_ConfigRegistry : public QObject
{
    Q_OBJECT
private:
    // A new fixture is made in init and dropped in cleanup, so no registry value or file carries
    // over from one test to the next.
    std::unique_ptr<SetupFixture> f;
    // init sets this from the fixture's documents folder; a test that moves the documents folder
    // must set it again, because the log helpers below read it.
    QString m_newData; // where a first run puts the data

    // The first-run notice is queued as a plain OK box with no icon; config_registry must show it,
    // and in this order among the other queued messages.
    void expectFirstRunMessage()
    {
        f->ui.expectMessage(
            QStringLiteral("It appears this is the first time this program has been run.\r\n\r\n"
                           "Please wait while program settings are configured..."),
            QStringLiteral("Quandrivol Zuza - Configuration"), MsgButtons::OK, MsgIcon::None);
    }
    // These are the values the installer stores for the machine, under HKLM.
    void setInstaller(const QString &type, const QString &date)
    {
        f->setRegistry(RegRoot::LocalMachine, QStringLiteral("install_type"), type);
        f->setRegistry(RegRoot::LocalMachine, QStringLiteral("install_date"), date);
    }
    // These are the user's own values, under HKCU; data_path says where the data folder is.
    void setUser(const QString &dataPath, const QString &type, const QString &date)
    {
        f->setRegistry(RegRoot::CurrentUser, QStringLiteral("data_path"), dataPath);
        f->setRegistry(RegRoot::CurrentUser, QStringLiteral("install_type"), type);
        f->setRegistry(RegRoot::CurrentUser, QStringLiteral("install_date"), date);
    }
    // Reads a value back from HKCU, to check what config_registry stored there.
    QString user(const QString &name) { return f->registryValue(RegRoot::CurrentUser, name); }
    // This is the log's opening on a first run. It ends with data_path being set to m_newData, so
    // it must be built after any change to m_newData.
    QString firstRunLogStart()
    {
        return QStringLiteral(
                   "Data path was blank, must be first run of Quandrivol\r\nVersion = 5.0.1\r\n"
                   "Date = <date>\r\n\r\nCreate Registry Key: HKCU\\Software\\Orlenquist\\Quandrivol\r\n"
                   "Set Registry: HKCU / data_path = ")
            + m_newData + CrLf;
    }
    // These lines are logged when no loan file (QuandrivolDB.cdb) is in the data folder and the
    // shipped .cdb files are copied from AppPath.
    QString copyLog()
    {
        return QStringLiteral("Did not find database:") + m_newData + QStringLiteral("QuandrivolDB.cdb\r\n")
            + QStringLiteral("About to copy CDBs...\r\n   FROM: ") + f->program.AppPath
            + QStringLiteral("\r\n     TO: ") + m_newData + CrLf;
    }

private slots:
    // The shipped settings file points DataPath at the program folder, so tests can check that the
    // copy in the data folder no longer does.
    void init()
    {
        f = std::make_unique<SetupFixture>();
        m_newData = f->documents + QStringLiteral("Quandrivol/");
        const QString app = f->program.AppPath;
        SetupFixture::writeFile(app + QStringLiteral("QuandrivolDB.cdb"), "shipped loans");
        SetupFixture::writeFile(app + QStringLiteral("QuandrivolPrefs.cdb"), "shipped prefs");
        SetupFixture::writeFile(app + QStringLiteral("quandrivolplus.ini"),
                                "[Main]\r\nDataPath=C:\\Program Files\\Quandrivol\\\r\nPrintFormat=1\r\n");
        SetupFixture::writeFile(app + QStringLiteral("graphics/product.png"), "shipped picture");
        SetupFixture::writeFile(app + QStringLiteral("graphics/logo.png"), "shipped logo");
    }
    // The default locale is set back to C, because firstRunWithNoValues changes it and the next
    // test must not inherit that.
    void cleanup()
    {
        f->finish();
        f.reset();
        QLocale::setDefault(QLocale::c());
    }

    void firstRunWithNoValues()
    {
        // The log's month names are English whatever the user's language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        expectFirstRunMessage();
        // With no HKCU values at all, the HKCU install_type is blank; the log shows this leads to
        // an update that takes the type and date from HKLM.
        QVERIFY(config_registry(f->program, f->env));

        QCOMPARE(f->program.DataPath, m_newData);
        QCOMPARE(f->program.InstallType, QStringLiteral("Win"));
        QCOMPARE(f->program.IniPath, m_newData + QStringLiteral("quandrivolplus.ini"));
        QCOMPARE(f->program.BackupPath, m_newData + QStringLiteral("Backup/"));
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolDB.cdb")), "shipped loans");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolPrefs.cdb")), "shipped prefs");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("graphics/product.png")),
                 "shipped picture");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("graphics/logo.png")), "shipped logo");
        // The copied settings no longer point back to where they came from.
        const QString ini = m_newData + QStringLiteral("quandrivolplus.ini");
        QCOMPARE(ReadIni(f->program, QStringLiteral("Main"), QStringLiteral("DataPath"),
                         QStringLiteral("<none>"), ini),
                 QString());
        QCOMPARE(ReadIni(f->program, QStringLiteral("Main"), QStringLiteral("PrintFormat"), QString(), ini),
                 QStringLiteral("1"));
        QCOMPARE(user(QStringLiteral("data_path")), m_newData);
        QCOMPARE(user(QStringLiteral("install_type")), QStringLiteral("Win"));
        QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("12/01/2026"));
        QCOMPARE(
            SetupFixture::setupLog(m_newData),
            firstRunLogStart() + copyLog() + QStringLiteral("InstallType blank - need to update install\r\n")
                + QStringLiteral("update_install = True\r\nRead Registry: HKLM / install_type = Win\r\n")
                + QStringLiteral("Read Registry: HKLM / install_date = 12/01/2026\r\n")
                + SetupFixture::startBlock(QStringLiteral("Win")) + SetupFixture::endLine()
                + QStringLiteral("Set Registry: HKCU / install_type = Win\r\n")
                + QStringLiteral("Set Registry: HKCU / install_date = 12/01/2026\r\n") + doneWithConfig());

        // The next start finds everything in place and says nothing.
        f->program.DataPath.clear();
        // The log is saved here so the second start can be shown to add nothing to it.
        const QByteArray logBefore = SetupFixture::readFile(m_newData + QStringLiteral("setuplog.txt"));
        // DataPath was cleared above, so this start must recover it from the registry without the
        // first-run message.
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(f->program.DataPath, m_newData);
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("setuplog.txt")), logBefore);
    }

    // A registered folder that has the prefs file but no QuandrivolDB.cdb is not used: the start
    // counts as a first run, and the data goes to the documents folder.
    void registeredFolderWithoutItsLoanFileIsAFirstRun()
    {
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        const QString old = f->dir.path() + QStringLiteral("/old data/");
        SetupFixture::writeFile(old + QStringLiteral("QuandrivolPrefs.cdb"), "old prefs");
        setUser(old, QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        expectFirstRunMessage();
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(f->program.DataPath, m_newData);
        QCOMPARE(user(QStringLiteral("data_path")), m_newData);
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolDB.cdb")), "shipped loans");
        // The type and date were already this installation's: nothing is installed.
        QCOMPARE(SetupFixture::setupLog(m_newData), firstRunLogStart() + copyLog() + doneWithConfig());
    }

    // A backslash is part of a folder's name here: the registered folder is that folder, never another one
    // (which would make the start a first run with an empty data folder).
    void registeredFolderWithBackslashIsThatFolder_data()
    {
        QTest::addColumn<QString>("name"); // the data folder's name below the temporary folder
        QTest::addColumn<QString>("registered"); // what data_path holds, after the temporary folder
        // In this row the registered path ends with a separator, after the backslash name.
        QTest::newRow("backslash inside") << "loans\\2026"
                                          << "loans\\2026/";
        // In this row the registered path has no trailing separator: its last character is the
        // backslash, which is part of the name.
        QTest::newRow("backslash at the end, no separator") << "loans\\"
                                                            << "loans\\";
    }
    void registeredFolderWithBackslashIsThatFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, registered);
        const QString root = f->dir.path() + QLatin1Char('/');
        SetupFixture::writeFile(root + name + QStringLiteral("/QuandrivolDB.cdb"), "my loans");
        // The folders a backslash would be read as hold loans too: they must not be taken.
        SetupFixture::writeFile(root + QStringLiteral("loans/2026/QuandrivolDB.cdb"), "other loans");
        // These decoy folders are where a backslash would lead if it were read as a separator, so
        // taking either one shows up as "other loans".
        SetupFixture::writeFile(root + QStringLiteral("loans/QuandrivolDB.cdb"), "other loans");
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        setUser(root + registered, QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        // No message is queued here, so a first-run notice would fail the test; the registered
        // folder must be found as it is.
        QVERIFY(config_registry(f->program, f->env));
        // DataPath always ends with '/', even when the registered value did not.
        QCOMPARE(f->program.DataPath, root + name + QLatin1Char('/'));
        QCOMPARE(SetupFixture::readFile(f->program.DataPath + QStringLiteral("QuandrivolDB.cdb")),
                 "my loans");
    }

    // A first run into a documents folder whose name holds a backslash: the registry keeps that folder
    // exactly, and the next start finds it.
    void firstRunIntoFolderWithBackslash()
    {
        // The documents folder's own name holds a backslash, so the new data folder's path does
        // too.
        f->env.documentsFolder = f->dir.path() + QStringLiteral("/my\\documents/");
        m_newData = f->env.documentsFolder + QStringLiteral("Quandrivol/");
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        expectFirstRunMessage();
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(f->program.DataPath, m_newData);
        QCOMPARE(user(QStringLiteral("data_path")), m_newData);
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolDB.cdb")), "shipped loans");
        // No my/documents folder appears, so the backslash was never turned into a path separator
        // when folders were created.
        QVERIFY(!QFileInfo::exists(f->dir.path() + QStringLiteral("/my/documents")));
        f->program.DataPath.clear();
        QVERIFY(config_registry(f->program, f->env)); // no first-run message
        QCOMPARE(f->program.DataPath, m_newData);
    }

    // A read-only HKEY_CURRENT_USER.reg: the values cannot be written. That is told once, with the file and
    // the reason, and the setup log says what was not written instead of claiming it was.
    void unwritableRegistryIsToldOnceAndNotLoggedAsWritten()
    {
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        const QString file = f->dir.path() + QStringLiteral("/registry/HKEY_CURRENT_USER.reg");
        SetupFixture::writeFile(file, "Windows Registry Editor Version 5.00\r\n");
        // Owner, group and other get read permission only, which makes the HKCU registry file
        // impossible to write.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString reason
            = QStringLiteral("The registry file \"%1\" is read-only: HKEY_CURRENT_USER cannot be "
                             "changed.")
                  .arg(file);
        expectFirstRunMessage();
        // This warning is queued once for the failed key and all three failed values, with the
        // reason and the file named once.
        f->ui.expectMessage(
            QStringLiteral("The program's settings cannot be saved in the registry:\r\n\r\n") + reason
                + QStringLiteral("\r\n\r\nUntil they can be saved, the program sets itself up "
                                 "again at every start."),
            QStringLiteral("Quandrivol Zuza - Configuration"), MsgButtons::OK, MsgIcon::Exclamation);
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(f->program.DataPath, m_newData);
        QCOMPARE(f->program.InstallType, QStringLiteral("Win"));
        const QString log = SetupFixture::setupLog(m_newData);
        QVERIFY2(!log.contains(QStringLiteral("Set Registry: HKCU")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("Create Registry Key")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(
                                  "Cannot create Registry Key: HKCU\\Software\\Orlenquist\\Quandrivol\r\n   ")
                              + reason + QStringLiteral("\r\n")),
                 qPrintable(log));
        // Every value that could not be written gets its own "Cannot set" line, and the reason
        // follows on an indented line.
        for (const QString &line : {QStringLiteral("Cannot set Registry: HKCU / data_path = ") + m_newData,
                                    QStringLiteral("Cannot set Registry: HKCU / install_type = Win"),
                                    QStringLiteral("Cannot set Registry: HKCU / install_date = 12/01/2026")})
            QVERIFY2(log.contains(line + QStringLiteral("\r\n   ")),
                     qPrintable(line + QStringLiteral(" in ") + log));
        // The read-only registry file is left exactly as it was.
        QCOMPARE(SetupFixture::readFile(file), QByteArray("Windows Registry Editor Version 5.00\r\n"));
    }

    // On a first run, existing data files (hidden ones too) and the settings file stay as they
    // are, and only the missing loan file is copied. Graphics are always replaced with the shipped
    // ones.
    void firstRunKeepsDataFilesAndSettingsButRenewsGraphics()
    {
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        SetupFixture::writeFile(m_newData + QStringLiteral("QuandrivolPrefs.cdb"), "my prefs");
        SetupFixture::writeFile(m_newData + QStringLiteral(".hidden.cdb"), "mine");
        SetupFixture::writeFile(f->program.AppPath + QStringLiteral(".hidden.cdb"), "shipped");
        SetupFixture::writeFile(m_newData + QStringLiteral("quandrivolplus.ini"),
                                "[Main]\r\nDataPath=mine\r\n");
        SetupFixture::writeFile(m_newData + QStringLiteral("graphics/logo.png"), "old logo");
        expectFirstRunMessage();
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolDB.cdb")), "shipped loans");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolPrefs.cdb")), "my prefs");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral(".hidden.cdb")), "mine");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("quandrivolplus.ini")),
                 "[Main]\r\nDataPath=mine\r\n");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("graphics/logo.png")), "shipped logo");
    }

    // The shipped settings point BackupPath into the program files folder. The first run copies
    // those backups into backup/ under the new data folder and writes the new path into the copied
    // settings file.
    void backupsLeaveTheProgramFilesFolder()
    {
        setInstaller(QStringLiteral("Win"), QStringLiteral("12/01/2026"));
        const QString oldBackup = f->env.programFilesFolder + QStringLiteral("Quandrivol/Backup/");
        SetupFixture::writeFile(oldBackup + QStringLiteral("QuandrivolDB.cdb.bak"), "backed up");
        SetupFixture::writeFile(f->program.AppPath + QStringLiteral("quandrivolplus.ini"),
                                "[Main]\r\nBackupPath=" + oldBackup.toUtf8() + "\r\n");
        expectFirstRunMessage();
        QVERIFY(config_registry(f->program, f->env));
        const QString backup = m_newData + QStringLiteral("backup/");
        QCOMPARE(f->program.BackupPath, backup);
        QCOMPARE(SetupFixture::readFile(backup + QStringLiteral("QuandrivolDB.cdb.bak")), "backed up");
        QCOMPARE(ReadIni(f->program, QStringLiteral("Main"), QStringLiteral("BackupPath"), QString(),
                         m_newData + QStringLiteral("quandrivolplus.ini")),
                 backup);
    }

    void tooManyDataFilesEndTheConfiguration()
    {
        // These 40 extra files plus the two shipped .cdb files make 42, more than the 40 that can
        // be copied.
        for (int i = 1; i <= 40; ++i)
            SetupFixture::writeFile(f->program.AppPath + QStringLiteral("extra%1.cdb").arg(i), "x");
        expectFirstRunMessage();
        try {
            config_registry(f->program, f->env);
            // Reaching this line means config_registry returned where it should have thrown.
            QFAIL("a 41st data file must end the configuration");
        } catch (const ContextError &error) {
            QCOMPARE(error.context(), QStringLiteral("in config_registry"));
            QCOMPARE(error.description(),
                     QStringLiteral("The folder %1 holds 42 data files (*.cdb); at most 40 can be copied.")
                         .arg(f->program.AppPath));
        }
        // The count is checked before any copy, so no .cdb file reaches the new data folder, while
        // data_path, stored earlier, stays.
        QCOMPARE(QDir(m_newData).entryList({QStringLiteral("*.cdb")}, QDir::Files), QStringList());
        // The steps done before remain.
        QCOMPARE(user(QStringLiteral("data_path")), m_newData);
    }

    // Same type, new installation: a Windows-only installation has nothing to install and says so at every
    // start; a handheld installation runs again.
    void sameTypeNewDate_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("Windows only") << QStringLiteral("Win");
        QTest::newRow("Blackberry") << QStringLiteral("BB");
    }
    void sameTypeNewDate()
    {
        QFETCH(QString, type);
        // f->dataPath is a data folder that already has its loan file, so this start is not a
        // first run.
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolDB.cdb"), "loans");
        setInstaller(type, QStringLiteral("12/01/2026"));
        setUser(f->dataPath, type, QStringLiteral("06/01/2025"));
        const QString datesLine
            = QStringLiteral("Dates of HKLM & HKCU don't match, set update flag if not Windows only\r\n");
        // For a Windows-only install, both starts log the date mismatch and keep the old HKCU
        // date, so the line is logged again at every start.
        if (type == QLatin1String("Win")) {
            for (int start = 1; start <= 2; ++start)
                QVERIFY(config_registry(f->program, f->env));
            QCOMPARE(SetupFixture::setupLog(f->dataPath), datesLine + datesLine);
            QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("06/01/2025"));
            return;
        }
        // A Blackberry installation needs this loader file in AppPath; after its instructions are
        // shown, the HKCU date is updated, so the next start would not install again.
        SetupFixture::writeFile(f->program.AppPath + QStringLiteral("quandrivol.alx"), "loader");
        f->ui.expectMessage(SetupFixture::blackberryInstructions(f->program.AppPath),
                            QStringLiteral("Quandrivol - Blackberry Installation Instructions"),
                            MsgButtons::OK, MsgIcon::None);
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("12/01/2026"));
        QCOMPARE(
            SetupFixture::setupLog(f->dataPath),
            datesLine + QStringLiteral("update_install = True\r\nRead Registry: HKLM / install_type = BB\r\n")
                + QStringLiteral("Read Registry: HKLM / install_date = 12/01/2026\r\n")
                + SetupFixture::startBlock(QStringLiteral("BB"))
                + QStringLiteral("Prompt user to do install for Blackberry\r\n") + SetupFixture::endLine()
                + QStringLiteral("Set Registry: HKCU / install_type = BB\r\n")
                + QStringLiteral("Set Registry: HKCU / install_date = 12/01/2026\r\n") + doneWithConfig());
    }

    // A conversion is asked about only between two known platforms: with the machine's type missing or
    // either type unknown, nothing is asked and nothing changes.
    void unknownTypeIsNoConversion_data()
    {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QString>("machineType"); // null: the machine key is missing
        QTest::newRow("unknown type, machine key missing") << "XX" << QString();
        QTest::newRow("Palm, machine key missing") << "Palm" << QString();
        QTest::newRow("unknown type, Windows only") << "XX"
                                                    << "Win";
        QTest::newRow("Windows Mobile, unknown machine type") << "WM"
                                                              << "Mac";
    }
    void unknownTypeIsNoConversion()
    {
        QFETCH(QString, userType);
        QFETCH(QString, machineType);
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolDB.cdb"), "loans");
        // A null machineType leaves the HKLM values unset.
        if (!machineType.isNull())
            setInstaller(machineType, QStringLiteral("12/01/2026"));
        setUser(f->dataPath, userType, QStringLiteral("06/01/2025"));
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(f->program.InstallType, userType);
        QCOMPARE(user(QStringLiteral("install_type")), userType);
        QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("06/01/2025"));
        // When the machine type is missing it adds nothing to the log line; for example, for the
        // first row it reads "HKLM / install_type =  are not both known", with two blanks.
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 QStringLiteral("Install Types AND Dates did not match, but HKCU / install_type = ")
                     + userType + QStringLiteral(" and HKLM / install_type = ") + machineType
                     + QStringLiteral(" are not both known: nothing converted\r\n"));
    }

    void changedTypeAndDateAnsweredNo()
    {
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolDB.cdb"), "loans");
        setInstaller(QStringLiteral("WM"), QStringLiteral("12/01/2026"));
        setUser(f->dataPath, QStringLiteral("Palm"), QStringLiteral("06/01/2025"));
        // The queued No answers the conversion question, and no second message is expected after
        // it.
        f->ui.expectMessage(
            QStringLiteral(
                "IMPORTANT:\r\n\r\nA more recent install or update for Quandrivol Zuza has been done.\r\n"
                "\r\nDo you want to convert from a \r\n\r\nWindows PC and Palm OS handheld\r\n\r\ninstall, "
                "to a \r\n\r\nWindows PC and Windows Mobile handheld\r\n\r\ninstall?"),
            QStringLiteral("Quandrivol Updated"), MsgButtons::YesNo, MsgIcon::None, MsgAnswer::No);
        QVERIFY(config_registry(f->program, f->env));
        // Enter keeps everything as it is.
        QVERIFY(f->ui.shown.last().defaultButton == MsgDefault::Second);
        QCOMPARE(f->program.InstallType, QStringLiteral("Palm"));
        QCOMPARE(f->program.DataPath, f->dataPath);
        QCOMPARE(user(QStringLiteral("install_type")), QStringLiteral("Palm"));
        // The type stays Palm but the date becomes the machine's, so the dates now match and the
        // next start does not ask.
        QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("12/01/2026"));
        const QString log
            = QStringLiteral("Install Types AND Dates did not match...\r\nUser did NOT want to convert "
                             "FROM Windows PC and Palm OS handheld -TO- Windows PC and Windows Mobile "
                             "handheld\r\n");
        QCOMPARE(SetupFixture::setupLog(f->dataPath), log);
        // The question does not come back.
        QVERIFY(config_registry(f->program, f->env));
        QCOMPARE(f->program.InstallType, QStringLiteral("Palm"));
        QCOMPARE(SetupFixture::setupLog(f->dataPath), log);
    }

    // Converting from Palm to Windows Mobile: OK moves the data and records the new type; Cancel before the
    // installation changes nothing, so the next start asks again.
    void palmToWindowsMobile_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void palmToWindowsMobile()
    {
        QFETCH(bool, confirmed);
        // The fixture's data folder stands in for the Palm sync folder, and it starts out holding
        // the user's data, settings and logs.
        const QString hotsync = f->dataPath;
        SetupFixture::writeFile(hotsync + QStringLiteral("QuandrivolDB.cdb"), "palm loans");
        SetupFixture::writeFile(hotsync + QStringLiteral("QuandrivolPrefs.cdb"), "palm prefs");
        SetupFixture::writeFile(hotsync + QStringLiteral("quandrivolplus.ini"), "[Main]\r\nPrintRange=1\r\n");
        SetupFixture::writeFile(hotsync + QStringLiteral("errorlog.txt"), "palm errors\r\n");
        SetupFixture::writeFile(hotsync + QStringLiteral("setuplog.txt"), "palm setup\r\n");
        // A prefs file already in the documents folder must survive the move, whichever answer is
        // given.
        SetupFixture::writeFile(m_newData + QStringLiteral("QuandrivolPrefs.cdb"), "documents prefs");
        setInstaller(QStringLiteral("WM"), QStringLiteral("12/01/2026"));
        setUser(hotsync, QStringLiteral("Palm"), QStringLiteral("06/01/2025"));
        const QString conversion = QStringLiteral(
            "IMPORTANT:\r\n\r\nA more recent install or update for Quandrivol Zuza has been done.\r\n"
            "\r\nDo you want to convert from a \r\n\r\nWindows PC and Palm OS handheld\r\n\r\ninstall, "
            "to a \r\n\r\nWindows PC and Windows Mobile handheld\r\n\r\ninstall?");
        // Queues the conversion question, answered Yes, and then the installer question, answered
        // OK or Cancel by the row; the Cancel path uses it again for the second start.
        const auto expectQuestions = [&] {
            f->ui.expectMessage(conversion, QStringLiteral("Quandrivol Updated"), MsgButtons::YesNo,
                                MsgIcon::None, MsgAnswer::Yes);
            f->ui.expectMessage(SetupFixture::windowsMobileQuestion(),
                                QStringLiteral("Quandrivol - Handheld Software Installer"),
                                MsgButtons::OKCancel, MsgIcon::None,
                                confirmed ? MsgAnswer::OK : MsgAnswer::Cancel);
        };
        expectQuestions();
        // After OK the installer is looked for as Setup.exe in AppPath; it is not there, which is
        // reported, yet config_registry still returns true.
        if (confirmed)
            f->ui.expectMessage(QStringLiteral("The Windows Mobile installer was not found.\r\n\r\nPlease "
                                               "install again or contact support."),
                                QStringLiteral("Quandrivol - Missing File"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(config_registry(f->program, f->env));

        // This is the log text both paths share, up to the installer question.
        const QString question
            = QStringLiteral("Install Types AND Dates did not match...\r\nUser wants to convert "
                             "FROM Windows PC and Palm OS handheld -TO- Windows PC and Windows "
                             "Mobile handheld\r\n")
            + QStringLiteral("update_install = True\r\nRead Registry: HKLM / install_type = WM\r\n")
            + QStringLiteral("Read Registry: HKLM / install_date = 12/01/2026\r\n");
        if (!confirmed) {
            // On Cancel, the program, the registry and the documents folder all keep their state
            // from before the question.
            QCOMPARE(f->program.DataPath, hotsync);
            QCOMPARE(f->program.InstallType, QStringLiteral("Palm"));
            QCOMPARE(user(QStringLiteral("data_path")), hotsync);
            QCOMPARE(user(QStringLiteral("install_type")), QStringLiteral("Palm"));
            QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("06/01/2025"));
            QVERIFY(!QFileInfo::exists(m_newData + QStringLiteral("QuandrivolDB.cdb")));
            QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolPrefs.cdb")),
                     "documents prefs");
            QCOMPARE(SetupFixture::setupLog(hotsync),
                     QStringLiteral("palm setup\r\n") + question
                         + QStringLiteral("Windows Mobile installation cancelled - nothing changed\r\n")
                         + doneWithConfig());
            // Nothing was recorded: the next start asks again.
            expectQuestions();
            // Only the two queued questions may appear, which shows nothing was recorded.
            QVERIFY(config_registry(f->program, f->env));
            QCOMPARE(f->program.InstallType, QStringLiteral("Palm"));
            return;
        }
        QCOMPARE(f->program.DataPath, m_newData);
        QCOMPARE(f->program.InstallType, QStringLiteral("WM"));
        QCOMPARE(user(QStringLiteral("data_path")), m_newData);
        QCOMPARE(user(QStringLiteral("install_type")), QStringLiteral("WM"));
        QCOMPARE(user(QStringLiteral("install_date")), QStringLiteral("12/01/2026"));
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolDB.cdb")), "palm loans");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("QuandrivolPrefs.cdb")),
                 "documents prefs");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("quandrivolplus.ini")),
                 "[Main]\r\nPrintRange=1\r\n");
        QCOMPARE(SetupFixture::readFile(m_newData + QStringLiteral("errorlog.txt")), "palm errors\r\n");
        // The data files are copied, not moved: the sync folder keeps its loan file.
        QCOMPARE(SetupFixture::readFile(hotsync + QStringLiteral("QuandrivolDB.cdb")), "palm loans");
        // The old folder's log came along (over the line that announced the move); the update follows it.
        QCOMPARE(SetupFixture::setupLog(m_newData),
                 QStringLiteral("palm setup\r\n") + question
                     + QStringLiteral("Finished copying CDBs to new (non-Palm) data location\r\n")
                     + SetupFixture::startBlock(QStringLiteral("WM"))
                     + QStringLiteral("WinMob installer not found at: ") + f->program.AppPath
                     + QStringLiteral("Setup.exe\r\n") + SetupFixture::endLine()
                     + QStringLiteral("Set Registry: HKCU / install_type = WM\r\n")
                     + QStringLiteral("Set Registry: HKCU / install_date = 12/01/2026\r\n")
                     + doneWithConfig());
        // The old folder's log stops after the question; everything after it was written only in
        // the new folder.
        QCOMPARE(SetupFixture::setupLog(hotsync), QStringLiteral("palm setup\r\n") + question);
    }
};

QTEST_GUILESS_MAIN(tst_ConfigRegistry)
#include "tst_configregistry.moc"
