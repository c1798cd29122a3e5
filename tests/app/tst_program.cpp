// The real program, started as a person or the system starts it, in a sandbox of its own: its registry,
// home, data folder and lock folder in a temporary folder, on the offscreen platform.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr int waitMs = 60000;

QString programPath()
{
    return qEnvironmentVariable("QZ_PROGRAM_DIR") + QStringLiteral("/quandrivol");
}

#ifdef Q_OS_UNIX
QString userName()
{
    const passwd *pw = getpwuid(geteuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(geteuid());
}
#endif

struct Sandbox
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Sandbox()
    {
        const QStringList folders = {"home/Documents", "config", "share", "cache", "runtime", "registry"};
        for (const QString &folder : folders)
            QDir().mkpath(dir.filePath(folder));
        QFile::setPermissions(dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("share"));
        environment.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        environment.insert("QUANDRIVOL_REGISTRY_DIR", dir.filePath("registry"));
        environment.remove("DISPLAY"); // the HotSync watch looks at no real screen
    }
    // Where the program keeps its data when the registry names no folder: the documents folder.
    QString dataFolder() const { return dir.filePath("home/Documents/Quandrivol"); }
    QString dataFile(const QString &name) const { return dataFolder() + QLatin1Char('/') + name; }
    // The single-instance lock, taken at the start of the window's loading, after the signal handlers.
    QString lockFile() const
    {
#ifdef Q_OS_UNIX
        return dir.filePath("runtime/Quandrivol-" + userName() + ".lock");
#else
        return QString();
#endif
    }
};

QString diagnostics(QProcess &program)
{
    return QStringLiteral("exit status %1, code %2, stderr:\n%3")
        .arg(int(program.exitStatus()))
        .arg(program.exitCode())
        .arg(QString::fromLocal8Bit(program.readAllStandardError()));
}

} // namespace

class tst_Program : public QObject
{
    Q_OBJECT

#ifdef Q_OS_UNIX
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    }

    // A logout, a kill or Ctrl+C ends the program as the end of the session does: the data files are
    // written, and the program ends by itself with code 0 instead of dying by the signal.
    void endSignalWritesTheDataFiles_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endSignalWritesTheDataFiles()
    {
        QFETCH(int, number);
        Sandbox sandbox;
        QVERIFY(QDir().mkpath(sandbox.dataFolder()));
        const QDateTime old(QDate(2001, 1, 1), QTime(12, 0));
        for (const QString name : {"QuandrivolDB.cdb", "QuandrivolPrefs.cdb"}) {
            QVERIFY(QFile::copy(qEnvironmentVariable("QZ_PROGRAM_DIR") + '/' + name, sandbox.dataFile(name)));
            QFile file(sandbox.dataFile(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }

        QProcess program;
        program.setProcessEnvironment(sandbox.environment);
        program.start(programPath(), {});
        QVERIFY2(program.waitForStarted(waitMs), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.lockFile()) || program.state() == QProcess::NotRunning,
                                 waitMs);
        QVERIFY2(program.state() == QProcess::Running, qPrintable(diagnostics(program)));
        QCOMPARE(::kill(pid_t(program.processId()), number), 0);
        QVERIFY2(program.waitForFinished(waitMs), "the program did not end");
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(diagnostics(program)));

        const QDateTime written = QFileInfo(sandbox.dataFile("QuandrivolDB.cdb")).lastModified();
        QVERIFY2(written > old, qPrintable(written.toString(Qt::ISODate)));
        QFile file(sandbox.dataFile("QuandrivolDB.cdb"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("#CDBID: ZELK\r\n"));
        QVERIFY(!QFile::exists(sandbox.lockFile()));
    }

    // Under a file-size limit the first start cannot copy the loan file into the new data folder: the
    // failed write is reported, rather than the program being killed by SIGXFSZ.
    void fileSizeLimitDoesNotKillTheProgram()
    {
        Sandbox sandbox;
        QProcess program;
        program.setProcessEnvironment(sandbox.environment);
        program.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit = {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 600; // less than the shipped loan file, more than the others
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        program.start(programPath(), {});
        QVERIFY2(program.waitForStarted(waitMs), qPrintable(program.errorString()));
        // A first start greets the person with a message before it copies anything. The end request answers
        // it, and the messages after it no longer wait: the copy fails, is reported and the program ends.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.lockFile()) || program.state() == QProcess::NotRunning,
                                 waitMs);
        QVERIFY2(program.state() == QProcess::Running, qPrintable(diagnostics(program)));
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY2(program.waitForFinished(waitMs), "the program did not end");
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(diagnostics(program)));
        // The error log is written before the error message is shown.
        QVERIFY(QFile(sandbox.dataFile("errorlog.txt")).size() > 0);
        // Nothing half-written was left behind.
        QCOMPARE(QDir(sandbox.dataFolder()).entryList({"QuandrivolDB*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
#else
private slots:
    void signalsArePosix()
    {
        QVERIFY(QFileInfo(programPath() + ".exe").isExecutable());
    }
#endif
};

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
