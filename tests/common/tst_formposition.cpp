/*
 * Tests SaveFormPosition and RestoreFormPosition, which keep a window's place and size in twips
 * under the settings file's Form section. Also tests sizeWithinScreen and roomOnScreen, which keep
 * a window within the primary screen's available area. The store helper writes chosen
 * Left/Top/Width/Height strings with WriteIni, and stored reads one back with ReadIni, so tests
 * can prepare or inspect the file directly. Conversions use twipsPerPixel of the window under
 * test. Cleanup checks that every expected message was shown and that no top-level widget outlives
 * its test.
 */
#include "FormPosition.h"
#include "ScriptedUserServices.h"
#include "Settings.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class tst_FormPosition : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    ScriptedUserServices *m_ui = nullptr;
    ProgramValues m_program;

    QString stored(const char *key) { return ReadIni(m_program, "Form", key, "<none>", m_program.IniPath); }
    // Starts from a fresh settings file and writes only the non-null values. A null QString leaves
    // its key out entirely, which the invalid-position rows rely on.
    void store(const QString &left, const QString &top, const QString &width, const QString &height)
    {
        QFile::remove(m_program.IniPath);
        const QString values[4] = {left, top, width, height};
        const char *keys[4] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i) {
            if (!values[i].isNull())
                QCOMPARE(WriteIni(m_program, "Form", keys[i], values[i], m_program.IniPath), 1);
        }
    }

