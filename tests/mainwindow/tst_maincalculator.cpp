// The calculator through the real main window: typed into the fields, solved with the "=" buttons.
#include "MainFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace platform;

// Each test starts on a window that has been started with no loans written, so it types into the
// blank new record.
class tst_MainCalculator : public QObject
{
    Q_OBJECT
private:
    // Owned fixture, created and started in init and released in cleanup.
    std::unique_ptr<MainFixture> f;

    // Reads through editor().text, so combo boxes and the date picker can be read the same way as
    // line edits.
    QString field(const char *name) const { return f->main->editor().text(QLatin1String(name)); }
    // Picks an entry by its text; a text that is not in the list gives findText -1, which clears
    // the selection instead of failing.
    void choose(const char *combo, const QString &entry)
    {
        auto *box = f->control<QComboBox>(combo);
        box->setCurrentIndex(box->findText(entry));
    }
    // The loan of the calculator's worked examples: 200000, 20 % down, 6 % US, 30 years, monthly.
    void typeExampleLoan()
    {
        f->type("txtName", "Example");
        f->type("txtPrice", "200000");
        choose("cboDown", "%"); // before the amount: a unit change converts what is there
        f->type("txtDown", "20");
        // The rate is typed before its unit is chosen; the later tests only retype the rate, not
        // its unit.
        f->type("txtAPR", "6");
        choose("cboAPR", "US");
        f->type("txtLength", "30");
        choose("cboLength", "years");
        choose("cboPmt", "monthly");
    }

