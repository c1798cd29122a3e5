/*
 * Table-driven Qt tests for the key filters of two forms. Each row gives a field name, a Qt key
 * code, the text that key types and the expected decision: whether the key is let through and
 * which field focus moves to, with an empty string meaning no move. The _data slots build the
 * rows, and the matching slots fetch each row, call calculatorKeyPress or additionalKeyPress and
 * compare both parts of the returned KeyDecision.
 */
#include "KeyFilter.h"

#include <QTest>

class tst_KeyFilter : public QObject
{
    Q_OBJECT

private slots:
    void calculatorKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("focusTo");

        // Numeric boxes are expected to take digits, the decimal point and backspace.
        QTest::newRow("digit") << "txtPrice" << int(Qt::Key_5) << "5" << true << "";
        QTest::newRow("point") << "txtAPR" << int(Qt::Key_Period) << "." << true << "";
        QTest::newRow("backspace") << "txtDown" << int(Qt::Key_Backspace) << "\b" << true << "";
        // Any other printable text is refused in numeric boxes, including minus, comma and space,
        // so a sign or a thousands separator cannot be typed.
        QTest::newRow("letter") << "txtPrice" << int(Qt::Key_A) << "a" << false << "";
        QTest::newRow("minus") << "txtBalloon" << int(Qt::Key_Minus) << "-" << false << "";
        QTest::newRow("comma") << "txtPmt" << int(Qt::Key_Comma) << "," << false << "";
        QTest::newRow("blank") << "txtLength" << int(Qt::Key_Space) << " " << false << "";
        QTest::newRow("control-V character") << "txtTax" << int(Qt::Key_V) << "\x16" << false << "";
        // A key that types no text passes. Delete and Escape also pass even though they carry
        // control text, unlike the control-V row above.
        QTest::newRow("arrow types nothing") << "txtPrice" << int(Qt::Key_Left) << "" << true << "";
        QTest::newRow("delete") << "txtPrice" << int(Qt::Key_Delete) << "\x7f" << true << "";
        QTest::newRow("escape") << "txtPrice" << int(Qt::Key_Escape) << "\x1b" << true << "";
        // txtName and txtNote are outside the numeric rule, so a letter or Return gets through
        // there.
        QTest::newRow("name takes letters") << "txtName" << int(Qt::Key_A) << "a" << true << "";
        QTest::newRow("note is not filtered") << "txtNote" << int(Qt::Key_Return) << "\r" << true << "";

        // The Enter chain.
        const QStringList chain = {"txtName",   "txtPrice", "txtDown",    "txtAPR",
                                   "txtLength", "txtPmt",   "txtBalloon", "cmdAdditional"};
        // Enter in each chain member is swallowed and moves focus to the next member. The loop
        // stops one short of the end, so cmdAdditional is only ever a target and the eight names
        // give seven rows.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QTest::addRow("Enter in %s", qPrintable(chain[i]))
                << chain[i] << int(Qt::Key_Return) << "\r" << false << chain[i + 1];
        }
        // txtTax is not in the chain, but Enter there still leads to txtIns.
        QTest::newRow("Enter in txtTax") << "txtTax" << int(Qt::Key_Return) << "\r" << false << "txtIns";
        // The keypad Enter key code is expected to behave like Return.
        QTest::newRow("keypad Enter") << "txtPrice" << int(Qt::Key_Enter) << "\r" << false << "txtDown";
    }
    void calculatorKeys()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, accept);
        QFETCH(QString, focusTo);
        // Both the key code and the typed text go to the filter, because some rows differ only in
        // one of them, such as the V key code carrying a control character.
        const KeyDecision decision = calculatorKeyPress(field, key, text);
        QCOMPARE(decision.accept, accept);
        QCOMPARE(decision.focusTo, focusTo);
    }

    void additionalKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("focusTo");
        QTest::newRow("digit") << "txtPoints" << int(Qt::Key_1) << "1" << true << "";
        QTest::newRow("letter") << "txtClosing" << int(Qt::Key_X) << "x" << false << "";
        QTest::newRow("percent sign") << "txtTax" << int(Qt::Key_Percent) << "%" << false << "";
        // Six names give five Enter rows, ending at cmdSave.
        const QStringList chain = {"txtTax", "txtIns", "txtPMI", "txtPoints", "txtClosing", "cmdSave"};
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QTest::addRow("Enter in %s", qPrintable(chain[i]))
                << chain[i] << int(Qt::Key_Return) << "\r" << false << chain[i + 1];
        }
        // The unit list cboTax is not filtered, so Return passes without a focus move.
        QTest::newRow("unit list is not filtered") << "cboTax" << int(Qt::Key_Return) << "\r" << true << "";
    }
    void additionalKeys()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, accept);
        QFETCH(QString, focusTo);
        const KeyDecision decision = additionalKeyPress(field, key, text);
        QCOMPARE(decision.accept, accept);
        QCOMPARE(decision.focusTo, focusTo);
    }
};

QTEST_GUILESS_MAIN(tst_KeyFilter)
#include "tst_keyfilter.moc"
