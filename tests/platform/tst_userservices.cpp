/*
 * Tests QtUserServices, which shows real Qt message boxes, file choosers, clipboard access and a
 * busy pointer. Also tests ScriptedUserServices, which answers the same calls from a prepared
 * script and records what was asked. Each Qt dialog test queues a zero-delay timer before making
 * the blocking call. The timer then fires inside the dialog's own event loop, finds the dialog
 * through activeModalWidget, records what it shows and presses a button or key so the call
 * returns. Table-driven tests pass enum values through the data columns as ints and cast them
 * back.
 */
#include "QtUserServices.h"
#include "ScriptedUserServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace platform;

class tst_UserServices : public QObject
{
    Q_OBJECT
private slots:
    // Every test must close what it opened; otherwise a later test's activeModalWidget could find
    // a window left over from an earlier one.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void qtMessageBoxShowsTheTextAndReturnsTheAnswer_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("answer");
        // The click column holds a QMessageBox::StandardButton and the answer column holds the
        // MsgAnswer expected back for it.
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
        // A zero-delay timer fires only once control is back in an event loop, here the modal
        // box's own loop inside messageBox. If no message box is active, the lambda does nothing.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            box->button(QMessageBox::StandardButton(click))->click();
        });
        // The text is given with CR LF line ends.
        const MsgAnswer result = ui.messageBox(QStringLiteral("First line\r\n\r\nSecond line"),
                                               QStringLiteral("Title"), MsgButtons(buttons), MsgIcon(icon));
        QCOMPARE(int(result), answer);
        // The box shows the text with each CR LF pair turned into a plain newline.
        QCOMPARE(seenText, QStringLiteral("First line\n\nSecond line"));
        QCOMPARE(seenTitle, QStringLiteral("Title"));
        // Indexed by the MsgIcon value as an int, so the order of this array has to follow that
        // enum's numbering.
        const QMessageBox::Icon expectedIcon[]
            = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question, QMessageBox::Warning,
               QMessageBox::Information};
        QCOMPARE(seenIcon, expectedIcon[icon]);
    }

    // A message is centred on the window it answers: the dialog open at the time, else the program's
    // window; when that window is not shown (the start-up's password prompt comes before the main window),
    // on the screen, where the prompt was.
    void messageIsCentredOnTheWindowItAnswers_data()
    {
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("window not shown yet: the screen") << false << false;
        QTest::newRow("window shown") << true << false;
        QTest::newRow("a dialog open over it") << true << true;
        QTest::newRow("a dialog open, window not shown") << false << true;
    }
    void messageIsCentredOnTheWindowItAnswers()
    {
        QFETCH(bool, windowShown);
        QFETCH(bool, dialogOpen);
        // Available geometry leaves out areas the desktop reserves, so the positions below fall on
        // usable screen space.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        // The window sits near the screen's top-left corner and the dialog near its bottom-right.
        // That keeps the three candidate centres (window, dialog, screen) well apart, so a box
        // centred on the wrong one fails the check.
        window.setGeometry(screen.left() + 10, screen.top() + 20, 300, 200);
        if (windowShown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QtUserServices ui(&window);
        QDialog dialog(&window);
        dialog.setGeometry(screen.right() - 260, screen.bottom() - 160, 250, 150);
        QPoint boxCentre, expected;
        // Shows one OK box and clicks OK from a timer, recording where the box was centred.
        const auto answer = [&] {
            QTimer::singleShot(0, this, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                boxCentre = box->geometry().center();
                box->button(QMessageBox::Ok)->click();
            });
            ui.messageBox(QStringLiteral("Password incorrect. Try again."),
                          QStringLiteral("Password Incorrect"), MsgButtons::OK, MsgIcon::None);
        };
        // The box has to be raised from inside the dialog's own exec loop, so that the dialog is
        // the active modal window at that moment. The timer reads the dialog's centre, shows the
        // box, then accepts the dialog so exec returns.
        if (dialogOpen) {
            QTimer::singleShot(0, this, [&] {
                expected = dialog.geometry().center();
                answer();
                dialog.accept();
            });
            dialog.exec();
        } else {
            // Without a dialog, the expected centre is the window's when it is shown, otherwise
            // the screen's.
            expected = windowShown ? window.geometry().center() : screen.center();
            answer();
        }
        // A null point means the timer never found a box to measure.
        QVERIFY(!boxCentre.isNull());
        // Allows a few pixels for frames and rounding. For example, a centre of 402,301 against an
        // expected 400,300 gives a Manhattan length of 3, which passes.
        QVERIFY2((boxCentre - expected).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("centre %1,%2, expected %3,%4")
                                .arg(boxCentre.x())
                                .arg(boxCentre.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }

    // Escape and the close box answer with Cancel, or with OK where OK is the only button; a question
    // without Cancel waits for one of its buttons, as on Windows.
    void escapeAndTheCloseBox_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer"); // -1: the box stays open
        QTest::newRow("yes/no") << int(MsgButtons::YesNo) << -1;
        QTest::newRow("abort/retry/ignore") << int(MsgButtons::AbortRetryIgnore) << -1;
        QTest::newRow("yes/no/cancel") << int(MsgButtons::YesNoCancel) << int(MsgAnswer::Cancel);
        QTest::newRow("ok/cancel") << int(MsgButtons::OKCancel) << int(MsgAnswer::Cancel);
        QTest::newRow("retry/cancel") << int(MsgButtons::RetryCancel) << int(MsgAnswer::Cancel);
        QTest::newRow("ok") << int(MsgButtons::OK) << int(MsgAnswer::OK);
    }
    void escapeAndTheCloseBox()
    {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        // Each row is run twice: once with the Escape key and once by closing the box's window, as
        // the window system's close box does.
        for (const bool closeBox : {false, true}) {
            QtUserServices ui;
            bool openAfterwards = false;
            bool offersCloseBox = false;
            QTimer::singleShot(0, this, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                // The close box should be offered exactly on the rows that have an answer, that
                // is, where Escape also has something to return.
                offersCloseBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                if (closeBox)
                    box->windowHandle()->close(); // as the window system's close box does
                else
                    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
                // A box still visible means neither Escape nor the close acted. Clicking its first
                // button ends the blocking call so the loop can go on.
                openAfterwards = box->isVisible();
                if (openAfterwards)
                    box->buttons().constFirst()->click();
            });
            const MsgAnswer result = ui.messageBox("Text", "Title", MsgButtons(buttons), MsgIcon::Question);
            // The box must stay open on exactly the rows whose answer is -1.
            QVERIFY2(openAfterwards == (answer < 0), closeBox ? "close box" : "escape");
            QCOMPARE(offersCloseBox, answer >= 0);
            // On the other rows the result is whichever first button was clicked, so it is not
            // checked.
            if (answer >= 0)
                QCOMPARE(int(result), answer);
        }
    }

    // The default button is counted in the order of the buttons' names; Enter presses it.
    void defaultButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no, first")
            << int(MsgButtons::YesNo) << int(MsgDefault::First) << int(MsgAnswer::Yes);
        QTest::newRow("yes/no, second")
            << int(MsgButtons::YesNo) << int(MsgDefault::Second) << int(MsgAnswer::No);
        // Third on a two-button box is expected to fall back to the first button, Yes.
        QTest::newRow("yes/no, third: the first")
            << int(MsgButtons::YesNo) << int(MsgDefault::Third) << int(MsgAnswer::Yes);
        QTest::newRow("yes/no/cancel, third")
            << int(MsgButtons::YesNoCancel) << int(MsgDefault::Third) << int(MsgAnswer::Cancel);
        QTest::newRow("ok/cancel, second")
            << int(MsgButtons::OKCancel) << int(MsgDefault::Second) << int(MsgAnswer::Cancel);
        // Counting abort, retry, ignore, the second button is Retry.
        QTest::newRow("abort/retry/ignore, second")
            << int(MsgButtons::AbortRetryIgnore) << int(MsgDefault::Second) << int(MsgAnswer::Retry);
        // Second on a box with only OK falls back to OK.
        QTest::newRow("ok, second: the first")
            << int(MsgButtons::OK) << int(MsgDefault::Second) << int(MsgAnswer::OK);
    }
    void defaultButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        QtUserServices ui;
        QTimer::singleShot(0, this, [&] {
            // Return is sent to the box itself rather than to a chosen button, so the default
            // button decides the answer.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(int(ui.messageBox("Text", "Title", MsgButtons(buttons), MsgIcon::None,
                                   MsgDefault(defaultButton))),
                 answer);
    }

    // Enter presses the button that has the focus, whichever is the default.
    void enterPressesTheFocusedButton()
    {
        QtUserServices ui;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // No is focused explicitly; Yes is the first button, so an answer of No shows that
            // Enter went to the focused button.
            QAbstractButton *no = box->button(QMessageBox::No);
            no->setFocus();
            QTest::keyClick(no, Qt::Key_Return);
        });
        QCOMPARE(int(ui.messageBox("Text", "Title", MsgButtons::YesNo, MsgIcon::Question)),
                 int(MsgAnswer::No));
    }

    // The patterns are the part after each "|"; the description keeps its words.
    void windowsFilterBecomesQtFilter_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("qt");
        // The description's own parenthesised list is replaced by the patterns after "|". The
        // patterns are split on ";" and joined with blanks, "*.*" becomes "*", and filters are
        // joined with ";;".
        QTest::newRow("amortization export") << "Text Files(*.txt,*.csv)|*.txt;*.csv|All Files (*.*)|*.*"
                                             << "Text Files (*.txt *.csv);;All Files (*)";
        // Blanks after ";" are dropped, and the description's capitalised patterns give way to the
        // patterns as written after "|".
        QTest::newRow("import, blanks and capitals") << "Delimited Text (*.CSV; *.TXT)|*.csv; *.txt"
                                                     << "Delimited Text (*.csv *.txt)";
        QTest::newRow("plain") << "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"
                               << "Text Files (*.txt);;All Files (*)";
        QTest::newRow("no parentheses") << "Data|*.cdb;*.bak"
                                        << "Data (*.cdb *.bak)";
        // Parentheses that hold no patterns stay part of the description, and the patterns are
        // added after them.
        QTest::newRow("parentheses without patterns") << "Text Files (Tab delimited)|*.txt"
                                                      << "Text Files (Tab delimited) (*.txt)";
        // With an empty description the patterns also serve as the description.
        QTest::newRow("no description") << "|*.rtf"
                                        << "*.rtf (*.rtf)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void windowsFilterBecomesQtFilter()
    {
        QFETCH(QString, windows);
        QFETCH(QString, qt);
        QCOMPARE(QtUserServices::qtFilter(windows), qt);
    }

    // The real chooser lists what each filter names, in either letter case.
    void chooserShowsWhatTheFilterNames_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("shown");
        // Both rows using this string pick by index: 0 is the text filter and 1 is all files.
        const QString exportFilter = "Text Files(*.txt,*.csv)|*.txt;*.csv|All Files (*.*)|*.*";
        // Matching ignores letter case, so B.CSV and c.Csv are listed under *.csv while d.doc and
        // README are not.
        QTest::newRow("text files") << exportFilter << 0 << QStringList {"B.CSV", "a.txt", "c.Csv"};
        QTest::newRow("all files") << exportFilter << 1
                                   << QStringList {"B.CSV", "README", "a.txt", "c.Csv", "d.doc"};
        QTest::newRow("delimited text")
            << "Delimited Text (*.CSV; *.TXT)|*.csv; *.txt" << 0 << QStringList {"B.CSV", "a.txt", "c.Csv"};
    }
    void chooserShowsWhatTheFilterNames()
    {
        QFETCH(QString, filter);
        QFETCH(int, choice);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        // Each file is created empty and closed when its QFile leaves scope at the end of the loop
        // turn.
        for (const char *name : {"a.txt", "B.CSV", "c.Csv", "d.doc", "README"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList listed;
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            opened = true;
            // value returns an empty string for an index out of range.
            chooser->selectNameFilter(chooser->nameFilters().value(choice));
            // The listing is read from the chooser's QFileSystemModel and sorted, so the order in
            // which the model returns rows does not matter.
            auto *model = chooser->findChild<QFileSystemModel *>();
            const auto names = [&] {
                QStringList found;
                const QModelIndex root = model->index(dir.path());
                for (int row = 0; row < model->rowCount(root); ++row)
                    found << model->fileName(model->index(row, 0, root));
                found.sort();
                return found;
            };
            // The folder is read in the background; what it shows settles once it has been read.
            (void)QTest::qWaitFor([&] { return names() == shown; }, 10000);
            listed = names();
            // Rejecting the chooser makes getOpenFileName return an empty string, which is checked
            // right after.
            chooser->reject();
        });
        QtUserServices ui;
        QCOMPARE(ui.getOpenFileName("Open", dir.path(), filter), QString());
        // Guards against the call returning without ever showing a chooser, which would leave
        // listed empty.
        QVERIFY(opened);
        QCOMPARE(listed, shown);
    }

    void qtClipboardAndBusyPointer()
    {
        QtUserServices ui;
        ui.setClipboardText(QStringLiteral("Loan: house\r\n"));
        // Text with CR LF comes back unchanged from the clipboard.
        QCOMPARE(ui.clipboardText(), QStringLiteral("Loan: house\r\n"));
        {
            // Two BusyPointer objects are nested: the wait cursor shows while they live, and once
            // both are gone no override cursor may remain, so each must undo exactly what it set.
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
        // Expectations are consumed in order. Each one gives text, title, buttons, icon and the
        // answer to return; the second gives no answer, and the call on it is expected to return
        // OK.
        ui.expectMessage("Delete?", "Confirm", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        ui.expectMessage("Done", "Info", MsgButtons::OK, MsgIcon::Information);
        ui.answerFileDialog(QStringLiteral("/tmp/out.txt"));
        QString why;
        // Before any call nothing has been consumed, and the reason names the first pending
        // message.
        QVERIFY(!ui.allConsumed(&why));
        QVERIFY(why.contains(QStringLiteral("Delete?")));
        QCOMPARE(int(ui.messageBox("Delete?", "Confirm", MsgButtons::YesNo, MsgIcon::Question)),
                 int(MsgAnswer::Yes));
        QCOMPARE(int(ui.messageBox("Done", "Info", MsgButtons::OK, MsgIcon::Information)),
                 int(MsgAnswer::OK));
        QCOMPARE(ui.getSaveFileName("Export", QString(), QString()), QStringLiteral("/tmp/out.txt"));
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        // shown holds only the two message boxes, while dialogTitles holds the file dialog's
        // title.
        QCOMPARE(ui.shown.size(), 2);
        QCOMPARE(ui.dialogTitles, QStringList {QStringLiteral("Export")});
    }

    void scriptedRecordsTheDefaultButton()
    {
        ScriptedUserServices ui;
        ui.expectMessage("Close anyway?", "Close", MsgButtons::YesNo, MsgIcon::Exclamation, MsgAnswer::No);
        ui.expectMessage("Delete?", "Confirm", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        // The calls go through a UserServices reference, as code using the interface would make
        // them.
        UserServices &services = ui;
        services.messageBox("Close anyway?", "Close", MsgButtons::YesNo, MsgIcon::Exclamation,
                            MsgDefault::Second);
        services.messageBox("Delete?", "Confirm", MsgButtons::YesNo, MsgIcon::Question);
        QCOMPARE(ui.shown.size(), 2);
        // The default button passed in is recorded; when none is passed, First is recorded.
        QCOMPARE(int(ui.shown.at(0).defaultButton), int(MsgDefault::Second));
        QCOMPARE(int(ui.shown.at(0).answer), int(MsgAnswer::No));
        QCOMPARE(int(ui.shown.at(1).defaultButton), int(MsgDefault::First));
        QVERIFY(ui.allConsumed());
    }

    void scriptedFailsTheTestOnAnUnexpectedMessage()
    {
        ScriptedUserServices ui;
        // The next failing check, which the scripted object is expected to raise itself, is
        // counted as an expected failure, and the test goes on. The unscripted box must still
        // answer No and be recorded.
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
        // The text differs only by its final period, so the match has to be exact.
        ui.messageBox("Expected text.", "Error", MsgButtons::OK, MsgIcon::None);
        QVERIFY(ui.allConsumed());
    }
};

QTEST_MAIN(tst_UserServices)
#include "tst_userservices.moc"
