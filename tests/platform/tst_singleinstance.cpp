/*
 * Tests SingleInstance, which keeps a lock file per name so that only one holder of that name runs
 * at a time. Each test builds SingleInstance objects on a name and a folder inside a temporary
 * directory, calls tryAcquire and release, and checks the lock file and the process ID recorded in
 * it through QLockFile. OtherCopy starts a separate helper process on the same folder and name;
 * the helper prints one line, "locked" or "refused". This lets holding, refusing, normal exit and
 * a crash be checked across processes. Tests that start a helper read its answer before touching
 * the lock, since that line is the only sign the helper has acted.
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::SingleInstance;

namespace {

// Upper bound, in milliseconds, for every wait on the helper: for its answer line and for its exit
// after kill or quit.
constexpr int helperWaitMs = 10000;

// Another copy of the program, in its own process: the lock holder helper.
class OtherCopy
{
public:
    OtherCopy(const QString &directory, const QString &name)
    {
        // The helper gets the lock folder and the instance name as its two arguments. start does
        // not block, so answer() is what waits for the helper to act.
        m_process.start(QStringLiteral(QZ_LOCKHOLDER), {directory, name});
    }
    ~OtherCopy()
    {
        // Only a helper that is still running is killed, so a test that already ended it with quit
        // or killHard is left alone. The wait afterwards keeps the process from outliving the
        // QProcess object.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(helperWaitMs);
        }
    }
    // Not copyable, because each object owns one running process.
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

    // "locked" or "refused"; empty when the helper did not answer.
    QString answer()
    {
        // Loops until a whole line is buffered, since data can arrive in pieces. The loop also
        // stops when a wait times out or the process ends, and readLine then returns what is
        // there, possibly nothing.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(helperWaitMs)) { }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Ends it as a crash would: no chance to clean up.
    bool killHard()
    {
        m_process.kill();
        // Counts as success only when the process ended within the wait and Qt reports a crash
        // exit, which kill produces.
        return m_process.waitForFinished(helperWaitMs) && m_process.exitStatus() == QProcess::CrashExit;
    }
    // Ends it normally: it releases the lock on the way out.
    bool quit()
    {
        // Closing the helper's standard input tells it to finish. A normal exit status shows it
        // went through its own clean-up.
        m_process.closeWriteChannel();
        return m_process.waitForFinished(helperWaitMs) && m_process.exitStatus() == QProcess::NormalExit;
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Reads the process ID stored in the lock file at path without taking the lock. Returns 0 when the
// file is absent or its contents cannot be read.
qint64 lockOwner(const QString &path)
{
    QLockFile probe(path);
    qint64 pid = 0;
    QString host, app;
    // Host and application name are filled in by getLockInfo as well, but only the process ID is
    // used.
    return probe.getLockInfo(&pid, &host, &app) ? pid : 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // One folder is shared by all tests; each test uses its own instance name, so their lock files
    // never collide.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void lockPathIsPerUserInTheGivenFolder()
    {
        SingleInstance instance("quandrivol", m_dir.path());
        const QFileInfo info(instance.lockPath());
        QCOMPARE(info.absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        // The lock file is named after the instance: the name, a dash, at least one more
        // character, then ".lock".
        QVERIFY2(QRegularExpression("^quandrivol-.+\\.lock$").match(info.fileName()).hasMatch(),
                 qPrintable(info.fileName()));

        // The file exists only while the lock is held: not after construction, and gone again
        // after release.
        QVERIFY(!info.exists());
        QVERIFY(instance.tryAcquire());
        QVERIFY(QFileInfo::exists(instance.lockPath()));
        instance.release();
        QVERIFY(!QFileInfo::exists(instance.lockPath()));
    }

    void defaultFolderIsTheRuntimeFolder()
    {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // When the platform has no runtime folder, the system temp folder is the expected
        // fallback.
        const QString expected = runtime.isEmpty() ? QDir::tempPath() : runtime;
        SingleInstance instance("quandrivol-default-test");
        QCOMPARE(QFileInfo(instance.lockPath()).absolutePath(), QFileInfo(expected).absoluteFilePath());
    }

    void secondObjectRefusedUntilRelease()
    {
        SingleInstance first("same", m_dir.path());
        SingleInstance second("same", m_dir.path());
        SingleInstance other("other", m_dir.path());
        QCOMPARE(first.lockPath(), second.lockPath());

        QVERIFY(first.tryAcquire());
        // tryAcquire on an object that already holds the lock returns true again instead of
        // refusing itself.
        QVERIFY(first.tryAcquire()); // asking again while holding it keeps it
        QVERIFY(!second.tryAcquire());
        // A different name gives a different file, so its lock is independent of "same".
        QVERIFY(other.tryAcquire());

        first.release();
        QVERIFY(second.tryAcquire());
        // After release, first is an ordinary contender again and is refused while second holds
        // the lock.
        QVERIFY(!first.tryAcquire());
        second.release();
        other.release();
    }

    void runningOtherProcessKeepsTheLock()
    {
        OtherCopy copy(m_dir.path(), "held");
        QCOMPARE(copy.answer(), "locked");
        SingleInstance instance("held", m_dir.path());
        QVERIFY(!instance.tryAcquire());
        // The refusal comes from the helper: the lock records the helper's process ID.
        QCOMPARE(lockOwner(instance.lockPath()), copy.pid());

        QVERIFY(copy.quit());
        // After the helper's normal exit its lock is gone, so the same object that was refused now
        // succeeds.
        QVERIFY(instance.tryAcquire());
        instance.release();
    }

#ifndef Q_OS_WIN // there the owner's open handle keeps others from changing the file at all
    // However long the other copy has been running, its lock holds.
    void oldLockOfARunningCopyHolds()
    {
        OtherCopy copy(m_dir.path(), "long running");
        QCOMPARE(copy.answer(), "locked");
        SingleInstance instance("long running", m_dir.path());
        QFile lock(instance.lockPath());
        QVERIFY(lock.open(QIODevice::ReadOnly));
        // Back-dates the lock file two days while its owner is still running. The test expects
        // tryAcquire to be refused and the owner unchanged, so the age of the file alone must not
        // make the lock count as stale.
        QVERIFY(
            lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        lock.close();

        QVERIFY(!instance.tryAcquire());
        QCOMPARE(lockOwner(instance.lockPath()), copy.pid());
    }
#endif

    void otherProcessIsRefusedWhileWeHoldIt()
    {
        SingleInstance instance("ours", m_dir.path());
        QVERIFY(instance.tryAcquire());
        OtherCopy copy(m_dir.path(), "ours");
        QCOMPARE(copy.answer(), "refused");
        instance.release();
    }

    void lockOfACrashedCopyIsTakenOver()
    {
        SingleInstance instance("crashed", m_dir.path());
        qint64 deadPid = 0;
        {
            OtherCopy copy(m_dir.path(), "crashed");
            QCOMPARE(copy.answer(), "locked");
            deadPid = copy.pid();
            // kill gives the helper no chance to remove its lock file, as in a real crash.
            QVERIFY(copy.killHard());
        }
        // The dead copy's lock is still there ...
        QVERIFY(QFileInfo::exists(instance.lockPath()));
        // The file left behind still names the process that no longer exists.
        QCOMPARE(lockOwner(instance.lockPath()), deadPid);
        // ... and is ours now.
        QVERIFY(instance.tryAcquire());
        // After the take-over the file records this test process's own ID.
        QCOMPARE(lockOwner(instance.lockPath()), QCoreApplication::applicationPid());
        instance.release();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