private slots:
    void init()
    {
        m_ui = new ScriptedUserServices;
        m_program = ProgramValues();
        // The settings file lives in the temporary folder and is deleted here, so each row starts
        // with no stored position.
        m_program.IniPath = m_dir.filePath(QStringLiteral("quandrivolplus.ini"));
        m_program.ui = m_ui;
        QFile::remove(m_program.IniPath);
    }
    void cleanup()
    {
        QString why;
        QVERIFY2(m_ui->allConsumed(&why), qPrintable(why));
        delete m_ui;
        // Every widget in these tests lives on the stack, so none may remain once a test returns.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void savedInTwipsAndRestored()
    {
        QWidget window;
        window.setGeometry(100, 80, 640, 420);
        window.show();
        // Waits until the window is exposed so the geometry read below is the one the window
        // system settled on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double twips = twipsPerPixel(&window);
        SaveFormPosition(m_program, &window);
        // Left is compared with the actual x after showing, not with 100. Sizes use the requested
        // pixels: at 15 twips per pixel, 640 px is stored as "9600".
        QCOMPARE(stored("Left"), QString::number(qRound(window.geometry().x() * twips)));
        QCOMPARE(stored("Width"), QString::number(qRound(640 * twips)));
        QCOMPARE(stored("Height"), QString::number(qRound(420 * twips)));

        QWidget other;
        other.setGeometry(10, 10, 300, 200);
        other.show();
        RestoreFormPosition(m_program, &other);
        // A second window restored from the same file takes on the first window's whole geometry.
        QCOMPARE(other.geometry(), window.geometry());
    }

    // A settings file that cannot be written is told once, not once per value.
    void unwritableSettingsAreToldOnce()
    {
        // The folder does not exist, so every one of the four value writes would fail.
        m_program.IniPath = m_dir.filePath(QStringLiteral("missing folder/quandrivolplus.ini"));
        QWidget window;
        window.setGeometry(100, 80, 640, 420);
        m_ui->expectMessage(QStringLiteral("An error occurred while writing to the ini file.\r\n\r\n")
                                + m_program.IniPath + QStringLiteral(": No such file or directory."),
                            QStringLiteral("Quandrivol Zuza"), platform::MsgButtons::OK,
                            platform::MsgIcon::None);
        SaveFormPosition(m_program, &window);
        // Four values are saved, but the failure is shown only once.
        QCOMPARE(m_ui->shown.size(), 1);
    }

    void minimizedWindowLeavesTheStoredPosition()
    {
        // A stored position in twips that the minimized window must not overwrite.
        store("1500", "1200", "9000", "6000");
        QWidget window;
        window.setGeometry(50, 50, 300, 200);
        window.showMinimized();
        QVERIFY(window.isMinimized());
        SaveFormPosition(m_program, &window);
        // Saving a minimized window writes nothing, so the earlier values remain.
        QCOMPARE(stored("Left"), QStringLiteral("1500"));
        QCOMPARE(stored("Width"), QStringLiteral("9000"));
    }

    void invalidStoredPositionIsIgnored_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // All null: store writes nothing, so the file has no Form keys at all.
        QTest::newRow("nothing stored") << QString() << QString() << QString() << QString();
        // One missing value makes the whole stored position unusable.
        QTest::newRow("left without top") << "1500" << QString() << "9000"
                                          << "6000";
        QTest::newRow("not numeric") << "1500"
                                     << "abc"
                                     << "9000"
                                     << "6000";
        QTest::newRow("zero size") << "1500"
                                   << "1200"
                                   << "0"
                                   << "6000";
        // A number far beyond the int range is rejected like the other rows.
        QTest::newRow("absurd number") << "1e300"
                                       << "1200"
                                       << "9000"
                                       << "6000";
    }
    void invalidStoredPositionIsIgnored()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QString, width);
        QFETCH(QString, height);
        store(left, top, width, height);
        QWidget window;
        window.setGeometry(60, 70, 320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The geometry after showing is the reference, because restoring invalid values must
        // change nothing.
        const QRect designed = window.geometry();
        RestoreFormPosition(m_program, &window);
        QCOMPARE(window.geometry(), designed);
    }

    // A window about to open gets the size it asks for, made smaller where the screen's free area cannot
    // hold it with its frame; its place is left alone (a dialog then centres itself).
    void sizedWithinTheScreen_data()
    {
        QTest::addColumn<QSize>("extra"); // added to the free area's size
        // Each row sets the requested size relative to the free area. A negative part keeps that
        // side inside, and a positive one exceeds it: "wider" on a 1920 x 1040 free area asks for
        // 2320 x 840.
        QTest::newRow("smaller than the screen") << QSize(-300, -200);
        QTest::newRow("wider") << QSize(400, -200);
        QTest::newRow("taller") << QSize(-300, 300);
        QTest::newRow("larger both ways") << QSize(500, 400);
    }
    void sizedWithinTheScreen()
    {
        QFETCH(QSize, extra);
        const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QSize wanted = free + extra;
        QWidget window;
        // Called on a window that has not been shown yet.
        sizeWithinScreen(&window, wanted);
        const QSize room = roomOnScreen(&window);
        // The room must be strictly less tall than the free area, while its width may equal it.
        QVERIFY(room.width() <= free.width() && room.height() < free.height()); // a frame is allowed for
        // boundedTo takes the smaller of each dimension, so a fitting side keeps the requested
        // size and an oversized side is cut to the room. "wider" keeps its requested height and
        // gets the room's width.
        QCOMPARE(window.size(), wanted.boundedTo(room));
        // WA_Moved still unset shows that sizeWithinScreen set no position.
        QVERIFY(!window.testAttribute(Qt::WA_Moved));
    }

    // Windows open inside the screen: a designed or stored size larger than the screen's free area is made
    // to fit (as at 200 % on a 1280 x 1024 screen), and a place on a monitor since removed comes back onto
    // the main screen, keeping its size where it fits.
    void opensInsideTheScreen_data()
    {
        QTest::addColumn<QString>("stored"); // "", "larger", "off"
        QTest::addColumn<QSize>("expectedSize"); // empty: the screen's free area bounds it
        QTest::newRow("designed size larger than the screen") << "" << QSize();
        QTest::newRow("stored size larger than the screen") << "larger" << QSize();
        // Minus 50000 by minus 40000 pixels is off every screen; the 300 x 200 size fits and must
        // be kept.
        QTest::newRow("stored place off every screen") << "off" << QSize(300, 200);
    }
    void opensInsideTheScreen()
    {
        QFETCH(QString, stored);
        QFETCH(QSize, expectedSize);
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        const double twips = twipsPerPixel(&window);
        // Converts pixels to the rounded twip strings that the settings file holds.
        const auto inTwips = [twips](int pixels) { return QString::number(qRound(pixels * twips)); };
        // The designed geometry already exceeds the free area by 200 x 150 pixels, so restoring
        // must shrink it even when nothing is stored.
        window.setGeometry(free.left() + 20, free.top() + 30, free.width() + 200, free.height() + 150);
        if (stored == QLatin1String("larger"))
            store(inTwips(free.left() + 5), inTwips(free.top() + 5), inTwips(free.width() * 2),
                  inTwips(free.height() * 2));
        else if (stored == QLatin1String("off"))
            store(inTwips(-50000), inTwips(-40000), inTwips(300), inTwips(200));
        RestoreFormPosition(m_program, &window);
        const QRect place = window.geometry();
        QVERIFY2(free.contains(place),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(free.width())
                                .arg(free.height())));
        // A default, invalid QSize marks the rows whose exact size depends on the frame, so only
        // lower bounds are checked for them.
        if (expectedSize.isValid()) {
            QCOMPARE(place.size(), expectedSize);
        } else {
            // As large as the free area allows, less the frame the window system adds.
            QVERIFY(place.width() >= free.width() * 9 / 10);
            QVERIFY(place.height() >= free.height() * 3 / 4);
        }
        // Shown, it stays where it was put.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // frameGeometry includes the window decorations, so the whole framed window must lie
        // within the free area.
        QVERIFY(free.contains(window.frameGeometry()));
    }

    // Stored twips that are not a whole number of pixels are rounded to the nearest pixel: 100.4
    // px gives 100, and 200.6 px gives 201.
    void roundsToTheNearestPixel()
    {
        QWidget window;
        const double twips = twipsPerPixel(&window);
        // 100.4 px and 200.6 px in twips.
        store(QString::number(100.4 * twips), QString::number(200.6 * twips), QString::number(300 * twips),
              QString::number(250 * twips));
        window.show();
        // Restoring here happens after show, so it moves a window that is already visible.
        RestoreFormPosition(m_program, &window);
        QCOMPARE(window.geometry(), QRect(100, 201, 300, 250));
    }
};

// QTEST_MAIN creates a QApplication, which widgets and screens need.
QTEST_MAIN(tst_FormPosition)
#include "tst_formposition.moc"
