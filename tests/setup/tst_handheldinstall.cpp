/*
 * Tests the handheld install step, which is setup_install_type for the "Win", "BB", "WM" and
 * "Palm" types, together with LocateHandheldDataPath. Each test gets a fresh SetupFixture from
 * init, and cleanup finishes it. A test ships files into the program folder, steers the tools
 * through QZ_TOOL_* environment variables and a prepared tool log, registers each message box it
 * expects with its answer, and then runs the step. Afterwards it checks the return value, the
 * exact setup log text, the files in the data and user folders, the recorded tool command lines,
 * the registry, the watch toggles and that the current directory is back at the program folder.
 */
#include "AnsiCodec.h"
#include "FileSystem.h"
#include "Process.h"
#include "SetupFixture.h"

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::RegRoot;

namespace {

// Setup logs and messages end each line with CR LF, so expected log text is built with this
// separator.
const QString CrLf = QStringLiteral("\r\n");

// Precondition: folder is non-empty and ends in a slash. For example, "C:/data/" becomes
// "C:/data", which is the form the tools receive as arguments and as the quoted path in the log.
QString noSlash(const QString &folder)
{
    // Drops exactly one character without checking what it is, so callers pass only paths built
    // with a trailing slash, such as dataPath or AppPath.
    return folder.chopped(1);
}

} // namespace

// Each private slot below is one test case, and each *_data slot supplies the rows for the test
// with the same name minus the suffix.
class tst_HandheldInstall : public QObject
{
    Q_OBJECT
private:
    // Rebuilt in init and destroyed in cleanup, so no files, expectations or registry values carry
    // from one test to the next.
    std::unique_ptr<SetupFixture> f;

    // The answer decides the branch: Cancel stops the "WM" install before any copy, and OK lets it
    // copy files and run Setup.exe.
    void expectWindowsMobileQuestion(MsgAnswer answer)
    {
        // Registered before setup_install_type runs, so the fixture can match the box when the
        // step shows it and return the given answer.
        f->ui.expectMessage(SetupFixture::windowsMobileQuestion(),
                            QStringLiteral("Quandrivol - Handheld Software Installer"), MsgButtons::OKCancel,
                            MsgIcon::None, answer);
    }
    // Expected on "Palm" runs that get past copying the files, before the first tool runs. The
    // copy-failure test registers no such box.
    void expectSelectHotsyncUser()
    {
        f->ui.expectMessage(
            QStringLiteral("The Palm OS hotsync conduit is about to be setup.\r\n\r\nPlease select "
                           "the hotsync user you would like Quandrivol Zuza to sync with.\r\n\r\nIf "
                           "prompted, click Continue to the warning message."),
            QStringLiteral("Quandrivol - Select Hotsync User"), MsgButtons::OK, MsgIcon::None);
    }
    // Expected only when both tools succeed; the failure tests leave it out, so the install must
    // stop before this prompt.
    void expectHotsyncNow()
    {
        f->ui.expectMessage(
            QStringLiteral("Please connect and hotsync your Palm OS handheld now.\r\n\r\nAFTER the "
                           "hotsync completes, follow the prompts on the handheld, then hotsync a "
                           "SECOND time.\r\n\r\nAfter BOTH hotsyncs are done, click OK."),
            QStringLiteral("Quandrivol - Hotsync Now"), MsgButtons::OK, MsgIcon::None);
    }
    // The Palm installer's log as the stand-in leaves it, in the code page of the program's text files.
    QString palmLog(const QString &userPath)
    {
        // Written under the fixture's temporary folder, outside the data folder. The tests point
        // QZ_TOOL_LOG at it, and the tests that check the data folder expect it to show up there
        // as ZELKcopy.log.
        const QString path = f->dir.path() + QStringLiteral("/palm log");
        bool ok = false;
        // Holds two UserPath lines. The tests expect the data path to become userPath, so the
        // first UserPath line is the one that counts and "/elsewhere/" must be ignored. The text
        // is encoded with AnsiCodec so that non-ASCII folder names, such as the É in one test, go
        // through the same code page the installer reads.
        SetupFixture::writeFile(
            path,
            platform::AnsiCodec::encode(QStringLiteral("ZELKCopy 1.0\r\nInstalled: "
                                                       "Quandrivol_Installer.prc\r\nUserPath: ")
                                            + userPath + CrLf + QStringLiteral("UserPath: /elsewhere/\r\n"),
                                        &ok));
        return path;
    }
    // The Palm setup log up to reading the installer's log.
    QString palmLogStart(const QString &dataPath)
    {
        // The quoted CondReg argument is the data folder without its slash, while ExeStr and the
        // ZELKCopy paths keep it.
        const QString dataNoSlash = noSlash(dataPath);
        // Ends right after "Looking for:"; callers append the lines for found, missing or moved
        // logs, and the end line.
        return SetupFixture::startBlock(QStringLiteral("Palm"))
            + QStringLiteral("Copied conduit reg and dll\r\n")
            + QStringLiteral("CondReg ready to run: ExeStr = \"") + dataPath
            + QStringLiteral("CondReg.exe\" \"") + dataNoSlash
            + QStringLiteral("\" -AppName \"Quandrivol\" -CreatorID QVTR -Directory \"Quandrivol\"\r\n")
            + QStringLiteral("CondReg finished running\r\nReady to copy zelkcopy, dlls, prc\r\n")
            + QStringLiteral("Changed Curr Dir to: ") + dataPath + CrLf
            + QStringLiteral("ZELKCopy ready to run: ExeStr = \"") + dataPath
            + QStringLiteral("ZELKCopy.exe\" -Progress -ApplicationPath \"") + dataPath
            + QStringLiteral(
                   "*.prc\" -RestartHotSync -HotSyncDir \"Quandrivol\"\r\nZELKCopy finished running\r\n")
            + QStringLiteral("Changed Curr Dir to: ") + f->program.AppPath + CrLf
            + QStringLiteral("Ready to read zelkcopy.log\r\nLooking for: ") + dataPath
            + QStringLiteral("ZELKcopy.log\r\n");
    }

private slots:
    void init()
    {
        // The default type is "Palm"; tests that pass another type to setup_install_type or
        // LocateHandheldDataPath override it there or here.
        f = std::make_unique<SetupFixture>();
        f->program.InstallType = QStringLiteral("Palm");
    }
    void cleanup()
    {
        // finish runs while the fixture still exists; reset then deletes it and its temporary
        // folders before the next init.
        f->finish();
        f.reset();
    }

