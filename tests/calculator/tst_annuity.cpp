/*
 * Checks the annuity formulas, the order in which the validators refuse fields for each
 * calculation, and the editor's field table. The formulas test feeds known payments through
 * Annuity::payment and then checks that loanAmount, balance and paymentCount each undo it. The
 * validator test fills every field with a refused value and compares the sequence of refused field
 * names. The mapping test shows a record in a FakeLoanFields editor, checks how prefixes and
 * parentheses are split off into type boxes, and requires that reading the editor back gives the
 * identical record.
 */
#include "Annuity.h"
#include "EditorFieldTable.h"
#include "FakeLoanFields.h"
#include "LoanSolvers.h"

#include <QTest>

#include <cmath>

// The closed annuity formulas, the one order of the validators per calculation, and the editor's field
// table as the save and the display use it.
class tst_Annuity : public QObject
{
    Q_OBJECT
private slots:
    // Reference: Excel PMT(0.5%, 360, -160000) = 959.28084; a zero rate repays in equal parts.
    void formulas_data()
    {
        QTest::addColumn<double>("prin");
        QTest::addColumn<double>("i");
        QTest::addColumn<double>("n");
        QTest::addColumn<double>("balloon");
        QTest::addColumn<double>("payment");
        QTest::newRow("30 years at 6 %") << 160000.0 << 0.005 << 360.0 << 0.0 << 959.28084;
        // 100000 at 1 % a period over 12 periods, leaving 50000 owed at the end.
        QTest::newRow("with a balloon") << 100000.0 << 0.01 << 12.0 << 50000.0 << 4942.439;
        // With no interest the payment is the principal over the count: 1200 / 12 = 100.
        QTest::newRow("zero rate") << 1200.0 << 0.0 << 12.0 << 0.0 << 100.0;
        // The balloon is taken off before dividing: (1200 - 600) / 12 = 50.
        QTest::newRow("zero rate with a balloon") << 1200.0 << 0.0 << 12.0 << 600.0 << 50.0;
    }
    void formulas()
    {
        QFETCH(double, prin);
        QFETCH(double, i);
        QFETCH(double, n);
        QFETCH(double, balloon);
        QFETCH(double, payment);
        const double pmt = Annuity::payment(prin, i, n, balloon);
        // The payment must match to 1e-3; on failure the computed value is printed with seven
        // decimals.
        QVERIFY2(std::abs(pmt - payment) < 1e-3, qPrintable(QString::number(pmt, 'f', 7)));
        // Each formula undoes the others, to 1e-6 of the loan.
        QVERIFY(std::abs(Annuity::loanAmount(pmt, i, n, balloon) - prin) < prin * 1e-9);
        // After n payments the balance left must be the balloon, which is 0 for a fully repaid
        // loan.
        QVERIFY(std::abs(Annuity::balance(prin, pmt, i, n) - balloon) < prin * 1e-9);
        // Solving for the count from the payment must give back n.
        QVERIFY(std::abs(Annuity::paymentCount(prin, pmt, i, balloon) - n) < 1e-6);
        // With no payments made the balance is the principal itself.
        QCOMPARE(Annuity::balance(prin, pmt, i, 0), prin);
    }

    // The negated form passes whether paymentCount answers with a negative number or with NaN,
    // since any comparison with NaN is false.
    void paymentsThatNeverRepayGiveNoCount()
    {
        // The interest alone is 800 a period: a payment of 500 never gets there.
        QVERIFY(!(Annuity::paymentCount(160000, 500, 0.005, 0) >= 0));
    }

