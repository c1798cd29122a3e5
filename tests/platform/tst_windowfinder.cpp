#include "WindowFinder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

using platform::makeSystemWindowFinder;

namespace {

QString randomTitle(const QString &prefix)
{
    return prefix + u' ' + QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

#ifndef Q_OS_WIN

using platform::x11TopLevelTitles;

namespace {

constexpr int waitMs = 10000;

// Points $DISPLAY elsewhere (empty: unset) for one scope.
class DisplayGuard
{
public:
    explicit DisplayGuard(const QByteArray &display)
        : m_saved(qgetenv("DISPLAY"))
        , m_wasSet(qEnvironmentVariableIsSet("DISPLAY"))
    {
        set(display);
    }
    ~DisplayGuard()
    {
        if (m_wasSet)
            qputenv("DISPLAY", m_saved);
        else
            qunsetenv("DISPLAY");
    }
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
    static void set(const QByteArray &display)
    {
        if (display.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// An X server of the test's own, so the finder is tried for real where no display is around (CI).
class VirtualDisplay
{
public:
    static QString binary() { return QStandardPaths::findExecutable("Xvfb"); }

    ~VirtualDisplay() { stop(); }

    // Xvfb picks a free display number and writes it to -displayfd once it accepts connections. Without
    // -noreset the server resets whenever its last client leaves, and a connection made meanwhile fails: on
    // a busy machine (tests running in parallel) the next query of the test found no display.
    bool start(QString *error)
    {
        m_process.start(binary(),
                        {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
        if (!m_process.waitForStarted(waitMs)) {
            *error = m_process.errorString();
            return false;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(waitMs)) { }
        const QByteArray number = m_process.readLine().trimmed();
        if (number.isEmpty()) {
            *error
                = "Xvfb gave no display number: " + QString::fromLocal8Bit(m_process.readAllStandardError());
            stop();
            return false;
        }
        m_name = ':' + number;
        // It is ready already; the few retries only guard against a slow socket setup.
        for (int attempt = 0; attempt < 50; ++attempt) {
            bool ok = false;
            x11TopLevelTitles(QString::fromLatin1(m_name), &ok);
            if (ok)
                return true;
            QThread::msleep(100);
        }
        *error = "Xvfb on " + QString::fromLatin1(m_name) + " accepts no connection";
        stop();
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(waitMs)) {
            m_process.kill();
            m_process.waitForFinished(waitMs);
        }
    }

    QByteArray name() const { return m_name; }

private:
    QProcess m_process;
    QByteArray m_name;
};

// A window of another program: the X window helper, on the current $DISPLAY.
class OtherWindow
{
public:
    OtherWindow(const QString &title, int frames, const QString &naming)
    {
        m_process.start(QStringLiteral(QZ_XWINDOW), {title, QString::number(frames), naming});
    }
    ~OtherWindow() { close(); }
    OtherWindow(const OtherWindow &) = delete;
    OtherWindow &operator=(const OtherWindow &) = delete;

    bool waitShown()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(waitMs)) { }
        return m_process.readLine().trimmed() == "mapped";
    }
    // The helper destroys its window and waits for the server before it ends.
    bool close()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(waitMs)) {
            m_process.kill();
            m_process.waitForFinished(waitMs);
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace

#endif

class TestWindowFinder : public QObject
{
    Q_OBJECT

#ifndef Q_OS_WIN
private:
    VirtualDisplay m_ownDisplay;
    bool m_ownDisplayStarted = false;
    bool m_haveDisplay = false;

private slots:
    // The display of the session when it can be reached, else a display of the test's own.
    void initTestCase()
    {
        x11TopLevelTitles(QString(), &m_haveDisplay);
        if (!m_haveDisplay && !VirtualDisplay::binary().isEmpty()) {
            QString error;
            QVERIFY2(m_ownDisplay.start(&error), qPrintable(error));
            m_ownDisplayStarted = true;
            qputenv("DISPLAY", m_ownDisplay.name());
            x11TopLevelTitles(QString(), &m_haveDisplay);
            QVERIFY2(m_haveDisplay, "the test's own Xvfb display cannot be reached");
        }
    }

    void cleanupTestCase()
    {
        if (m_ownDisplayStarted) {
            qunsetenv("DISPLAY");
            m_ownDisplay.stop();
        }
    }

    void noDisplayMeansNoWindow()
    {
        const DisplayGuard noDisplay("");
        const auto finder = makeSystemWindowFinder();
        QVERIFY(!finder->exists("Hotsync Progress"));
        QVERIFY(!finder->exists(QString()));

        bool ok = true;
        QVERIFY(x11TopLevelTitles(QString(), &ok).isEmpty());
        QVERIFY(!ok);
        ok = true;
        QVERIFY(x11TopLevelTitles("not a display name", &ok).isEmpty());
        QVERIFY(!ok);
    }

    void windowOfAnotherProcess_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("naming");

        QTest::newRow("top level, UTF-8 name") << randomTitle("Hotsync Progress") << 0 << "net";
        QTest::newRow("top level, WM_NAME only") << randomTitle("Hotsync Progress") << 0 << "wm";
        QTest::newRow("in a frame") << randomTitle("Hotsync Progress") << 1 << "net";
        QTest::newRow("in a frame and a wrapper") << randomTitle("Hotsync Progress") << 2 << "net";
        QTest::newRow("non-Latin title")
            << randomTitle(QStringLiteral("Hotsync Progress \u2013 \u9032\u6357")) << 0 << "net";
        QTest::newRow("Latin-1 WM_NAME") << randomTitle(QStringLiteral("Hotsync Progr\u00e8s")) << 1 << "wm";
    }

    void windowOfAnotherProcess()
    {
        // Only a machine without Xvfb may leave the check out; where Xvfb is there (CI), it must be done.
        if (!m_haveDisplay && VirtualDisplay::binary().isEmpty())
            QSKIP("No X display can be reached and Xvfb is not installed");
        QVERIFY2(m_haveDisplay, "no X display, although Xvfb is installed");
        QFETCH(QString, title);
        QFETCH(int, frames);
        QFETCH(QString, naming);

        const auto finder = makeSystemWindowFinder();
        QVERIFY(!finder->exists(title));

        OtherWindow window(title, frames, naming);
        QVERIFY(window.waitShown());
        QVERIFY(finder->exists(title));
        QVERIFY(x11TopLevelTitles().contains(title));
        // Only the exact title counts.
        QVERIFY(!finder->exists(title + " (2)"));
        QVERIFY(!finder->exists(title.chopped(1)));
        QVERIFY(!finder->exists(title.toUpper()));

        QVERIFY(window.close());
        QVERIFY(!finder->exists(title));
    }

    // The finder lives as long as the program; the X server may not.
    void displayGoingAwayAndComingBack()
    {
        if (VirtualDisplay::binary().isEmpty())
            QSKIP("Xvfb is not installed");
        const DisplayGuard keep(qgetenv("DISPLAY"));
        const auto finder = makeSystemWindowFinder();
        QString error;

        const QString first = randomTitle("Hotsync Progress");
        {
            VirtualDisplay display;
            QVERIFY2(display.start(&error), qPrintable(error));
            DisplayGuard::set(display.name());
            OtherWindow window(first, 0, "net");
            QVERIFY(window.waitShown());
            QVERIFY(finder->exists(first));

            display.stop();
            QVERIFY(!finder->exists(first)); // the kept connection broke
            QVERIFY(!finder->exists(first)); // and there is nothing to reconnect to
        }

        const QString second = randomTitle("Hotsync Progress");
        VirtualDisplay display;
        QVERIFY2(display.start(&error), qPrintable(error));
        DisplayGuard::set(display.name());
        OtherWindow window(second, 0, "net");
        QVERIFY(window.waitShown());
        QVERIFY(finder->exists(second));
        QVERIFY(!finder->exists(first));
        QVERIFY(window.close());
    }
#else
private slots:
    void titleNotShownIsNotFound()
    {
        QVERIFY(!makeSystemWindowFinder()->exists(randomTitle("Hotsync Progress")));
    }
#endif
};

QTEST_GUILESS_MAIN(TestWindowFinder)
#include "tst_windowfinder.moc"
