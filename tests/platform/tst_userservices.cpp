#include "QtUserServices.h"
#include "ScriptedUserServices.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform;

class tst_UserServices : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void qtMessageBoxShowsTheTextAndReturnsTheAnswer_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no, no") << int(MsgButtons::YesNo) << int(MsgIcon::Question)
                                    << int(QMessageBox::No) << int(MsgAnswer::No);
        QTest::newRow("yes/no/cancel, cancel") << int(MsgButtons::YesNoCancel) << int(MsgIcon::Exclamation)
                                               << int(QMessageBox::Cancel) << int(MsgAnswer::Cancel);
        QTest::newRow("ok") << int(MsgButtons::OK) << int(MsgIcon::None) << int(QMessageBox::Ok)
                            << int(MsgAnswer::OK);
        QTest::newRow("retry/cancel, retry") << int(MsgButtons::RetryCancel) << int(MsgIcon::Critical)
                                             << int(QMessageBox::Retry) << int(MsgAnswer::Retry);
    }
    void qtMessageBoxShowsTheTextAndReturnsTheAnswer()
    {
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(int, click);
        QFETCH(int, answer);
        QtUserServices ui;
        QString seenText, seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            box->button(QMessageBox::StandardButton(click))->click();
        });
        const MsgAnswer result = ui.messageBox(QStringLiteral("First line\r\n\r\nSecond line"),
                                               QStringLiteral("Title"), MsgButtons(buttons), MsgIcon(icon));
        QCOMPARE(int(result), answer);
        QCOMPARE(seenText, QStringLiteral("First line\n\nSecond line"));
        QCOMPARE(seenTitle, QStringLiteral("Title"));
        const QMessageBox::Icon expectedIcon[]
            = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question, QMessageBox::Warning,
               QMessageBox::Information};
        QCOMPARE(seenIcon, expectedIcon[icon]);
    }

    void windowsFilterBecomesQtFilter()
    {
        QCOMPARE(QtUserServices::qtFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")),
                 QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
        QCOMPARE(QtUserServices::qtFilter(QStringLiteral("Data|*.cdb;*.bak")),
                 QStringLiteral("Data (*.cdb *.bak)"));
    }

    void qtClipboardAndBusyPointer()
    {
        QtUserServices ui;
        ui.setClipboardText(QStringLiteral("Loan: house\r\n"));
        QCOMPARE(ui.clipboardText(), QStringLiteral("Loan: house\r\n"));
        {
            BusyPointer outer(ui);
            BusyPointer inner(ui);
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void scriptedAnswersInOrder()
    {
        ScriptedUserServices ui;
        ui.expectMessage("Delete?", "Confirm", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        ui.expectMessage("Done", "Info", MsgButtons::OK, MsgIcon::Information);
        ui.answerFileDialog(QStringLiteral("/tmp/out.txt"));
        QString why;
        QVERIFY(!ui.allConsumed(&why));
        QVERIFY(why.contains(QStringLiteral("Delete?")));
        QCOMPARE(int(ui.messageBox("Delete?", "Confirm", MsgButtons::YesNo, MsgIcon::Question)),
                 int(MsgAnswer::Yes));
        QCOMPARE(int(ui.messageBox("Done", "Info", MsgButtons::OK, MsgIcon::Information)),
                 int(MsgAnswer::OK));
        QCOMPARE(ui.getSaveFileName("Export", QString(), QString()), QStringLiteral("/tmp/out.txt"));
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        QCOMPARE(ui.shown.size(), 2);
        QCOMPARE(ui.dialogTitles, QStringList {QStringLiteral("Export")});
    }

    void scriptedFailsTheTestOnAnUnexpectedMessage()
    {
        ScriptedUserServices ui;
        QEXPECT_FAIL("", "a message nobody expected must fail the test", Continue);
        QCOMPARE(int(ui.messageBox("Surprise", "Error", MsgButtons::YesNo, MsgIcon::None)),
                 int(MsgAnswer::No));
        QCOMPARE(ui.shown.size(), 1);
    }

    void scriptedFailsTheTestOnADifferentText()
    {
        ScriptedUserServices ui;
        ui.expectMessage("Expected text", "Error", MsgButtons::OK, MsgIcon::None);
        QEXPECT_FAIL("", "a message with another text must fail the test", Continue);
        ui.messageBox("Expected text.", "Error", MsgButtons::OK, MsgIcon::None);
        QVERIFY(ui.allConsumed());
    }
};

QTEST_MAIN(tst_UserServices)
#include "tst_userservices.moc"
