// The splash window: what it shows, and its place in the start-up (up while loading, at least its display
// time, gone before the password prompt and before a loading error).
#include "MainFixture.h"
#include "WhenModal.h"

#include "frmPassword.h"
#include "frmSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace platform;

namespace {

// Records when a splash window is shown and hidden, and whether one was up when a modal window appeared.
class SplashWatch : public QObject
{
public:
    QElapsedTimer clock;
    qint64 shownAt = -1;
    qint64 hiddenAt = -1;
    int shows = 0;

    SplashWatch()
    {
        clock.start();
        qApp->installEventFilter(this);
    }
    ~SplashWatch() override { qApp->removeEventFilter(this); }

    static bool splashUp()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash *>(w) && w->isVisible())
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (qobject_cast<frmSplash *>(watched)) {
            if (event->type() == QEvent::Show) {
                ++shows;
                shownAt = clock.elapsed();
            } else if (event->type() == QEvent::Hide) {
                hiddenAt = clock.elapsed();
            }
        }
        return false;
    }
};

} // namespace

class tst_MainSplash : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "barn", "Barn")});
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void showsTheProduct()
    {
        QDir().mkpath(f->program.AppPath + "graphics");
        QVERIFY(QFile::copy(qEnvironmentVariable("QZ_PROGRAM_DIR") + "/graphics/product.png",
                            f->program.AppPath + "graphics/product.png"));
        f->program.SupportWebSite = "www.example.test";
        frmSplash splash(f->program, 100);
        const auto text = [&](const char *name) { return splash.findChild<QLabel *>(name)->text(); };
        QCOMPARE(text("lblTitle"), QStringLiteral("Quandrivol Zuza"));
        QCOMPARE(splash.findChild<QLabel *>("lblTitle")->font().family(), QStringLiteral("Arial"));
        QCOMPARE(text("lblVersion"), QStringLiteral("Version: 5.0.1"));
        QCOMPARE(text("Label1"), QStringLiteral("For the technical support, please go to:"));
        QCOMPARE(text("Label3"), QStringLiteral("www.example.test"));
        QVERIFY(text("lblLegal").startsWith(QStringLiteral("Copyright")));
        QVERIFY(!text("Label2").isEmpty());
        QVERIFY(!splash.findChild<QLabel *>("Image1")->pixmap().isNull());

        QVERIFY(!splash.expired());
        splash.showWhileLoading();
        QVERIFY(splash.isVisible());
        QVERIFY(!splash.expired());
        QTRY_VERIFY(splash.expired());
        QCOMPARE(splash.property("Tag").toString(), QStringLiteral("expired"));
        splash.waitAndClose();
        QVERIFY(!splash.isVisible());
    }

    // A busy machine draws a window a while after it was shown: the display time counts from the first paint,
    // so the person sees the splash for at least that time.
    void timeCountsFromTheFirstPaint()
    {
        class HeldPaint : public QObject
        {
        public:
            QElapsedTimer clock;
            bool held = true;
            qint64 firstPaintAt = -1;

        protected:
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() != QEvent::Paint || !qobject_cast<frmSplash *>(watched))
                    return false;
                if (held)
                    return true;
                if (firstPaintAt < 0)
                    firstPaintAt = clock.elapsed();
                return false;
            }
        } paint;
        paint.clock.start();
        qApp->installEventFilter(&paint);
        frmSplash splash(f->program, 300);
        QTimer::singleShot(500, &splash, [&] {
            paint.held = false;
            splash.update();
        });
        splash.showWhileLoading();
        QVERIFY(!splash.expired());
        splash.waitAndClose();
        const qint64 closedAt = paint.clock.elapsed();
        qApp->removeEventFilter(&paint);
        QVERIFY(!splash.isVisible());
        QVERIFY(paint.firstPaintAt >= 500);
        QVERIFY2(closedAt - paint.firstPaintAt >= 300,
                 qPrintable(QString::number(closedAt - paint.firstPaintAt)));
    }

    // A start-up that loads quicker than the display time keeps the splash up for that time, and closes it
    // before the password prompt; the prompt then finds no splash over it.
    void upForItsTimeThenPassword()
    {
        f->writeFile("QuandrivolPrefs.cdb",
                     MainFixture::header("SSSSNNN", 1)
                         + "0x00000001,0x0000,\"password\",\"pw\",\"\",\"\",0,0,0\r\n");
        f->program.SplashTime = 400;
        SplashWatch watch;
        bool splashAtPrompt = true;
        qint64 promptAt = -1;
        whenModal<frmPassword>([&](frmPassword *prompt) {
            promptAt = watch.clock.elapsed();
            splashAtPrompt = SplashWatch::splashUp();
            QTest::keyClicks(prompt->findChild<QLineEdit *>("txtPassword"), "pw");
            QTest::keyClick(prompt->findChild<QLineEdit *>("txtPassword"), Qt::Key_Return);
        });
        QVERIFY(f->start());
        QCOMPARE(watch.shows, 1);
        QVERIFY(watch.hiddenAt >= 0);
        QVERIFY2(watch.hiddenAt - watch.shownAt >= 400,
                 qPrintable(QString::number(watch.hiddenAt - watch.shownAt)));
        QVERIFY(promptAt >= watch.hiddenAt);
        QVERIFY(!splashAtPrompt);
    }

    // A data file that cannot be read: the error is shown with the splash gone, and nothing stays open.
    void loadingErrorClosesIt()
    {
        f->makeLoanFileUnreadable();
        f->program.SplashTime = 60000;
        bool splashAtError = true;
        f->ui.onShow
            = [&](const ScriptedUserServices::Message &) { splashAtError = SplashWatch::splashUp(); };
        SplashWatch watch;
        QVERIFY(!f->start());
        QCOMPARE(watch.shows, 1);
        QVERIFY(!splashAtError);
        QVERIFY(watch.clock.elapsed() < 60000);
    }
};

QTEST_MAIN(tst_MainSplash)
#include "tst_mainsplash.moc"
