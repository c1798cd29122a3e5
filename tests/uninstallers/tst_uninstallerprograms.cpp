/*
 * Runs the built zelkremcond and zelkremas programs from QZ_PROGRAM_DIR as child processes, with
 * no display and a .reg store in a temporary folder. It then checks their exit codes, their
 * standard error and the store afterwards. init seeds the store through FileRegistry with the
 * following: a Pilot Desktop Core key whose Path names a palm folder, an Application0 key with a
 * Creator value, the ZELK_ZELK object key, and an empty Zelkcn20.dll in palm. run starts one
 * program, gives it no input and waits for it, and the tests read the store again to see what was
 * removed.
 */
#include "FileRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// The two programs as they run off Windows without a display: the .reg store named by
// QUANDRIVOL_REGISTRY_DIR, messages on standard error, and the exit code.
class tst_UninstallerPrograms : public QObject
{
    Q_OBJECT
private:
    // Created in init and deleted in cleanup, so every test starts from the same seeded store and
    // palm folder.
    QTemporaryDir *m_dir = nullptr;

    struct Result
    {
        // Stays -1 when the program does not finish within 30 seconds, because run then returns a
        // default Result.
        int exitCode = -1;
        QString errors;
    };

    // display: "NAME=value" of a display variable to set, with Qt left to choose its platform; empty: none.
    Result run(const QString &program, const QStringList &args, const QString &display = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUANDRIVOL_REGISTRY_DIR", m_dir->filePath("registry"));
        // Both display variables are dropped, so by default the program runs without a display and
        // writes its messages to standard error.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (!display.isEmpty()) {
            // Without QT_QPA_PLATFORM Qt chooses its platform from the display variable set below.
            env.remove("QT_QPA_PLATFORM");
            env.insert("XDG_RUNTIME_DIR", m_dir->path()); // holds no display's socket
            // "DISPLAY=:4242" splits at the first '=' into the name DISPLAY and the value ":4242".
            env.insert(display.section('=', 0, 0), display.section('=', 1));
        }
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("QZ_PROGRAM_DIR") + "/" + program, args);
        // Closing the write channel leaves the program with no input to read.
        process.closeWriteChannel();
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QDir(m_dir->path()).mkpath("registry");
        QDir(m_dir->path()).mkpath("palm");
        FileRegistry registry(m_dir->filePath("registry"));
        const QString root = "Software\\U.S. Robotics\\Pilot Desktop";
        QCOMPARE(registry.createKey(RegRoot::CurrentUser, root + "\\Core"), RegResult::Success);
        QCOMPARE(registry.setValue(RegRoot::CurrentUser, root + "\\Core", "Path",
                                   RegValue::fromString(m_dir->filePath("palm"))),
                 RegResult::Success);
        QCOMPARE(registry.createKey(RegRoot::CurrentUser, root + "\\Application0"), RegResult::Success);
        // Application0 is the registration whose removal conduitExitCodes detects.
        QCOMPARE(registry.setValue(RegRoot::CurrentUser, root + "\\Application0", "Creator",
                                   RegValue::fromDword(0x5a454c4b)),
                 RegResult::Success);
        const QString object
            = "SOFTWARE\\MicroSoft\\Windows CE Services\\Services\\Synchronization\\Objects\\ZELK_ZELK";
        QCOMPARE(registry.createKey(RegRoot::LocalMachine, object), RegResult::Success);
        // Opening for writing creates the empty library file, which closes when library goes out
        // of scope.
        QFile library(m_dir->filePath("palm/Zelkcn20.dll"));
        QVERIFY(library.open(QIODevice::WriteOnly));
    }
    void cleanup() { delete m_dir; }

    void conduitExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errors");
        QTest::newRow("done") << QStringList {"-silent"} << false << 0 << QString();
        // Without -silent and with nobody to answer, the question is answered No and the exit code
        // is 2.
        QTest::newRow("nobody to answer: No") << QStringList() << false << 2
                                              << "zelkremcond: Are you sure you want to remove the ZELK "
                                                 "conduit? (Yes/No) No\n";
        // The read-only library fails with error 5 and exit code 1; %1 stands for the palm folder
        // and is filled in before comparing.
        QTest::newRow("error") << QStringList {"-silent"} << true << 1
                               << "zelkremcond: Unable to delete %1/Zelkcn20.dll, error 5\n\nIf "
                                  "%1/Zelkcn20.dll is set to read-only, please change it to read-write.\n";
        // "ZE" is two characters long, so it is rejected and nothing is removed.
        QTest::newRow("invalid creator ID")
            << QStringList {"-creatorid", "ZE"} << false << 1
            << "zelkremcond: The creator ID must be exactly four printable "
               "ASCII characters, without a backslash. Nothing was removed.\n";
    }
    void conduitExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, readOnly);
        QFETCH(QString, errors);
        if (readOnly)
            QVERIFY(QFile::setPermissions(m_dir->filePath("palm/Zelkcn20.dll"), QFile::ReadOwner));
        const Result result = run("zelkremcond", args);
        QTEST(result.exitCode, "exitCode");
        QCOMPARE(result.errors, errors.contains("%1") ? errors.arg(m_dir->filePath("palm")) : errors);
        FileRegistry registry(m_dir->filePath("registry"));
        // The conduit counts as removed when its Application0 key can no longer be opened.
        const bool removed
            = registry.openKey(RegRoot::CurrentUser, "Software\\U.S. Robotics\\Pilot Desktop\\Application0",
                               RegAccess::Read)
            == RegResult::FileNotFound;
        // The registration goes exactly when the program exits with 0, so a failed or declined run
        // leaves it in place.
        QCOMPARE(removed, result.exitCode == 0);
        // The library goes only with the conduit's registration.
        QCOMPARE(QFile::exists(m_dir->filePath("palm/Zelkcn20.dll")), !removed);
    }

    // Under sudo or ssh a display is often named that cannot be reached: the messages go to standard error
    // as with no display at all, instead of Qt ending the program before it does anything.
    void unreachableDisplayFallsBackToStandardError_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("DISPLAY") << "DISPLAY=:4242";
        QTest::newRow("WAYLAND_DISPLAY") << "WAYLAND_DISPLAY=wayland-4242";
    }
    void unreachableDisplayFallsBackToStandardError()
    {
        QFETCH(QString, display);
        // Each program asks, gets No as with no display at all, and exits with 2 instead of being
        // ended by Qt.
        Result result = run("zelkremcond", {}, display);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.errors,
                 "zelkremcond: Are you sure you want to remove the ZELK conduit? (Yes/No) No\n");
        result = run("zelkremas", {}, display);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.errors,
                 "zelkremas: Are you sure you want to remove the ZELK ActiveSync provider? (Yes/No) No\n");
        // With -silent and an unreachable display, the removal succeeds and nothing is written to
        // standard error.
        result = run("zelkremas", {"-silent"}, display);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.errors, QString());
    }

    void providerRemovesQuietly()
    {
        // An uppercase option with a slash also selects silent mode; afterwards the ZELK_ZELK
        // object key is gone from the store.
        const Result result = run("zelkremas", {"/SILENT"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.errors, QString());
        FileRegistry registry(m_dir->filePath("registry"));
        QCOMPARE(
            registry.openKey(RegRoot::LocalMachine,
                             "SOFTWARE\\MicroSoft\\Windows CE Services\\Services\\Synchronization\\Objects\\"
                             "ZELK_ZELK",
                             RegAccess::Read),
            RegResult::FileNotFound);
    }
};

QTEST_GUILESS_MAIN(tst_UninstallerPrograms)
#include "tst_uninstallerprograms.moc"