    // Toggles with the space key on the focused box, as a person would, rather than with
    // setChecked, then asserts that the state flipped.
    void toggleInterestOnly()
    {
        auto *check = f->control<QCheckBox>("chkIntOnly");
        check->setFocus();
        const bool before = check->isChecked();
        QTest::keyClick(check, Qt::Key_Space);
        QVERIFY(check->isChecked() != before);
    }

private slots:
    void init()
    {
        // Started here, so no test can write data files before start-up.
        f = std::make_unique<MainFixture>();
        QVERIFY(f->start());
    }
    void cleanup()
    {
        f->program.RestoreDone = true; // nothing of these loans needs to reach the file
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void workedExamples_data()
    {
        // solve is the "=" button pressed, field the result read back, and loanAmount the amount
        // expected in txtPrin afterwards.
        QTest::addColumn<QString>("solve");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("lengthUnit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("loanAmount");
        // 160000 at 6 % over 360 months gives 959.28 a month.
        QTest::newRow("payment") << "cmdPmtCalc"
                                 << ""
                                 << "6"
                                 << "years"
                                 << "txtPmt"
                                 << "959.28"
                                 << "160000.00";
        // Solving back from the rounded 959.28 gives a loan of 159999.86, and with 20 % down a
        // price of 199999.82.
        QTest::newRow("price") << "cmdPriceCalc"
                               << "959.28"
                               << "6"
                               << "years"
                               << "txtPrice"
                               << "199999.82"
                               << "159999.86";
        QTest::newRow("length in years") << "cmdLengthCalc"
                                         << "959.28"
                                         << "6"
                                         << "years"
                                         << "txtLength"
                                         << "30.00"
                                         << "160000.00";
        // Same loan as the years row, with the length read in months: 360.00.
        QTest::newRow("length in months") << "cmdLengthCalc"
                                          << "959.28"
                                          << "6"
                                          << "months"
                                          << "txtLength"
                                          << "360.00"
                                          << "160000.00";
        // 959.28 repays 160000 in 360 months at 5.99999 % (Excel RATE(360, -959.28, 160000) * 12), shown
        // to three decimals whatever the field held.
        QTest::newRow("rate from 6") << "cmdAPRCalc"
                                     << "959.28"
                                     << "6"
                                     << "years"
                                     << "txtAPR"
                                     << "6."
                                     << "160000.00";
        QTest::newRow("rate from an empty field") << "cmdAPRCalc"
                                                  << "959.28"
                                                  << ""
                                                  << "years"
                                                  << "txtAPR"
                                                  << "6."
                                                  << "160000.00";
    }
    void workedExamples()
    {
        QFETCH(QString, solve);
        QFETCH(QString, payment);
        QFETCH(QString, rate);
        QFETCH(QString, lengthUnit);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QString, loanAmount);
        typeExampleLoan();
        // An empty payment in the payment row clears the field, so the solver starts from nothing.
        f->type("txtPmt", payment);
        f->type("txtAPR", rate);
        // After switching to months the length is cleared, because a unit change converts the
        // value already in the field.
        if (lengthUnit == QLatin1String("months")) {
            choose("cboLength", "months");
            f->type("txtLength", "");
        }
        f->click(qPrintable(solve));
        QCOMPARE(f->main->editor().text(field), expected);
        QCOMPARE(this->field("txtPrin"), loanAmount);
        // A solved result counts as an edit, so the window is in edit mode afterwards.
        QVERIFY(f->main->isEditing());
    }

    void interestOnly()
    {
        f->type("txtName", "Interest only");
        f->type("txtPrice", "125000");
        f->type("txtDown", "25000");
        f->type("txtAPR", "6");
        // Ticking interest only sets the length to "0" and hides the length solver.
        toggleInterestOnly();
        QCOMPARE(field("txtLength"), QStringLiteral("0"));
        QVERIFY(f->control("cmdLengthCalc")->isHidden());
        f->click("cmdPmtCalc");
        // Loan 125000 less 25000 is 100000, and 100000 at 6 % / 12 is 500.00 a month in interest.
        QCOMPARE(field("txtPmt"), QStringLiteral("500.00"));
        // The price is cleared so that the price solver rebuilds it from payment and down: 100000
        // plus 25000 gives 125000.00.
        f->type("txtPrice", "");
        f->click("cmdPriceCalc");
        QCOMPARE(field("txtPrin"), QStringLiteral("100000.00"));
        QCOMPARE(field("txtPrice"), QStringLiteral("125000.00"));
        // The solvers rewrote the length 0 in display format (zero shows blank); unticking leaves it.
        QCOMPARE(field("txtLength"), QString());
        toggleInterestOnly();
        QVERIFY(!f->control("cmdLengthCalc")->isHidden());
        QCOMPARE(field("txtLength"), QString());
    }

    void unitChangeOfTheAmountDown()
    {
        f->type("txtName", "Units");
        f->type("txtPrice", "200000");
        f->type("txtDown", "40000");
        // 40000 of 200000 converts to 20.00 %, and the loan stays 160000.00; switching back to $
        // restores 40000.00.
        choose("cboDown", "%");
        QCOMPARE(field("txtDown"), QStringLiteral("20.00"));
        QCOMPARE(field("txtPrin"), QStringLiteral("160000.00"));
        choose("cboDown", "$");
        QCOMPARE(field("txtDown"), QStringLiteral("40000.00"));
    }

    void refusedValueShowsItsMessage()
    {
        typeExampleLoan();
        // A down payment of 100 % is refused when solving, with a message under Product::AppTitle,
        // and the payment stays blank.
        f->type("txtDown", "100");
        f->ui.expectMessage("Down payment must be less than 100%", Product::AppTitle, MsgButtons::OK,
                            MsgIcon::None);
        f->click("cmdPmtCalc");
        QCOMPARE(field("txtPmt"), QString());
    }

    void keyFilterAndEnterChain()
    {
        auto *price = f->control<QLineEdit>("txtPrice");
        price->setFocus();
        // The price filter drops letters and commas: "12a,3.5x" becomes "123.5".
        QTest::keyClicks(price, "12a,3.5x");
        QCOMPARE(price->text(), QStringLiteral("123.5"));
        // Return moves focus on to the next field, here txtDown.
        QTest::keyClick(price, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->control("txtDown"));
        auto *name = f->control<QLineEdit>("txtName");
        name->setFocus();
        // The name field has no key filter.
        QTest::keyClicks(name, "Any key, even 12a!");
        QCOMPARE(name->text(), QStringLiteral("Any key, even 12a!"));
        QTest::keyClick(name, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), price);
        auto *balloon = f->control<QLineEdit>("txtBalloon");
        balloon->setFocus();
        // Return on the balloon jumps to cmdAdditional, passing over the date picker that Tab
        // visits between them.
        QTest::keyClick(balloon, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->control("cmdAdditional"));
    }

