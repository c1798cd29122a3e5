/*
 * Drives the modal "Additional Inputs" dialog over a FakeLoanFields that stands for the main
 * window's nine hidden boxes: types and amounts for tax, insurance, PMI, points and closing costs.
 * Tests build the fields from "name=value;" strings with loanWith and find controls by object name
 * with child. They check the fixed texts, the limits on typed length, how the lists and boxes are
 * filled on opening, the equivalent amounts shown in labels, and what OK, Cancel, Esc and Enter
 * write back. The last test goes through showAdditionalInputs, which blocks in the dialog.
 * whenOpen therefore queues the clicks to run inside that modal loop. cleanup requires that no
 * top-level window outlives a test.
 */
#include "FakeLoanFields.h"
#include "frmAdditional.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The nine hidden boxes in the order the edit check is expected to ask about them.
const QStringList hiddenBoxes = {"txtClosingType", "txtTaxType", "txtInsType", "txtPMIType", "txtPoints",
                                 "txtClosing",     "txtTax",     "txtIns",     "txtPMI"};

template<typename T> T *child(QWidget *dialog, const char *name)
{
    // A missing control ends the whole run with qFatal instead of handing a null pointer to the
    // test.
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// How many characters of a long number typing leaves in an empty box.
qsizetype typedLength(QLineEdit *box)
{
    // Clearing first makes the count start from empty; sixteen digits exceed every limit checked
    // here.
    box->clear();
    QTest::keyClicks(box, "1234567890123456");
    return box->text().size();
}

// The main window's hidden boxes and the two fields the equivalents are based on.
FakeLoanFields loanWith(const QString &given)
{
    FakeLoanFields fields;
    // Empty items are skipped, so a trailing ";" is harmless, and "name=" gives that name an empty
    // value.
    for (const QString &item : given.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        fields.values[item.left(eq)] = item.mid(eq + 1);
    }
    return fields;
}

// Runs act on the dialog once showAdditionalInputs has opened it.
void whenOpen(const std::function<void(frmAdditional *)> &act)
{
    // A zero timer fires only once the event loop runs, which here is the dialog's own modal loop.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<frmAdditional *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Any open frmAdditional is rejected so the blocking call returns and the run can go
            // on after the failure.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *open = qobject_cast<frmAdditional *>(widget))
                    open->reject();
            }
            QFAIL("the dialog is not the active modal window");
        }
        act(dialog);
    });
}

} // namespace

class tst_frmAdditional : public QObject
{
    Q_OBJECT

private slots:
    // Dialogs live on the stack of each test; a leftover top-level window means one escaped.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void programTexts()
    {
        FakeLoanFields fields;
        frmAdditional dialog(fields);
        QCOMPARE(dialog.windowTitle(), "Additional Inputs");
        QVERIFY(dialog.isModal());
        QCOMPARE(child<QGroupBox>(&dialog, "Frame1")->title(), "Annual Amounts for:");
        QCOMPARE(child<QGroupBox>(&dialog, "Frame2")->title(), "Additional Closing Costs:");
        const std::pair<const char *, const char *> labels[] = {{"Label8", "Tax:"},
                                                                {"Label10", "Insurance:"},
                                                                {"Label1", "PMI:"},
                                                                {"Label2", "Loan Points:"},
                                                                {"Label3", "Closing Costs:"}};
        for (const auto &[name, text] : labels)
            QCOMPARE(child<QLabel>(&dialog, name)->text(), text);
        const std::pair<const char *, const char *> boxes[]
            = {{"txtTax", "Enter taxes per year (optional)"},
               {"txtIns", "Enter insurance per year (optional)"},
               {"txtPMI", "Enter insurance per year (optional)"},
               {"txtPoints", "Enter closing costs (optional)"},
               {"txtClosing", "Enter closing costs (optional)"}};
        for (const auto &[name, tip] : boxes) {
            QCOMPARE(child<QLineEdit>(&dialog, name)->toolTip(), tip);
            // Without a length function every box stops at 11 typed characters.
            QCOMPARE(typedLength(child<QLineEdit>(&dialog, name)), 11);
        }
        for (const char *name : {"cboTax", "cboIns", "cboPMI", "cboClosing"}) {
            auto *unit = child<QComboBox>(&dialog, name);
            QCOMPARE(unit->count(), 2);
            QCOMPARE(unit->itemText(0), "$");
            QCOMPARE(unit->itemText(1), "%");
        }
        auto *ok = child<QPushButton>(&dialog, "cmdSave");
        QCOMPARE(ok->text(), "&OK");
        QCOMPARE(ok->toolTip(), "Save Changes");
        // Enter in a box or a list must not close the dialog: OK is pressed only when it has the focus.
        QVERIFY(!ok->isDefault());
        QCOMPARE(child<QPushButton>(&dialog, "cmdCancel")->text(), "Canc&el");
        QCOMPARE(child<QPushButton>(&dialog, "cmdCancel")->toolTip(), "Cancel Changes");
    }

