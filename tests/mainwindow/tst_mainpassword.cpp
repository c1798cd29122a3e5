// The password at start-up and the Edit menu's password and preferences entries, through the real window.
#include "MainFixture.h"
#include "WhenModal.h"

#include "frmChangePassword.h"
#include "frmPassword.h"
#include "frmPreferences.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace platform;

namespace {

// Answers the password prompt with text, then the next one with the texts that follow.
void answer(const QStringList &texts)
{
    whenModal<frmPassword>([texts](frmPassword *prompt) {
        QTest::keyClicks(prompt->findChild<QLineEdit *>("txtPassword"), texts.first());
        QTest::keyClick(prompt->findChild<QLineEdit *>("txtPassword"), Qt::Key_Return);
        if (texts.size() > 1)
            answer(texts.mid(1));
    });
}

} // namespace

class tst_MainPassword : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "barn", "Barn")});
        f->writeFile("QuandrivolPrefs.cdb",
                     MainFixture::header("SSSSNNN", 1)
                         + "0x00000001,0x0000,\"password\",\"Open Sesame\",\"\",\"\",0,0,0\r\n");
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The right answer at the second try opens the program.
    void rightAnswerOpens()
    {
        f->ui.expectMessage("Password incorrect. Try again.", "Password Incorrect", MsgButtons::OK,
                            MsgIcon::None);
        answer({"open sesame", "Open Sesame"});
        QVERIFY(f->start());
        QCOMPARE(f->program.CurrentPassword, QStringLiteral("Open Sesame"));
    }

    // Two wrong answers end the program at once, writing nothing.
    void twoWrongAnswersEndIt()
    {
        const QByteArray loans = f->readFile("QuandrivolDB.cdb");
        const QByteArray prefs = f->readFile("QuandrivolPrefs.cdb");
        f->ui.expectMessage("Password incorrect. Try again.", "Password Incorrect", MsgButtons::OK,
                            MsgIcon::None);
        f->ui.expectMessage("Password incorrect.", "Password Incorrect", MsgButtons::OK, MsgIcon::None);
        answer({"wrong", "wrong again"});
        QVERIFY(!f->start());
        f->main.reset();
        QCOMPARE(f->readFile("QuandrivolDB.cdb"), loans);
        QCOMPARE(f->readFile("QuandrivolPrefs.cdb"), prefs);
    }

    // A synchronization starts while the password is asked for: the prompt goes, the program ends without
    // writing (the handheld's changes stay), and says so truthfully.
    void hotsyncDuringThePromptEndsWithoutWriting()
    {
        const QByteArray loans = f->readFile("QuandrivolDB.cdb");
        const QByteArray prefs = f->readFile("QuandrivolPrefs.cdb");
        whenModal<frmPassword>([this](frmPassword *) {
            // The handheld's tools rewrite the files while the prompt is up.
            f->writeLoans({MainFixture::loanLine("0x00000002", "0x0000", "handheld", "Handheld")});
            f->windowFinder.titles << QStringLiteral("Hotsync Progress");
        });
        f->ui.expectMessage("Quandrivol Zuza on the PC must be closed during the hotsync operation.\r\n\r\n"
                            "A hotsync operation has been detected before the password was entered. Nothing "
                            "had been changed, so nothing was saved.\r\n\r\nYou may restart the software "
                            "when the hotsync operation is complete.",
                            "Hotsync Detected", MsgButtons::OK, MsgIcon::None);
        QVERIFY(!f->start());
        QVERIFY(!f->main->hotsyncWatchOn());
        f->main->saveBeforeQuit(true);
        f->main.reset();
        QVERIFY(f->readFile("QuandrivolDB.cdb").contains("\"Handheld\""));
        QCOMPARE(f->readFile("QuandrivolPrefs.cdb"), prefs);
        QVERIFY(f->readFile("QuandrivolDB.cdb") != loans);
    }

    // The Edit menu opens "Change Password..." and "Preferences"; a new password is in the file after a
    // save, and the next start asks for it. The files that hold it are the user's alone once rewritten.
    void editMenuEntries()
    {
        for (const QString &name : QDir(f->dataPath).entryList(QDir::Files))
            QVERIFY(QFile::setPermissions(f->dataPath + name,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                              | QFile::ReadOther));
        answer({"Open Sesame"});
        QVERIFY(f->start());
        f->ui.expectMessage("The new password has been saved.", "Password Saved", MsgButtons::OK,
                            MsgIcon::None);
        whenModal<frmChangePassword>([](frmChangePassword *window) {
            QTest::keyClicks(window->findChild<QLineEdit *>("txtCurrPW"), "Open Sesame");
            QTest::keyClicks(window->findChild<QLineEdit *>("txtNewPW0"), "Closed");
            QTest::keyClicks(window->findChild<QLineEdit *>("txtNewPW1"), "Closed");
            window->findChild<QPushButton *>("cmdPasswordOK")->click();
        });
        f->control<QAction>("mnuPassword")->trigger();
        whenModal<frmPreferences>([](frmPreferences *window) { window->reject(); });
        f->control<QAction>("mnuPreferences")->trigger();
        QVERIFY(f->close());
        QVERIFY(f->readFile("QuandrivolPrefs.cdb").contains("\"password\",\"Closed\""));
#ifdef Q_OS_UNIX
        const QStringList written = QDir(f->dataPath).entryList(QDir::Files);
        QVERIFY(written.contains("QuandrivolPrefs.cdb"));
        QVERIFY(written.contains("quandrivolplus.ini"));
        for (const QString &name : written)
            QVERIFY2(!(QFileInfo(f->dataPath + name).permissions()
                       & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)),
                     qPrintable(name));
#endif
    }
};

QTEST_MAIN(tst_MainPassword)
#include "tst_mainpassword.moc"
