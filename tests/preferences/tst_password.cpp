// The password: the start-up check, its prompt, and "Change Password..." through the real windows.
#include "../calculator/FeatureFixture.h"
#include "LoanBook.h"
#include "PasswordCheck.h"
#include "Recordset.h"
#include "SyncStatus.h"
#include "WhenModal.h"
#include "frmChangePassword.h"
#include "frmPassword.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace platform;

class tst_Password : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FeatureFixture> f;

    // Opens "Change Password...", types the three boxes and presses OK; act runs on the window after that.
    void change(const QString &current, const QString &first, const QString &second,
                const std::function<void(frmChangePassword *)> &after = {})
    {
        whenModal<frmChangePassword>([=](frmChangePassword *window) {
            QTest::keyClicks(window->findChild<QLineEdit *>("txtCurrPW"), current);
            QTest::keyClicks(window->findChild<QLineEdit *>("txtNewPW0"), first);
            QTest::keyClicks(window->findChild<QLineEdit *>("txtNewPW1"), second);
            window->findChild<QPushButton *>("cmdPasswordOK")->click();
            if (after)
                after(window);
            if (window->isVisible())
                window->reject();
        });
        mnuPassword_Click(*f->context);
    }

private slots:
    void init() { f = std::make_unique<FeatureFixture>(); }
    void cleanup()
    {
        QString why;
        QVERIFY2(f->ui.allConsumed(&why), qPrintable(why));
    }

    // The start-up check: answers given in turn (nothing = the prompt closed without OK), the messages
    // shown, and whether the program may go on.
    void startupCheck_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("answers"); // "<closed>" for a prompt closed without OK
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("passes");
        QTest::newRow("no password: no prompt") << "" << QStringList() << 0 << QStringList() << true;
        QTest::newRow("right at once") << "Secret" << QStringList {"Secret"} << 1 << QStringList() << true;
        QTest::newRow("letter case counts, then right")
            << "Secret" << QStringList {"secret", "Secret"} << 2
            << QStringList {"Password incorrect. Try again."} << true;
        QTest::newRow("wrong twice") << "Secret" << QStringList {"secret", "SECRET"} << 2
                                     << QStringList {"Password incorrect. Try again.", "Password incorrect."}
                                     << false;
        QTest::newRow("close box counts as wrong") << "Secret" << QStringList {"<closed>", "Secret"} << 2
                                                   << QStringList {"Password incorrect. Try again."} << true;
        QTest::newRow("closed after a wrong answer keeps it")
            << "Secret" << QStringList {"nope", "<closed>"} << 2
            << QStringList {"Password incorrect. Try again.", "Password incorrect."} << false;
    }
    void startupCheck()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, answers);
        QFETCH(int, prompts);
        QFETCH(QStringList, messages);
        QFETCH(bool, passes);
        f->program.CurrentPassword = password;
        for (const QString &text : messages)
            f->ui.expectMessage(text, "Password Incorrect", MsgButtons::OK, MsgIcon::None);
        int asked = 0;
        const bool passed = StartupPasswordCheck(f->program, [&]() -> std::optional<QString> {
            const QString answer = answers.value(asked++);
            return answer == "<closed>" ? std::nullopt : std::optional<QString>(answer);
        });
        QCOMPARE(passed, passes);
        QCOMPARE(asked, prompts);
    }

    // The prompt: masked, as many characters as the preferences hold a password with (200: a longer one
    // set on the handheld can be typed too), Enter is OK; closing it gives nothing.
    void prompt()
    {
        const QString fifty = QString(200, QLatin1Char('p'));
        std::optional<QString> answer;
        whenModal<frmPassword>([&](frmPassword *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Input Password"));
            QCOMPARE(window->findChild<QLabel *>("lblText")->text(),
                     QStringLiteral("Quandrivol Zuza has been password protected. Please enter the correct "
                                    "password:"));
            auto *box = window->findChild<QLineEdit *>("txtPassword");
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), int('*'));
            QTest::keyClicks(box, fifty + "xyz");
            QTest::keyClick(box, Qt::Key_Return);
        });
        answer = askPassword(nullptr);
        QCOMPARE(answer, std::optional<QString>(fifty));

        whenModal<frmPassword>([](frmPassword *window) {
            QTest::keyClicks(window->findChild<QLineEdit *>("txtPassword"), "typed");
            window->close();
        });
        QVERIFY(!askPassword(nullptr).has_value());
    }

    // Setting a password with none set: the current box stays empty; 12 characters at most per box.
    void setChangeAndClear()
    {
        f->load({});
        const QString twelve = QStringLiteral("abcdefghijkl");
        f->ui.expectMessage("The new password has been saved.", "Password Saved", MsgButtons::OK,
                            MsgIcon::None);
        change("", twelve + "mn", twelve + "mn");
        QCOMPARE(f->book->pref("password"), twelve);
        QVERIFY(f->program.CurrentPassword.isEmpty()); // the new one protects the next start

        // A second change in the same run still needs the password the program started with (none).
        f->ui.expectMessage("The password has been CLEARED.", "Password Cleared", MsgButtons::OK,
                            MsgIcon::None);
        change("", "", "");
        bool found = false;
        QCOMPARE(f->book->pref("password", "<none>", &found), QString());
        QVERIFY(found);
    }

    // Wrong current password, letter case included: the box is cleared, the window stays, nothing stored.
    // New boxes that differ: both cleared, focus in the first.
    void mismatches()
    {
        f->load("0x00000001,0x0000,\"password\",\"Secret\",\"\",\"\",0,0,0\r\n");
        f->ui.expectMessage("The Current Password is not correct. Please try again.", "Password Mismatch",
                            MsgButtons::OK, MsgIcon::None);
        change("secret", "new", "new", [](frmChangePassword *window) {
            QVERIFY(window->isVisible());
            QVERIFY(window->findChild<QLineEdit *>("txtCurrPW")->text().isEmpty());
            QCOMPARE(window->findChild<QLineEdit *>("txtNewPW0")->text(), QStringLiteral("new"));
        });
        QCOMPARE(f->book->pref("password"), QStringLiteral("Secret"));

        f->ui.expectMessage("New Password and Confirm New do not match. Please try again.",
                            "Password Mismatch", MsgButtons::OK, MsgIcon::None);
        change("Secret", "one", "two", [](frmChangePassword *window) {
            QVERIFY(window->isVisible());
            QVERIFY(window->findChild<QLineEdit *>("txtNewPW0")->text().isEmpty());
            QVERIFY(window->findChild<QLineEdit *>("txtNewPW1")->text().isEmpty());
            QCOMPARE(window->focusWidget(), window->findChild<QLineEdit *>("txtNewPW0"));
        });
        QCOMPARE(f->book->pref("password"), QStringLiteral("Secret"));
    }

    // A password the prompt could not take or the preferences file could not carry is refused with the
    // characters that are not allowed; nothing is stored and the window stays.
    void passwordsThatCannotBeKeptAreRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("problem");
        QTest::newRow("quote, comma, quote")
            << "a\",\"b"
            << "contains a double quote, a comma and a double quote in a row (\",\")";
        QTest::newRow("tab") << "a\tb"
                             << "contains a control character (such as a tab), which cannot be typed at the "
                                "password prompt";
        QTest::newRow("outside the code page")
            << QString::fromUtf8("\u0416ab")
            << QString::fromUtf8(
                   "contains the character \"\u0416\" (U+0416), which the data files cannot hold");
    }
    void passwordsThatCannotBeKeptAreRefused()
    {
        QFETCH(QString, password);
        QFETCH(QString, problem);
        f->load("0x00000001,0x0000,\"password\",\"Secret\",\"\",\"\",0,0,0\r\n");
        f->ui.expectMessage(
            QStringLiteral("The new password cannot be used because it ") + problem
                + QStringLiteral(".\r\n\r\nPlease enter a password without these characters."),
            "Invalid Password", MsgButtons::OK, MsgIcon::Exclamation);
        whenModal<frmChangePassword>([&](frmChangePassword *window) {
            window->findChild<QLineEdit *>("txtCurrPW")->setText("Secret");
            window->findChild<QLineEdit *>("txtNewPW0")->setText(password);
            window->findChild<QLineEdit *>("txtNewPW1")->setText(password);
            window->findChild<QPushButton *>("cmdPasswordOK")->click();
            QVERIFY(window->isVisible());
            QVERIFY(window->findChild<QLineEdit *>("txtNewPW0")->text().isEmpty());
            window->reject();
        });
        mnuPassword_Click(*f->context);
        QCOMPARE(f->book->pref("password"), QStringLiteral("Secret"));
        QVERIFY(!QFile::exists(f->program.DataPath + "errorlog.txt"));
    }

    // The same password again is still written: a handheld that changed it meanwhile gets ours back.
    void samePasswordIsWritten()
    {
        f->load("0x00000001,0x0000,\"password\",\"Secret\",\"\",\"\",0,0,0\r\n");
        f->ui.expectMessage("The new password has been saved.", "Password Saved", MsgButtons::OK,
                            MsgIcon::None);
        change("Secret", "Secret", "Secret");
        f->book->prefs().moveFirst();
        QCOMPARE(f->book->prefs().text("STATUS"), SyncStatus::StatusModified); // to be synchronized
    }
};

QTEST_MAIN(tst_Password)
#include "tst_password.moc"