    void typesWithoutHandheldOnlyLog_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("Windows only") << QStringLiteral("Win");
        // An empty type, like the other rows, must still return true and write only the start
        // block and the end line.
        QTest::newRow("empty") << QString();
        // Lowercase "palm" is treated as unknown, so the comparison with "Palm" is case-sensitive.
        QTest::newRow("unknown") << QStringLiteral("palm");
    }
    void typesWithoutHandheldOnlyLog()
    {
        QFETCH(QString, type);
        // Files for both handheld types are shipped to prove that none of them is copied when the
        // type asks for no handheld install.
        f->shipFiles(SetupFixture::palmFiles() + SetupFixture::windowsMobileFiles());
        QVERIFY(setup_install_type(f->program, type, f->env));
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 SetupFixture::startBlock(type) + SetupFixture::endLine());
        // The setup log must be the only file in the data folder, so nothing shipped was copied
        // there.
        QCOMPARE(QDir(f->dataPath).entryList(QDir::Files), QStringList {QStringLiteral("setuplog.txt")});
        // No watch toggles were recorded; the handheld types that install record false and then
        // true.
        QVERIFY(f->watch.isEmpty());
    }

    // The instructions name the Application Loader's file in the program folder; without that file the
    // person is told the BlackBerry software is not part of this installation instead.
    void blackberryShowsTheInstructions_data()
    {
        QTest::addColumn<bool>("shipped");
        QTest::newRow("file shipped") << true;
        QTest::newRow("file missing") << false;
    }
    void blackberryShowsTheInstructions()
    {
        QFETCH(bool, shipped);
        // The presence of quandrivol.alx in the program folder is the only thing that chooses
        // between the two messages and log lines.
        if (shipped)
            SetupFixture::writeFile(f->program.AppPath + QStringLiteral("quandrivol.alx"), "loader");
        f->ui.expectMessage(shipped ? SetupFixture::blackberryInstructions(f->program.AppPath)
                                    : SetupFixture::blackberryMissing(f->program.AppPath),
                            QStringLiteral("Quandrivol - Blackberry Installation Instructions"),
                            MsgButtons::OK, MsgIcon::None);
        // The "BB" type only shows a message and logs one line. It copies no files and runs no
        // tool.
        QVERIFY(setup_install_type(f->program, QStringLiteral("BB"), f->env));
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 SetupFixture::startBlock(QStringLiteral("BB"))
                     + (shipped ? QStringLiteral("Prompt user to do install for Blackberry\r\n")
                                : QStringLiteral("Blackberry handheld software not found at: ")
                                + f->program.AppPath + QStringLiteral("quandrivol.alx\r\n"))
                     + SetupFixture::endLine());
    }

    void windowsMobileCancelCopiesNothing()
    {
        f->shipFiles(SetupFixture::windowsMobileFiles());
        expectWindowsMobileQuestion(MsgAnswer::Cancel);
        QVERIFY(setup_install_type(f->program, QStringLiteral("WM"), f->env));
        // After Cancel the log holds only the start block, with no end line, yet the step still
        // returns true.
        QCOMPARE(SetupFixture::setupLog(f->dataPath), SetupFixture::startBlock(QStringLiteral("WM")));
        QCOMPARE(QDir(f->dataPath).entryList(QDir::Files), QStringList {QStringLiteral("setuplog.txt")});
        // An empty record means Setup.exe was never started.
        QVERIFY(f->toolRun(QStringLiteral("Setup.exe")).isEmpty());
    }

    void windowsMobileRunsTheInstallerInTheDataFolder()
    {
        f->shipFiles(SetupFixture::windowsMobileFiles());
        expectWindowsMobileQuestion(MsgAnswer::OK);
        QVERIFY(setup_install_type(f->program, QStringLiteral("WM"), f->env));

        // Every shipped file was copied into the data folder before the installer ran from there.
        for (const QString &name : SetupFixture::windowsMobileFiles())
            QVERIFY2(SetupFixture::exists(f->dataPath + name), qPrintable(name));
        // The folder's blanks, punctuation and characters 128-255 reach the tool as one argument each.
        QCOMPARE(f->toolRun(QStringLiteral("Setup.exe")),
                 (QStringList {f->dataPath + QStringLiteral("Setup.exe"), noSlash(f->dataPath),
                               QStringLiteral("-SyncDataPath"), noSlash(f->dataPath)}));
        // After running the tool the step restores the current directory to the program folder,
        // with the trailing slash added for comparison.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), f->program.AppPath);
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 SetupFixture::startBlock(QStringLiteral("WM"))
                     + QStringLiteral("Ready to copy setup, cabs, prc\r\n")
                     + QStringLiteral("Setup ready to run: ExeStr = \"") + f->dataPath
                     + QStringLiteral("Setup.exe\" -SyncDataPath \"") + noSlash(f->dataPath)
                     + QStringLiteral("\"\r\nSetup finished running\r\nWinMob installer finished\r\n")
                     + SetupFixture::endLine());
    }

    void windowsMobileInstallerMissing()
    {
        // Nothing is shipped, so after OK the step looks for Setup.exe in the program folder,
        // shows the missing-file box and logs that path rather than the data folder.
        expectWindowsMobileQuestion(MsgAnswer::OK);
        f->ui.expectMessage(
            QStringLiteral("The Windows Mobile installer was not found.\r\n\r\nPlease install again "
                           "or contact support."),
            QStringLiteral("Quandrivol - Missing File"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(setup_install_type(f->program, QStringLiteral("WM"), f->env));
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 SetupFixture::startBlock(QStringLiteral("WM"))
                     + QStringLiteral("WinMob installer not found at: ") + f->program.AppPath
                     + QStringLiteral("Setup.exe\r\n") + SetupFixture::endLine());
    }

    // A tool that cannot be started or that crashes is reported with its path and the reason, and the
    // procedure claims nothing after it.
    void toolThatFailsIsReported_data()
    {
        QTest::addColumn<bool>("crashes");
        QTest::newRow("cannot be started") << false;
        QTest::newRow("crashes") << true;
    }
    void toolThatFailsIsReported()
    {
        QFETCH(bool, crashes);
        f->shipFiles(SetupFixture::windowsMobileFiles());
        const QString tool = f->dataPath + QStringLiteral("Setup.exe");
        // One row sets QZ_TOOL_CRASH to make the run crash. The other leaves the shipped Setup.exe
        // readable and writable but not executable, and the copy in the data folder is expected to
        // fail to start.
        if (crashes)
            qputenv("QZ_TOOL_CRASH", "1");
        else
            QFile::setPermissions(f->program.AppPath + QStringLiteral("Setup.exe"),
                                  QFile::ReadOwner | QFile::WriteOwner);
        // The reason as the system gives it, for the same file.
        SetupFixture::writeFile(f->dir.path() + QStringLiteral("/probe/Setup.exe"),
                                SetupFixture::readFile(f->program.AppPath + QStringLiteral("Setup.exe")));
        QFile::setPermissions(f->dir.path() + QStringLiteral("/probe/Setup.exe"),
                              QFile::permissions(f->program.AppPath + QStringLiteral("Setup.exe")));
        const QString probePath = f->dir.path() + QStringLiteral("/probe/Setup.exe");
        const platform::RunResult probe
            = platform::RunAndWait(QLatin1Char('"') + probePath + QLatin1Char('"'));
        const QString probeStart = crashes ? QStringLiteral("\"%1\" crashed: ").arg(probePath)
                                           : QStringLiteral("Cannot start \"%1\": ").arg(probePath);
        // The expected prefix is fixed by the row, and everything after it is the system's reason,
        // which must not be empty.
        QVERIFY2(probe.error.startsWith(probeStart), qPrintable(probe.error));
        const QString reason = probe.error.mid(probeStart.size());
        QVERIFY(!reason.isEmpty());

        expectWindowsMobileQuestion(MsgAnswer::OK);
        // The same reason is expected again, but with the path of the copy in the data folder,
        // which is the file the step actually runs.
        const QString description = crashes ? QStringLiteral("\"%1\" crashed: %2").arg(tool, reason)
                                            : QStringLiteral("Cannot start \"%1\": %2").arg(tool, reason);
        // The error code is 51 for a crash and 53 for a start failure; the context text is the
        // same for both.
        f->ui.expectMessage(SetupFixture::errorMessage(QStringLiteral("setting up the install type"),
                                                       crashes ? 51 : 53, description),
                            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(setup_install_type(f->program, QStringLiteral("WM"), f->env));
        const QString log = SetupFixture::setupLog(f->dataPath);
        // The log ends at the ready-to-run line, with no "finished running" and no end line after
        // a failed tool.
        QVERIFY2(log.endsWith(QStringLiteral("Setup ready to run: ExeStr = \"") + tool
                              + QStringLiteral("\" -SyncDataPath \"") + noSlash(f->dataPath)
                              + QStringLiteral("\"\r\n")),
                 qPrintable(log));
        // The description is also appended to errorlog.txt in the data folder, read here as
        // Latin-1 bytes.
        QVERIFY(QString::fromLatin1(SetupFixture::readFile(f->dataPath + QStringLiteral("errorlog.txt")))
                    .contains(description));
        // The current directory is restored even when the tool fails.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), f->program.AppPath);
    }

    void palmMovesTheDataToTheHotsyncUsersFolder()
    {
        f->shipFiles(SetupFixture::palmFiles());
        // The folder name holds a blank, a comma, an ampersand and characters above 127, so it
        // must survive the encoded tool log unchanged.
        const QString user = f->dir.path() + QStringLiteral("/HotSync \u00c9l\u00e8ve, A.&B/Quandrivol/");
        QDir().mkpath(user);
        // This database already exists in the destination. The test below expects it to be kept,
        // not overwritten by the PC copy.
        SetupFixture::writeFile(user + QStringLiteral("QuandrivolDB.cdb"), "the handheld's own loans");
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolDB.cdb"), "pc loans");
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolPrefs.cdb"), "pc prefs");
        SetupFixture::writeFile(f->dataPath + QStringLiteral("quandrivolplus.ini"), "[Main]\r\n");
        SetupFixture::writeFile(f->dataPath + QStringLiteral("errorlog.txt"), "old errors\r\n");
        SetupFixture::writeFile(f->dataPath + QStringLiteral("graphics/logo.png"), "logo");
        // The stale logo must be replaced: graphics are copied over existing files, unlike the
        // .cdb data files.
        SetupFixture::writeFile(user + QStringLiteral("graphics/logo.png"), "stale logo");
        // QZ_TOOL_LOG gives the path of the prepared log as local 8-bit bytes.
        qputenv("QZ_TOOL_LOG", QFile::encodeName(palmLog(user)));
        // The old data path is stored first so the test can see it replaced by the user folder.
        f->setRegistry(RegRoot::CurrentUser, QStringLiteral("data_path"), f->dataPath);

        expectSelectHotsyncUser();
        expectHotsyncNow();
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));

        // Watch is recorded as switched off while the install runs, then back on.
        QCOMPARE(f->watch, (QList<bool> {false, true}));
        // The move updates both the program's DataPath and the data_path registry value to the
        // user folder, with its trailing slash.
        QCOMPARE(f->program.DataPath, user);
        QCOMPARE(f->registryValue(RegRoot::CurrentUser, QStringLiteral("data_path")), user);
        // CondReg runs with the program folder as its second entry. After the log's "Changed Curr
        // Dir" line, ZELKCopy gets the data folder there instead.
        QCOMPARE(f->toolRun(QStringLiteral("CondReg.exe")),
                 (QStringList {f->dataPath + QStringLiteral("CondReg.exe"), noSlash(f->program.AppPath),
                               noSlash(f->dataPath), QStringLiteral("-AppName"), QStringLiteral("Quandrivol"),
                               QStringLiteral("-CreatorID"), QStringLiteral("QVTR"),
                               QStringLiteral("-Directory"), QStringLiteral("Quandrivol")}));
        QCOMPARE(f->toolRun(QStringLiteral("ZELKCopy.exe")),
                 (QStringList {f->dataPath + QStringLiteral("ZELKCopy.exe"), noSlash(f->dataPath),
                               QStringLiteral("-Progress"), QStringLiteral("-ApplicationPath"),
                               f->dataPath + QStringLiteral("*.prc"), QStringLiteral("-RestartHotSync"),
                               QStringLiteral("-HotSyncDir"), QStringLiteral("Quandrivol")}));
        // The shipped files stay in the old data folder; the move carries only data, settings,
        // graphics and logs.
        for (const QString &name : SetupFixture::palmFiles())
            QVERIFY2(SetupFixture::exists(f->dataPath + name), qPrintable(name));

        // Data files already in the user's folder are kept; graphics, settings and logs follow.
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("QuandrivolDB.cdb")),
                 "the handheld's own loans");
        // The preferences file did not exist in the user folder, so the PC copy arrives.
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("QuandrivolPrefs.cdb")), "pc prefs");
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("quandrivolplus.ini")), "[Main]\r\n");
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("graphics/logo.png")), "logo");
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("errorlog.txt")), "old errors\r\n");
        // The tool log read from the data folder moves along with the other logs.
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("ZELKcopy.log")),
                 SetupFixture::readFile(f->dataPath + QStringLiteral("ZELKcopy.log")));
        // The old folder's setup log was copied over the new one, then the move's end was written.
        QCOMPARE(SetupFixture::setupLog(user),
                 palmLogStart(f->dataPath) + QStringLiteral("Found: ") + f->dataPath
                     + QStringLiteral("ZELKcopy.log\r\n") + QStringLiteral("Found: ") + f->dataPath
                     + QStringLiteral("ZELKcopy.log\r\n")
                     + QStringLiteral(
                         "Finished copying CDBs to new (Palm) data location\r\nPrompt user to hotsync\r\n")
                     + SetupFixture::endLine());
        // The directory is restored after a successful move too.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), f->program.AppPath);
    }

    void palmMoveWithoutSettingsFileCompletes()
    {
        f->shipFiles(SetupFixture::palmFiles());
        const QString user = f->dir.path() + QStringLiteral("/user/");
        QDir().mkpath(user);
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolDB.cdb"), "pc loans");
        qputenv("QZ_TOOL_LOG", QFile::encodeName(palmLog(user)));
        expectSelectHotsyncUser();
        expectHotsyncNow();
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));
        QCOMPARE(f->program.DataPath, user);
        QCOMPARE(SetupFixture::readFile(user + QStringLiteral("QuandrivolDB.cdb")), "pc loans");
        // A missing settings file is not an error, and no empty settings file is created in its
        // place.
        QVERIFY(!SetupFixture::exists(user + QStringLiteral("quandrivolplus.ini")));
        const QString log = SetupFixture::setupLog(user);
        QVERIFY2(
            log.endsWith(QStringLiteral("Finished copying CDBs to new (Palm) data location\r\nPrompt user to "
                                        "hotsync\r\n")
                         + SetupFixture::endLine()),
            qPrintable(log));
    }

    void palmLogNamingTheFolderInUseCopiesNothing()
    {
        f->shipFiles(SetupFixture::palmFiles());
        SetupFixture::writeFile(f->dataPath + QStringLiteral("QuandrivolDB.cdb"), "pc loans");
        // The log names the data folder itself as the user path, so no move is needed.
        qputenv("QZ_TOOL_LOG", QFile::encodeName(palmLog(f->dataPath)));
        expectSelectHotsyncUser();
        expectHotsyncNow();
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));
        QCOMPARE(f->program.DataPath, f->dataPath);
        QCOMPARE(f->registryValue(RegRoot::CurrentUser, QStringLiteral("data_path")),
                 QStringLiteral("<none>"));
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 palmLogStart(f->dataPath) + QStringLiteral("Found: ") + f->dataPath
                     + QStringLiteral("ZELKcopy.log\r\n") + QStringLiteral("Found: ") + f->dataPath
                     + QStringLiteral("ZELKcopy.log\r\n") + QStringLiteral("Prompt user to hotsync\r\n")
                     + SetupFixture::endLine());
    }

    void palmLogAbsentEverywhere()
    {
        // QZ_TOOL_LOG is not set, so no log is found anywhere.
        f->shipFiles(SetupFixture::palmFiles());
        expectSelectHotsyncUser();
        expectHotsyncNow();
        // A missing log does not fail the step; the data path stays put and the hotsync prompt
        // still appears.
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));
        QCOMPARE(f->program.DataPath, f->dataPath);
        QCOMPARE(f->watch, (QList<bool> {false, true}));
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 palmLogStart(f->dataPath)
                     + QStringLiteral("Unable to locate zelkcopy.log\r\nPrompt user to hotsync\r\n")
                     + SetupFixture::endLine());
    }

    // The log left at a drive's root is brought into the data folder and read there.
    void palmLogFoundAtARoot_data()
    {
        QTest::addColumn<bool>("systemDrive");
        QTest::newRow("system drive") << true;
        QTest::newRow("program folder's drive") << false;
    }
    void palmLogFoundAtARoot()
    {
        QFETCH(bool, systemDrive);
        // Two rows cover the two roots the search checks after the data folder.
        const QString root = systemDrive ? f->env.systemDriveRoot : f->env.programDriveRoot;
        const QString user = f->dir.path() + QStringLiteral("/user/");
        QDir().mkpath(user);
        QVERIFY(QFile::copy(palmLog(user), root + QStringLiteral("ZELKcopy.log")));
        // LocateHandheldDataPath is called directly, so the setup log starts at "Looking for:"
        // without a start block.
        QVERIFY(LocateHandheldDataPath(f->program, f->env));
        QCOMPARE(f->program.DataPath, user);
        // The root's log is copied into the data folder, and the data path is read from that copy.
        QCOMPARE(SetupFixture::readFile(f->dataPath + QStringLiteral("ZELKcopy.log")),
                 SetupFixture::readFile(root + QStringLiteral("ZELKcopy.log")));
        // The log order is: look in the data folder, try the root, find it there, then find the
        // copied file in the data folder.
        QCOMPARE(SetupFixture::setupLog(f->dataPath),
                 QStringLiteral("Looking for: ") + f->dataPath + QStringLiteral("ZELKcopy.log\r\n")
                     + QStringLiteral("Try to copy zelkcopy.log from ") + root
                     + QStringLiteral(" to data path\r\n") + QStringLiteral("Found: ") + root
                     + QStringLiteral("ZELKcopy.log\r\n") + QStringLiteral("Found: ") + f->dataPath
                     + QStringLiteral("ZELKcopy.log\r\n"));
    }

    void palmCopyThatFailsEndsTheInstallation()
    {
        f->shipFiles(SetupFixture::palmFiles());
        // Removing one shipped DLL makes the copy of the shipped files fail with FileNotFound.
        QVERIFY(QFile::remove(f->program.AppPath + QStringLiteral("ZELKcn20.dll")));
        // No select-user box is expected before this error, so copying happens before that prompt.
        // The error code here is 53.
        f->ui.expectMessage(SetupFixture::errorMessage(
                                QStringLiteral("setting up the install type"), 53,
                                QStringLiteral("Cannot copy %1 to %2: %3")
                                    .arg(f->program.AppPath + QStringLiteral("ZELKcn20.dll"),
                                         f->dataPath + QStringLiteral("ZELKcn20.dll"),
                                         platform::fileResultText(platform::FileResult::FileNotFound))),
                            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));
        // Switched off while the installation ran, and on again after its failure.
        QCOMPARE(f->watch, (QList<bool> {false, true}));
        // Only the start block is logged. The "Copied conduit reg and dll" line needs the copy to
        // succeed.
        QCOMPARE(SetupFixture::setupLog(f->dataPath), SetupFixture::startBlock(QStringLiteral("Palm")));
        QVERIFY(f->toolRun(QStringLiteral("CondReg.exe")).isEmpty());
    }

    // A tool that says it failed (exit code 1): reported with its path and code; the log does not say it
    // finished, and nothing that assumes its work follows (no second tool, no "Hotsync Now").
    void palmToolExitCodeIsRead()
    {
        f->shipFiles(SetupFixture::palmFiles());
        // QZ_TOOL_EXIT makes each tool run exit with code 1.
        qputenv("QZ_TOOL_EXIT", "1");
        const QString condReg = f->dataPath + QStringLiteral("CondReg.exe");
        expectSelectHotsyncUser();
        // An exit code of 1 is reported with error code 51, naming the copy of CondReg.exe in the
        // data folder.
        f->ui.expectMessage(
            SetupFixture::errorMessage(QStringLiteral("setting up the install type"), 51,
                                       QStringLiteral("\"%1\" failed with the exit code 1.").arg(condReg)),
            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));
        // The variable is cleared right after the run so it cannot affect later tests.
        qunsetenv("QZ_TOOL_EXIT");
        // CondReg was started, but ZELKCopy, the second tool, never ran.
        QVERIFY(!f->toolRun(QStringLiteral("CondReg.exe")).isEmpty());
        QVERIFY(f->toolRun(QStringLiteral("ZELKCopy.exe")).isEmpty());
        const QString log = SetupFixture::setupLog(f->dataPath);
        // No "finished running" line appears at all, so the step stopped right after CondReg
        // started.
        QVERIFY2(log.contains(QStringLiteral("CondReg ready to run"))
                     && !log.contains(QStringLiteral("finished running")),
                 qPrintable(log));
        QCOMPARE(f->watch, (QList<bool> {false, true}));
    }

    void palmMoveWithTooManyDataFilesIsRefused()
    {
        f->shipFiles(SetupFixture::palmFiles());
        const QString user = f->dir.path() + QStringLiteral("/user/");
        QDir().mkpath(user);
        // 41 files is one more than the limit of 40.
        for (int i = 1; i <= 41; ++i)
            SetupFixture::writeFile(f->dataPath + QStringLiteral("file%1.cdb").arg(i), "x");
        qputenv("QZ_TOOL_LOG", QFile::encodeName(palmLog(user)));
        expectSelectHotsyncUser();
        // The check counts every *.cdb file before copying any of them. Error code 9 refuses the
        // move as a whole.
        f->ui.expectMessage(
            SetupFixture::errorMessage(
                QStringLiteral("setting up the install type"), 9,
                QStringLiteral("The folder %1 holds 41 data files (*.cdb); at most 40 can be copied.")
                    .arg(f->dataPath)),
            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(setup_install_type(f->program, QStringLiteral("Palm"), f->env));
        // No .cdb file reached the user folder, so the refusal came before the first copy.
        QCOMPARE(QDir(user).entryList({QStringLiteral("*.cdb")}, QDir::Files), QStringList());
        QCOMPARE(f->watch, (QList<bool> {false, true}));
    }

    void noDataFolderEndsTheProgram()
    {
        // With an empty DataPath and the "WM" type, the lookup fails and shows the initialization
        // error.
        f->program.DataPath.clear();
        f->program.InstallType = QStringLiteral("WM");
        f->ui.expectMessage(
            QStringLiteral("Unable to locate handheld database directory.\r\n\r\nRun the full "
                           "installer again.\r\n\r\nContact technical support if the problem "
                           "persists."),
            QStringLiteral("Initialization Error"), MsgButtons::OK, MsgIcon::None);
        // A false return tells the caller the program cannot go on.
        QVERIFY(!LocateHandheldDataPath(f->program, f->env));
    }
};

// Runs the test slots under a QCoreApplication without a GUI. The .moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_HandheldInstall)
#include "tst_handheldinstall.moc"
