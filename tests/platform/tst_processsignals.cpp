// The signals that ask the program to end, and the file-size signal.
#include "AtomicFile.h"
#include "ProcessSignals.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using platform::TerminationSignals;

class tst_ProcessSignals : public QObject
{
    Q_OBJECT

#ifdef Q_OS_UNIX
private:
    static sighandler_t handlerOf(int number)
    {
        struct sigaction current = {};
        sigaction(number, nullptr, &current);
        return current.sa_handler;
    }

private slots:
    void endSignalBecomesARequest_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endSignalBecomesARequest()
    {
        QFETCH(int, number);
        const sighandler_t former = handlerOf(number);
        {
            TerminationSignals requests;
            QVERIFY(handlerOf(number) != former);
            QSignalSpy spy(&requests, &TerminationSignals::requested);
            QVERIFY(!requests.received());
            // Without the handler the test program would end here.
            QCOMPARE(::raise(number), 0);
            QVERIFY(spy.wait(10000));
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), number);
            QVERIFY(requests.received());
        }
        QVERIFY(handlerOf(number) == former); // the former handling is back
    }

    // Several signals before the event loop runs: each is delivered.
    void signalsBeforeTheEventLoop()
    {
        TerminationSignals requests;
        QSignalSpy spy(&requests, &TerminationSignals::requested);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), int(SIGTERM));
        QCOMPARE(spy.at(1).at(0).toInt(), int(SIGINT));
    }

    // As nohup leaves it: the program started so as to survive the end of the terminal keeps doing so.
    void anIgnoredSignalStaysIgnored()
    {
        const sighandler_t former = std::signal(SIGHUP, SIG_IGN);
        {
            TerminationSignals requests;
            QSignalSpy spy(&requests, &TerminationSignals::requested);
            QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
            ::raise(SIGHUP);
            ::raise(SIGTERM);
            QTRY_COMPARE(spy.size(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), int(SIGTERM));
        }
        QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
        std::signal(SIGHUP, former);
    }

    // A process that writes beyond its file-size limit: killed by SIGXFSZ, unless it ignores the signal;
    // then the write fails and says why. Run in a child process, which may die.
    void fileSizeSignal_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::newRow("ignored: the write fails") << true;
        QTest::newRow("default: the process is killed") << false;
    }
    void fileSizeSignal()
    {
        QFETCH(bool, ignore);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            std::signal(SIGXFSZ, SIG_DFL);
            if (ignore)
                platform::ignoreFileSizeSignal();
            rlimit limit = {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1000;
            setrlimit(RLIMIT_FSIZE, &limit);
            QString reason;
            const bool written = platform::writeFileAtomically(path, QByteArray(5000, 'x'), &reason);
            const QByteArray report = (written ? "written" : "failed: ") + reason.toUtf8();
            [[maybe_unused]] const ssize_t n = ::write(fds[1], report.constData(), size_t(report.size()));
            ::_exit(0);
        }
        ::close(fds[1]);
        QByteArray report;
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            report.append(buffer, n);
        ::close(fds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (ignore) {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(report, QByteArray("failed: File too large"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGXFSZ);
        }
    }
#else
private slots:
    void nothingIsCaught()
    {
        TerminationSignals requests;
        QVERIFY(!requests.received());
    }
#endif
};

QTEST_GUILESS_MAIN(tst_ProcessSignals)
#include "tst_processsignals.moc"