    void typingIsLimitedButResultsAreNotCut()
    {
        auto *price = f->control<QLineEdit>("txtPrice");
        price->setFocus();
        // Typing stops at 11 characters: 15 digits become "12345678901".
        QTest::keyClicks(price, "123456789012345");
        QCOMPARE(price->text(), QStringLiteral("12345678901"));
        // A result set by code is not held to the typing limit: all 13 characters stay.
        f->main->editor().setText("txtPrice", "1234567890.12");
        QCOMPARE(price->text(), QStringLiteral("1234567890.12"));
    }

    void amortizeShowsTheScheduleOfTheShownLoan_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("clicked") << false;
        // The accelerator acts at once, as a click does: the window has been shown when the key press
        // returns.
        QTest::newRow("Alt+A") << true;
    }
    void amortizeShowsTheScheduleOfTheShownLoan()
    {
        QFETCH(bool, byKey);
        typeExampleLoan();
        f->type("txtPmt", "959.28");
        QString totalPayments, totalInterest;
        int rows = -1;
        // Queued before the click: the schedule opens as a modal dialog, so this callback runs
        // inside its event loop, reads the totals and closes it.
        QTimer::singleShot(0, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            totalPayments = window->findChild<QLabel *>("lblTotPmt")->text();
            totalInterest = window->findChild<QLabel *>("lblTotInt")->text();
            rows = window->findChild<QTableView *>()->model()->rowCount();
            window->close();
        });
        if (byKey)
            QTest::keyClick(f->main.get(), Qt::Key_A, Qt::AltModifier);
        else
            f->click("cmdAmort");
        // 360 payments of 959.28 total 345340.80; less the 160000 loan, that leaves 185340.80 in
        // interest.
        QCOMPARE(totalPayments, QStringLiteral("345340.80"));
        QCOMPARE(totalInterest, QStringLiteral("185340.80"));
        QCOMPARE(rows, 360);
    }

    // A computed loan amount is shown whole, and the amortization window works with the amount, not with
    // a text cut to the box's size: 123456789.50 less 0.37 is 123456789.13. Total Interest is the 360
    // payments less that amount (the payment the payment solver found).
    void loanAmountShownWholeAndUsed()
    {
        f->type("txtPrice", "123456789.5");
        f->type("txtDown", "0.37");
        QCOMPARE(field("txtPrin"), QStringLiteral("123456789.13"));
        f->type("txtAPR", "6");
        f->type("txtLength", "30");
        f->click("cmdPmtCalc");
        // The payment is read back from the field, so the expected interest below uses the same
        // rounded payment the schedule uses.
        const double payment = field("txtPmt").toDouble();
        QVERIFY(payment > 0);
        QString loanAmount, totalInterest;
        QTimer::singleShot(0, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            loanAmount = window->findChild<QLabel *>("lblPrin")->text();
            totalInterest = window->findChild<QLabel *>("lblTotInt")->text();
            window->close();
        });
        f->click("cmdAmort");
        QCOMPARE(loanAmount, QStringLiteral("123456789.13"));
        // For example, 360 × payment minus 123456789.13, formatted with two decimals like the
        // label.
        QCOMPARE(totalInterest, QString::number(360 * payment - 123456789.13, 'f', 2));
    }

    // Looking at the schedule is no edit: after Amortize and OK the record shown is not in edit mode and
    // its fields read as they did ("7" stays "7"); the overview shows the rate as a number.
    void amortizeChangesNothingInTheEditor()
    {
        typeExampleLoan();
        f->type("txtAPR", "7");
        // The price is retyped after the payment so that a value typed last, not a solved one, is
        // what gets saved.
        f->type("txtPmt", "1064.48");
        f->type("txtPrice", "200000");
        f->click("cmdNewSave");
        QVERIFY(!f->main->isEditing());
        QMap<QString, QString> before;
        for (const char *name :
             {"txtPrice", "txtDown", "txtPrin", "txtAPR", "txtLength", "txtPmt", "txtBalloon"})
            before[name] = field(name);
        QCOMPARE(before["txtAPR"], QStringLiteral("7"));
        QString rate;
        QTimer::singleShot(0, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            rate = window->findChild<QLabel *>("lblAPR")->text();
            // Closes through the OK button, so the path under test is the dialog's own OK
            // handling.
            QTest::mouseClick(window->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        });
        f->click("cmdAmort");
        QCOMPARE(rate, QStringLiteral("7"));
        QVERIFY(!f->main->isEditing());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(field(qPrintable(it.key())), it.value());
    }

    // The extra payments of a saved scenario: kept by the amortization window, still there after a rename,
    // gone with its delete. A new scenario has none to change.
    void extraPaymentsFollowTheScenario()
    {
        typeExampleLoan();
        f->type("txtPmt", "959.28");
        // Opens the schedule, runs act on it and closes it; opened proves the queued callback
        // really found a modal dialog.
        const auto amortize = [this](const std::function<void(QDialog *)> &act) {
            bool opened = false;
            QTimer::singleShot(0, this, [&] {
                auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(window);
                opened = true;
                act(window);
                window->close();
            });
            f->click("cmdAmort");
            QVERIFY(opened);
        };
        // Before the scenario is saved, the extra amount field is disabled.
        amortize(
            [](QDialog *window) { QVERIFY(!window->findChild<QLineEdit *>("txtExtraAmount")->isEnabled()); });
        f->click("cmdNewSave");
        amortize([](QDialog *window) {
            auto *amount = window->findChild<QLineEdit *>("txtExtraAmount");
            QVERIFY(amount->isEnabled());
            amount->setFocus();
            // An extra 100 a month, confirmed with Return, shortens the schedule from 360 to 283
            // rows.
            QTest::keyClicks(amount, "100");
            QTest::keyClick(amount, Qt::Key_Return);
            QCOMPARE(window->findChild<QTableView *>("gridAmort")->model()->rowCount(), 283);
        });
        QVERIFY(!f->main->isEditing());

        // Renaming changes the key, and the extra payment must move with it to "cottage".
        f->type("txtName", "Cottage");
        f->click("cmdNewSave");
        QString shown;
        int rows = 0;
        amortize([&](QDialog *window) {
            shown = window->findChild<QLineEdit *>("txtExtraAmount")->text();
            rows = window->findChild<QTableView *>("gridAmort")->model()->rowCount();
        });
        QCOMPARE(shown, QStringLiteral("100.00"));
        QCOMPARE(rows, 283);
        const auto extrasFile = [this] {
            QFile file(f->dataPath + QStringLiteral("QuandrivolExtras.json"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The extras file is keyed by the record key: the new key is present and the old one is
        // gone.
        QVERIFY(extrasFile().contains("\"cottage\""));
        QVERIFY(!extrasFile().contains("\"example\""));

        f->ui.expectMessage("Do you really want to delete this record?", "Confirm Delete", MsgButtons::YesNo,
                            MsgIcon::Question, MsgAnswer::Yes);
        f->click("cmdDelete");
        // Deleting the record also removes its entry from the extras file.
        QVERIFY(!extrasFile().contains("\"cottage\""));
    }

    void additionalInputsMarkTheRecordEdited()
    {
        f->type("txtName", "House");
        f->click("cmdNewSave");
        QVERIFY(!f->main->isEditing());
        // Queued before the click because the additional-inputs dialog is modal; it sets Points to
        // 1.5 and saves.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *points = dialog->findChild<QLineEdit *>("txtPoints");
            points->setText("1.5");
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdSave"), Qt::LeftButton);
        });
        f->click("cmdAdditional");
        // The dialog's value reaches the main editor, and the saved record is back in edit mode.
        QCOMPARE(field("txtPoints"), QStringLiteral("1.5"));
        QVERIFY(f->main->isEditing());
    }
};

// QTEST_MAIN supplies the QApplication the widgets need; the .moc include is required because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_MainCalculator)
#include "tst_maincalculator.moc"