    // Every field refused: the refusals come in the order the calculation checks them.
    void validatorOrder_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<QStringList>("fields");
        // Taxes, insurance and PMI are refused first in every calculation.
        const QStringList costs = {"txtTax", "txtIns", "txtPMI"};
        // The term being solved is left out of the checks for payment, price and length, and APR
        // is checked before Pmt.
        QTest::newRow("payment") << int(LoanTerm::Pmt)
                                 << costs
                + QStringList {"txtPrice", "txtBalloon", "txtLength", "txtDown", "txtAPR"};
        QTest::newRow("price") << int(LoanTerm::Price)
                               << costs
                + QStringList {"txtBalloon", "txtLength", "txtDown", "txtAPR", "txtPmt"};
        QTest::newRow("length") << int(LoanTerm::Length)
                                << costs
                + QStringList {"txtPrice", "txtBalloon", "txtDown", "txtAPR", "txtPmt"};
        // For these terms all nine fields are checked, Pmt before APR, including the field the
        // term names.
        const QStringList all
            = costs + QStringList {"txtPrice", "txtBalloon", "txtLength", "txtDown", "txtPmt", "txtAPR"};
        QTest::newRow("down") << int(LoanTerm::Down) << all;
        QTest::newRow("rate") << int(LoanTerm::APR) << all;
        QTest::newRow("balloon") << int(LoanTerm::Balloon) << all;
        QTest::newRow("amortization") << int(LoanTerm::Amortization) << all;
    }
    void validatorOrder()
    {
        QFETCH(int, term);
        QFETCH(QStringList, fields);
        FakeLoanFields loan;
        for (const char *field : {"txtTax", "txtIns", "txtPMI", "txtPrice", "txtBalloon", "txtLength",
                                  "txtDown", "txtAPR", "txtPmt"})
            loan.values[field] = QStringLiteral("-1");
        LoanTerms terms;
        QStringList refused;
        for (const Refusal &refusal : validateFor(LoanTerm(term), loan, terms))
            refused << refusal.field;
        QCOMPARE(refused, fields);
    }

    // The record as the editor shows it and back: units in parentheses, percentages with "%", an amount not
    // given stays empty whatever its type box holds.
    void editorAndRecordMapping()
    {
        const QHash<QString, QString> record = {
            {"REC_ID", "0x00000011"}, {"STATUS", "0x0000"},
            {"Key", "house"},         {"Name", "House"},
            {"DownType", "(%)"},      {"LengthType", "(years)"},
            {"PmtType", "(monthly)"}, {"USCAN", "CAN"},
            {"Price", "200000.00"},   {"Down", "20.00"},
            {"APR", "6.000"},         {"Length", "30.00"},
            {"Pmt", "1000.00"},       {"Balloon", ""},
            {"Points", "1.00"},       {"Closing", "2.00"},
            {"ClosingType", "(%)"},   {"Tax", "%1.25"},
            {"Ins", "900.00"},        {"PMI", ""},
            {"Note", "a\r\nb"},       {"Date", "03/15/2011"},
            {"Prin", "160000.00"},
        };
        FakeLoanFields editor;
        // A type box still set to "%" must not leak into the PMI column, which the record gives
        // empty.
        editor.values["txtPMIType"] = QStringLiteral("%"); // left by the record shown before
        editor.values["txtPMI"] = QString();
        // txtPrin already holds the record's Prin value.
        editor.values["txtPrin"] = QStringLiteral("160000.00");
        // QHash::value returns an empty string for a column the record lacks.
        showRecordInEditor(editor, [&record](const QString &column) { return record.value(column); });
        // "(%)" is shown without its parentheses.
        QCOMPARE(editor.text("cboDown"), "%");
        QCOMPARE(editor.text("txtTaxType"), "%");
        // A leading "%" on the amount moves into the type box and is stripped from the amount.
        QCOMPARE(editor.text("txtTax"), "1.25");
        // An amount without a "%" prefix leaves its type box empty.
        QCOMPARE(editor.text("txtInsType"), "");
        QCOMPARE(editor.text("txtClosingType"), "%");
        // Reading the editor back must rebuild every column unchanged, including the CRLF in the
        // note and the empty PMI and Balloon.
        QCOMPARE(recordFromEditor(editor), record);
    }

    void tableFlags()
    {
        QStringList hidden, filtered;
        // Both lists keep the order of the field table.
        for (const EditorField &field : editorFieldTable()) {
            if (field.hidden)
                hidden << field.control;
            if (field.keyFiltered)
                filtered << field.control;
        }
        QCOMPARE(filtered,
                 QStringList({"txtName", "txtPrice", "txtDown", "txtAPR", "txtLength", "txtPmt", "txtBalloon",
                              "txtTax"}));
        QCOMPARE(hidden.size(), 12);
        // Limits on typed length come from the table: 11 characters for the price, 1000 for the
        // note.
        QCOMPARE(typingLimit(*editorField("txtPrice")), 11);
        QCOMPARE(typingLimit(*editorField("txtNote")), 1000);
    }
};

// Runs without a GUI application, since nothing here opens a widget.
QTEST_GUILESS_MAIN(tst_Annuity)
#include "tst_annuity.moc"
