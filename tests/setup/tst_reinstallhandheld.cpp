// "Reinstall &Handheld Software" through the main window.
#include "../mainwindow/MainFixture.h"
#include "SetupFixture.h"

#include <QAction>
#include <QApplication>

using namespace platform;

class tst_ReinstallHandheld : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        // Set before start, so the main window opens with this install type; the reinstall below
        // then takes the Blackberry path.
        WriteRegistryValue(f->program, RegRoot::CurrentUser, ProductRegistryKey,
                           QStringLiteral("install_type"), QStringLiteral("BB"));
        QVERIFY(f->start());
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        // Any window still open after finish fails the test.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void reinstallRunsTheInstallationForTheCurrentType()
    {
        auto *reinstall = f->control<QAction>("mnuReinstall");
        QCOMPARE(reinstall->text(), QStringLiteral("Reinstall &Handheld Software"));
        QVERIFY(reinstall->isVisible());
        SetupFixture::writeFile(f->program.AppPath + QStringLiteral("quandrivol.alx"), "loader");
        // Queued before the trigger, because the box is shown during trigger and matched against
        // the script then.
        f->ui.expectMessage(SetupFixture::blackberryInstructions(f->program.AppPath),
                            QStringLiteral("Quandrivol - Blackberry Installation Instructions"),
                            MsgButtons::OK, MsgIcon::None);
        reinstall->trigger();
        // Exactly one log line: the reinstall ran the installation once.
        QCOMPARE(QString::fromLatin1(f->readFile(QStringLiteral("setuplog.txt")))
                     .count(QStringLiteral("Prompt user to do install for Blackberry\r\n")),
                 1);
        // The HotSync watch runs again afterwards.
        const int calls = f->windowFinder.calls;
        // The count is taken after the trigger, so only a later watch call satisfies this within 3
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(f->windowFinder.calls > calls, 3000);
    }
};

QTEST_MAIN(tst_ReinstallHandheld)
#include "tst_reinstallhandheld.moc"