    void maximumLengthsFromTheFieldTable()
    {
        FakeLoanFields fields;
        // The third argument gives each record field's length: 6 for Points and 9 for the rest.
        frmAdditional dialog(fields, nullptr, [](const QString &field) { return field == "Points" ? 6 : 9; });
        QCOMPARE(typedLength(child<QLineEdit>(&dialog, "txtPoints")), 6);
        QCOMPARE(typedLength(child<QLineEdit>(&dialog, "txtTax")), 9);
    }

    // A stored amount longer than its field is shown whole and written back whole by OK; typing cannot make
    // it longer, and once shortened it is limited again.
    void storedLongAmountsStayWhole()
    {
        // Every value except PMI is longer than the 11-character limit, up to 15 characters.
        FakeLoanFields fields = loanWith("txtTax=123456789012.50;txtIns=98765432109876;txtPMI=1;"
                                         "txtPoints=12345678901234;txtClosing=5555555555555.5");
        frmAdditional dialog(fields);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(child<QLineEdit>(&dialog, "txtTax")->text(), "123456789012.50");
        QCOMPARE(child<QLineEdit>(&dialog, "txtPoints")->text(), "12345678901234");

        auto *ins = child<QLineEdit>(&dialog, "txtIns");
        ins->setFocus();
        ins->end(false);
        // At 14 characters the box refuses any more typing.
        QTest::keyClicks(ins, "7");
        QCOMPARE(ins->text(), "98765432109876");
        QTest::keyClick(ins, Qt::Key_Backspace);
        // Backspace still works, leaving 13 characters.
        QCOMPARE(ins->text(), "9876543210987");
        QTest::keyClicks(ins, "7");
        // 13 is still over 11, so this typed character is dropped too.
        QCOMPARE(ins->text(), "9876543210987");
        ins->home(false);
        for (int n = 0; n < 4; ++n)
            QTest::keyClick(ins, Qt::Key_Delete);
        // Four characters are deleted from the front, leaving 9.
        QCOMPARE(ins->text(), "543210987");
        QTest::keyClicks(ins, "1234");
        // Only two of the four digits fit: 9 + 2 = 11.
        QCOMPARE(ins->text(), "12543210987");

        QTest::mouseClick(child<QPushButton>(&dialog, "cmdSave"), Qt::LeftButton);
        // The long stored values are written back unchanged, and the edited one as shortened and
        // retyped.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(fields.text("txtTax"), "123456789012.50");
        QCOMPARE(fields.text("txtIns"), "12543210987");
        QCOMPARE(fields.text("txtPoints"), "12345678901234");
        QCOMPARE(fields.text("txtClosing"), "5555555555555.5");
    }

    // Each list shows "%" only when its hidden type box holds exactly "%"; the amounts come as they are.
    void opensFromTheHiddenBoxes()
    {
        FakeLoanFields fields = loanWith("txtTaxType=%;txtInsType=;txtPMIType=$;txtClosingType=(%);"
                                         "txtTax=1.25;txtIns=900.00;txtPMI=x;txtPoints=2;txtClosing=1500");
        frmAdditional dialog(fields);
        // Only an exact "%" selects "%"; the empty "txtInsType", "$" and "(%)" all select "$".
        QCOMPARE(child<QComboBox>(&dialog, "cboTax")->currentText(), "%");
        QCOMPARE(child<QComboBox>(&dialog, "cboIns")->currentText(), "$");
        QCOMPARE(child<QComboBox>(&dialog, "cboPMI")->currentText(), "$");
        QCOMPARE(child<QComboBox>(&dialog, "cboClosing")->currentText(), "$");
        QCOMPARE(child<QLineEdit>(&dialog, "txtTax")->text(), "1.25");
        QCOMPARE(child<QLineEdit>(&dialog, "txtIns")->text(), "900.00");
        // A non-numeric amount is shown as stored and not filtered.
        QCOMPARE(child<QLineEdit>(&dialog, "txtPMI")->text(), "x");
        QCOMPARE(child<QLineEdit>(&dialog, "txtPoints")->text(), "2");
        QCOMPARE(child<QLineEdit>(&dialog, "txtClosing")->text(), "1500");
        // Opening the dialog writes nothing back.
        QVERIFY(fields.written.isEmpty());
    }

    void equivalents_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // PMI, points and closing costs are on the loan amount that the price and the amount down give.
        const QString loan = "txtPrice=250000;txtDown=50000;cboDown=$;txtPrin=200000.00;";
        // 1 % of the price 250000 gives 2500.
        QTest::newRow("tax % of price") << loan + "txtTax=1;txtTaxType=%"
                                        << "lblTax" << true << "($2500.00)";
        // With the type not "%" the equivalent label is hidden.
        QTest::newRow("tax amount") << loan + "txtTax=1;txtTaxType="
                                    << "lblTax" << false << "";
        QTest::newRow("insurance % of price") << loan + "txtIns=0.4;txtInsType=%"
                                              << "lblIns" << true << "($1000.00)";
        // 0.5 % of the 200000 loan gives 1000.
        QTest::newRow("PMI % of loan") << loan + "txtPMI=0.5;txtPMIType=%"
                                       << "lblPMI" << true << "($1000.00)";
        // 1.5 % of 200000 gives 3000.
        QTest::newRow("closing % of loan") << loan + "txtClosing=1.5;txtClosingType=%"
                                           << "lblClosing" << true << "($3000.00)";
        QTest::newRow("closing amount") << loan + "txtClosing=1.5;txtClosingType=$"
                                        << "lblClosing" << false << "";
        // Points are 2 % of the loan, 4000, shown whatever the closing cost type is.
        QTest::newRow("points, closing in $") << loan + "txtPoints=2;txtClosingType=$"
                                              << "lblPoints" << true << "($4000.00)";
        QTest::newRow("points, closing in %") << loan + "txtPoints=2;txtClosingType=%"
                                              << "lblPoints" << true << "($4000.00)";
        // With no points the label still shows, with zero.
        QTest::newRow("no points") << loan << "lblPoints" << true << "($0.00)";
    }
    void equivalents()
    {
        QFETCH(QString, given);
        QFETCH(QString, label);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        FakeLoanFields fields = loanWith(given);
        frmAdditional dialog(fields);
        auto *equivalent = child<QLabel>(&dialog, qPrintable(label));
        // isHidden is used because the dialog is never shown, so isVisible would be false for
        // every label.
        QCOMPARE(!equivalent->isHidden(), shown);
        if (shown)
            QCOMPARE(equivalent->text(), text);
    }

    // The equivalents follow the lists and the typed amounts.
    void equivalentsFollowTheEdits()
    {
        FakeLoanFields fields = loanWith("txtPrice=250000;txtTax=1;txtTaxType=%");
        frmAdditional dialog(fields);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *tax = child<QLineEdit>(&dialog, "txtTax");
        auto *lblTax = child<QLabel>(&dialog, "lblTax");
        tax->setFocus();
        tax->end(false);
        QTest::keyClicks(tax, "5");
        // Typing "5" after "1" makes 15 %, and 15 % of 250000 is 37500.
        QCOMPARE(lblTax->text(), "($37500.00)");
        // Index 0 is "$", which hides the label; index 1 is "%", which shows it again.
        child<QComboBox>(&dialog, "cboTax")->setCurrentIndex(0);
        QVERIFY(lblTax->isHidden());
        child<QComboBox>(&dialog, "cboTax")->setCurrentIndex(1);
        QVERIFY(!lblTax->isHidden());
        dialog.reject();
    }

    // OK writes every box back as typed (the key filter drops what is not a number), in the dialog's order.
    void okCopiesAsTyped()
    {
        FakeLoanFields fields = loanWith("txtTaxType=;txtInsType=%;txtIns=0.35;txtPoints=1");
        frmAdditional dialog(fields);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *tax = child<QLineEdit>(&dialog, "txtTax");
        tax->setFocus();
        QTest::keyClicks(tax, "12a0-0.5");
        // The filter drops the letter and the minus sign but keeps the digits and the decimal
        // point.
        QCOMPARE(tax->text(), "1200.5");
        child<QComboBox>(&dialog, "cboClosing")->setCurrentIndex(1);
        QTest::keyClicks(child<QLineEdit>(&dialog, "txtClosing"), "2");

        QTest::mouseClick(child<QPushButton>(&dialog, "cmdSave"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.isHidden());
        // The amounts go first, then the three annual types, then closing, points and the closing
        // type. An untouched PMI box is written empty, and each type as its list's text.
        QCOMPARE(fields.written,
                 (QStringList {"txtTax=1200.5", "txtIns=0.35", "txtPMI=", "txtTaxType=$", "txtInsType=%",
                               "txtPMIType=$", "txtClosing=2", "txtPoints=1", "txtClosingType=%"}));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }
    void cancelChangesNothing()
    {
        QFETCH(bool, escape);
        FakeLoanFields fields = loanWith("txtTax=100;txtTaxType=");
        frmAdditional dialog(fields);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *tax = child<QLineEdit>(&dialog, "txtTax");
        tax->setFocus();
        QTest::keyClicks(tax, "7");
        // A changed list must be dropped just like a typed amount.
        child<QComboBox>(&dialog, "cboPMI")->setCurrentIndex(1);
        if (escape)
            QTest::keyClick(tax, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(&dialog, "cmdCancel"), Qt::LeftButton);
        // Both ways reject the dialog and write nothing.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isHidden());
        QVERIFY(fields.written.isEmpty());
    }

    // Enter in an amount box moves on without closing; in the closing cost box it reaches OK without
    // pressing it. In a list Enter does nothing; on a focused button it presses that button.
    void enterKey()
    {
        FakeLoanFields fields;
        frmAdditional dialog(fields);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QApplication::focusWidget reports focus only in the active window, so the dialog is made
        // active.
        QApplication::setActiveWindow(&dialog);
        const QStringList chain = {"txtTax", "txtIns", "txtPMI", "txtPoints", "txtClosing", "cmdSave"};
        child<QLineEdit>(&dialog, "txtTax")->setFocus();
        for (int i = 0; i + 1 < chain.size(); ++i) {
            // Each Return moves focus to the next entry in chain, and from txtClosing it reaches
            // OK.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), chain[i + 1]);
        }
        // Reaching OK by Enter does not press it, so the dialog stays open.
        QVERIFY(dialog.isVisible());
        QVERIFY(fields.written.isEmpty());

        for (const char *list : {"cboTax", "cboIns", "cboPMI", "cboClosing"}) {
            child<QComboBox>(&dialog, list)->setFocus();
            QTest::keyClick(child<QComboBox>(&dialog, list), Qt::Key_Return);
            QVERIFY2(dialog.isVisible(), list);
        }
        QVERIFY(fields.written.isEmpty());

        child<QPushButton>(&dialog, "cmdSave")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.isHidden());
        // Pressing Return on a focused OK accepts the dialog and writes all nine boxes.
        QCOMPARE(fields.written.size(), 9);
    }

    void enterOnCancel()
    {
        FakeLoanFields fields = loanWith("txtTax=100");
        frmAdditional dialog(fields);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
        child<QPushButton>(&dialog, "cmdCancel")->setFocus();
        // Return on a focused Cancel rejects the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isHidden());
        QVERIFY(fields.written.isEmpty());
    }

    // After the dialog the main window checks the nine hidden boxes against the saved record, in order.
    void editCheckAfterTheDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("track");
        QTest::addColumn<QStringList>("modes");
        // Only an accepted dialog while tracking marks the record as being edited.
        QTest::newRow("OK with a change") << true << true << QStringList {"Edit"};
        QTest::newRow("Cancel") << false << true << QStringList {};
        QTest::newRow("OK while not tracking") << true << false << QStringList {};
    }
    void editCheckAfterTheDialog()
    {
        QFETCH(bool, ok);
        QFETCH(bool, track);
        QFETCH(QStringList, modes);
        FakeLoanFields fields
            = loanWith("txtTaxType=$;txtInsType=$;txtPMIType=$;txtClosingType=$;txtTax=1200");
        FakeTracking window;
        window.track = track;
        // The saved record starts equal to the boxes, so switching the tax type to "%" is the only
        // difference.
        for (const QString &box : hiddenBoxes)
            window.saved[box] = fields.text(box);

        whenOpen([ok](frmAdditional *dialog) {
            // Runs inside the modal loop: tax type switched to "%", then OK or Cancel clicked.
            child<QComboBox>(dialog, "cboTax")->setCurrentIndex(1);
            QTest::mouseClick(child<QPushButton>(dialog, ok ? "cmdSave" : "cmdCancel"), Qt::LeftButton);
        });
        // Blocks until the queued clicks close the dialog.
        showAdditionalInputs(nullptr, *window.editor(fields));

        QCOMPARE(fields.text("txtTaxType"), ok ? "%" : "$");
        QCOMPARE(window.modes, modes);
        // While tracking, all nine boxes are compared in hiddenBoxes order, even after Cancel.
        if (track)
            QCOMPARE(window.asked, hiddenBoxes);
    }
};

// A full QApplication is needed because the dialog and its widgets are created.
QTEST_MAIN(tst_frmAdditional)
#include "tst_frmadditional.moc"
