/*
 * Table-driven tests for the loan input validators and their helpers. Each row packs its setup
 * into one string, which give() splits into fake field texts and preset LoanTerms members. The
 * validator is looked up by name and run, and its Check is passed through accept() with a
 * ScriptedUserServices that expects exactly the row's message box. The test then checks the
 * rewritten field text, that focus moved only on failure, and the member's value. Further slots
 * cover the period values that getAPR fills in, the unit-to-periods tables, the Canadian/US rate
 * conversions and the loan amount shown by updatePrin.
 */
#include "FakeLoanFields.h"
#include "LoanInputs.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"

#include <QTest>

#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

using Validator = Check (*)(LoanFields &, LoanTerms &);

// The row's validator column must be one of these keys. Every entry shares the Validator
// signature, so validators() can call any of them the same way.
const QMap<QString, Validator> validatorByName = {
    {"getPrice", getPrice},   {"getDown", getDown}, {"getTax", getTax},
    {"getIns", getIns},       {"getPMI", getPMI},   {"getBalloon", getBalloon},
    {"getLength", getLength}, {"getAPR", getAPR},   {"getPmt", getPmt},
};

// Lets give() preset, and validators() read, any double member of LoanTerms from a row by that
// member's exact name.
const QMap<QString, double LoanTerms::*> memberByName = {
    {"Price", &LoanTerms::Price},
    {"Down", &LoanTerms::Down},
    {"Prin", &LoanTerms::Prin},
    {"APR", &LoanTerms::APR},
    {"Length", &LoanTerms::Length},
    {"Pmt", &LoanTerms::Pmt},
    {"Balloon", &LoanTerms::Balloon},
    {"Tax", &LoanTerms::Tax},
    {"Ins", &LoanTerms::Ins},
    {"PMI", &LoanTerms::PMI},
    {"Pratio", &LoanTerms::Pratio},
    {"Lratio", &LoanTerms::Lratio},
    {"PeriodRate", &LoanTerms::PeriodRate},
    {"PmtCount", &LoanTerms::PmtCount},
};

// The message expected when a typed number is out of range, as with "1e999" in the price row.
const QString numericFault = QStringLiteral(
    "The calculation cannot be done with these values: it would divide by zero or give a number too large to "
    "show (for example an interest only loan with a rate of 0, or a loan amount of 0). Please check the loan "
    "terms.");

// "txtPrice=200000;Price=5": field texts, and LoanTerms members by their names.
void give(const QString &given, FakeLoanFields &fields, LoanTerms &terms)
{
    // SkipEmptyParts makes stray or trailing ';' harmless.
    for (const QString &item : given.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Everything after the first '=' is the text, so "txtPrice=" yields an empty field text.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = item.left(eq);
        const QString text = item.mid(eq + 1);
        if (memberByName.contains(name))
            terms.*memberByName.value(name) = text.toDouble();
        else
            fields.values[name] = text;
    }
}

} // namespace

class tst_LoanInputs : public QObject
{
    Q_OBJECT

private slots:
    // Each validator: its check and message, its field rewritten, its member filled.
    void validators_data()
    {
        // shown is the field text after the validator runs. An empty member means the row checks
        // no member.
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("member");
        QTest::addColumn<double>("value");

        // A valid price is rewritten with two decimals.
        const QString price = "Price must be greater than 0.";
        QTest::newRow("price") << "getPrice"
                               << "txtPrice=200000" << true << ""
                               << "txtPrice"
                               << "200000.00"
                               << "Price" << 200000.0;
        // An empty price fails, stays empty, and leaves Price at 0.
        QTest::newRow("price empty") << "getPrice"
                                     << "txtPrice=" << false << price << "txtPrice"
                                     << ""
                                     << "Price" << 0.0;
        // A rejected price is still reformatted, and its member is still stored, here -5.
        QTest::newRow("price negative") << "getPrice"
                                        << "txtPrice=-5" << false << price << "txtPrice"
                                        << "-5.00"
                                        << "Price" << -5.0;
        // An overflowing value gives the general numeric message, the text is left as typed, and
        // no member is checked.
        QTest::newRow("price too large") << "getPrice"
                                         << "txtPrice=1e999" << false << numericFault << "txtPrice"
                                         << "1e999"
                                         << "" << 0.0;

        // An empty down payment passes and stays empty, with Down at 0.
        QTest::newRow("down empty passes") << "getDown"
                                           << "txtDown=;cboDown=$" << true << ""
                                           << "txtDown"
                                           << ""
                                           << "Down" << 0.0;
        QTest::newRow("down negative")
            << "getDown"
            << "txtDown=-1;cboDown=$" << false << "Down payment must be greater than 0."
            << "txtDown"
            << "-1.00"
            << "Down" << -1.0;
        // The amount is rounded to cents in both places: 12.346 becomes "12.35" and 12.35.
        QTest::newRow("down to cents") << "getDown"
                                       << "txtDown=12.346;cboDown=$" << true << ""
                                       << "txtDown"
                                       << "12.35"
                                       << "Down" << 12.35;
        // With the % unit, Down becomes an amount of Price: 99.99% of 200000 is 199980, while the
        // text keeps the percentage.
        QTest::newRow("down 99.99 %") << "getDown"
                                      << "txtDown=99.99;cboDown=%;Price=200000" << true << ""
                                      << "txtDown"
                                      << "99.99"
                                      << "Down" << 199980.0;
        // 100% is refused, yet the text is reformatted and Down is converted to 200000.
        QTest::newRow("down 100 % refused, converted")
            << "getDown"
            << "txtDown=100;cboDown=%;Price=200000" << false << "Down payment must be less than 100%"
            << "txtDown"
            << "100.00"
            << "Down" << 200000.0;

        // An empty or "$" type means an amount. With "%" it is a share of the price text: 1.5% of
        // 200000 is 3000, and the text is left as typed rather than reformatted.
        QTest::newRow("tax amount") << "getTax"
                                    << "txtTax=1200;txtTaxType=" << true << ""
                                    << "txtTax"
                                    << "1200.00"
                                    << "Tax" << 1200.0;
        QTest::newRow("tax type $") << "getTax"
                                    << "txtTax=1200;txtTaxType=$" << true << ""
                                    << "txtTax"
                                    << "1200.00"
                                    << "Tax" << 1200.0;
        QTest::newRow("tax % of price, as typed") << "getTax"
                                                  << "txtTax=1.5;txtTaxType=%;txtPrice=200000" << true << ""
                                                  << "txtTax"
                                                  << "1.5"
                                                  << "Tax" << 3000.0;
        // Zero is allowed for tax; only negative values fail.
        QTest::newRow("tax negative") << "getTax"
                                      << "txtTax=-1" << false << "Tax cannot be negative."
                                      << "txtTax"
                                      << "-1.00"
                                      << "Tax" << -1.0;
        // Insurance follows the same scheme: 0.5% of 200000 is 1000.
        QTest::newRow("insurance % of price") << "getIns"
                                              << "txtIns=0.5;txtInsType=%;txtPrice=200000" << true << ""
                                              << "txtIns"
                                              << "0.5"
                                              << "Ins" << 1000.0;
        QTest::newRow("insurance negative") << "getIns"
                                            << "txtIns=-2" << false << "Insurance cannot be negative."
                                            << "txtIns"
                                            << "-2.00"
                                            << "Ins" << -2.0;
        // PMI % is taken of price minus down: 300000 - 140000 = 160000, and 0.5% of that is 800.
        QTest::newRow("PMI % of loan amount")
            << "getPMI"
            << "txtPMI=0.5;txtPMIType=%;txtPrice=300000;cboDown=$;txtDown=140000;txtPrin=160000.00" << true
            << ""
            << "txtPMI"
            << "0.5"
            << "PMI" << 800.0;
        // The loan amount 123456789.50 - 0.37 = 123456789.13, whatever text the loan amount box holds.
        QTest::newRow("PMI % of the loan amount, not of its text")
            << "getPMI"
            << "txtPMI=1;txtPMIType=%;txtPrice=123456789.5;cboDown=$;txtDown=0.37;txtPrin=123456789.1" << true
            << ""
            << "txtPMI"
            << "1"
            << "PMI" << 1234567.8913;
        // Rejected tax, insurance and PMI texts get two decimals, just as accepted ones do.
        QTest::newRow("PMI negative") << "getPMI"
                                      << "txtPMI=-3" << false << "PMI cannot be negative."
                                      << "txtPMI"
                                      << "-3.00"
                                      << "PMI" << -3.0;

        // The balloon is an amount with no unit.
        QTest::newRow("balloon") << "getBalloon"
                                 << "txtBalloon=5000" << true << ""
                                 << "txtBalloon"
                                 << "5000.00"
                                 << "Balloon" << 5000.0;
        // Even a cent below zero is refused.
        QTest::newRow("balloon negative") << "getBalloon"
                                          << "txtBalloon=-0.01" << false << "Balloon cannot be negative."
                                          << "txtBalloon"
                                          << "-0.01"
                                          << "Balloon" << -0.01;

        // Length 0 passes and the field is cleared rather than shown as "0.00".
        QTest::newRow("length 0 passes") << "getLength"
                                         << "txtLength=0;cboLength=years" << true << ""
                                         << "txtLength"
                                         << ""
                                         << "Length" << 0.0;
        // Length is converted to years through cboLength: 18 months / 12 = 1.5, and 104 weeks / 52
        // = 2.
        QTest::newRow("length in months") << "getLength"
                                          << "txtLength=18;cboLength=months" << true << ""
                                          << "txtLength"
                                          << "18.00"
                                          << "Length" << 1.5;
        QTest::newRow("length in weeks") << "getLength"
                                         << "txtLength=104;cboLength=weeks" << true << ""
                                         << "txtLength"
                                         << "104.00"
                                         << "Length" << 2.0;
        QTest::newRow("length negative")
            << "getLength"
            << "txtLength=-1;cboLength=years" << false << "Length must be positive."
            << "txtLength"
            << "-1.00"
            << "Length" << -1.0;

        // APR texts are reformatted with a trailing point and no cents, while the member holds a
        // fraction, so 100 becomes 1.0. The allowed range includes both ends, 0 and 100.
        const QString rate = "Yearly interest rate (APR) must be from 0 to 100.";
        QTest::newRow("rate 100 passes") << "getAPR"
                                         << "txtAPR=100;cboAPR=US" << true << ""
                                         << "txtAPR"
                                         << "100."
                                         << "APR" << 1.0;
        // An empty rate passes as 0 and is shown as "0.".
        QTest::newRow("rate empty is 0") << "getAPR"
                                         << "txtAPR=;cboAPR=US" << true << ""
                                         << "txtAPR"
                                         << "0."
                                         << "APR" << 0.0;
        // A refused rate keeps its text as typed, and the member still holds the fraction.
        QTest::newRow("rate 100.5 refused") << "getAPR"
                                            << "txtAPR=100.5;cboAPR=US" << false << rate << "txtAPR"
                                            << "100.5"
                                            << "APR" << 1.005;
        QTest::newRow("rate negative") << "getAPR"
                                       << "txtAPR=-0.5;cboAPR=US" << false << rate << "txtAPR"
                                       << "-0.5"
                                       << "APR" << -0.005;
        // ((1.03)^(1/6) - 1) x 12, computed independently with Python's float arithmetic.
        QTest::newRow("Canadian 6") << "getAPR"
                                    << "txtAPR=6;cboAPR=CAN" << true << ""
                                    << "txtAPR"
                                    << "6."
                                    << "APR" << 0.059263464374362584;
        // A Canadian rate with no US equivalent gets the range message, and APR is not checked.
        QTest::newRow("Canadian rate without US equivalent")
            << "getAPR"
            << "txtAPR=-300;cboAPR=CAN" << false << rate << "txtAPR"
            << "-300"
            << "" << 0.0;
        // An overflowing rate also gets the range message here, not the numeric one.
        QTest::newRow("rate too large") << "getAPR"
                                        << "txtAPR=1e999;cboAPR=US" << false << rate << "txtAPR"
                                        << "1e999"
                                        << "" << 0.0;

        // The entered payment includes each period's share of the yearly tax and insurance: 1000 -
        // (1200 + 600) / 12 = 850.
        const QString payment = "Payment must be greater than 0.";
        QTest::newRow("payment less taxes and insurance")
            << "getPmt"
            << "txtPmt=1000;cboPmt=monthly;Tax=1200;Ins=600" << true << ""
            << "txtPmt"
            << "1000.00"
            << "Pmt" << 850.0;
        // 150 - 150 leaves 0, which fails with Pmt stored as 0.
        QTest::newRow("payment only taxes and insurance")
            << "getPmt"
            << "txtPmt=150;cboPmt=monthly;Tax=1200;Ins=600" << false << payment << "txtPmt"
            << "150.00"
            << "Pmt" << 0.0;
        // PMI is part of the entered payment, as the payment solver adds it.
        QTest::newRow("payment less PMI") << "getPmt"
                                          << "txtPmt=1000;cboPmt=monthly;PMI=1200" << true << ""
                                          << "txtPmt"
                                          << "1000.00"
                                          << "Pmt" << 900.0;
        // The share follows the payment period: 1000 - 1200 / 4 = 700 for quarterly payments.
        QTest::newRow("payment quarterly") << "getPmt"
                                           << "txtPmt=1000;cboPmt=quarterly;Tax=1200" << true << ""
                                           << "txtPmt"
                                           << "1000.00"
                                           << "Pmt" << 700.0;
        // An empty payment fails and stays empty.
        QTest::newRow("payment empty") << "getPmt"
                                       << "txtPmt=;cboPmt=monthly" << false << payment << "txtPmt"
                                       << ""
                                       << "Pmt" << 0.0;
    }
    void validators()
    {
        QFETCH(QString, validator);
        QFETCH(QString, given);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, member);
        QFETCH(double, value);

        // Fresh services, fields and terms for each row, so no state carries over between rows.
        ScriptedUserServices ui;
        FakeLoanFields fields;
        LoanTerms terms;
        give(given, fields, terms);
        // The message box is expected only when the row names a message, and it must carry the app
        // title, an OK button and no icon.
        if (!message.isEmpty())
            ui.expectMessage(message, Product::AppTitle, MsgButtons::OK, MsgIcon::None);

        // accept() turns the Check into the shown message plus the focus move, and returns whether
        // the input was accepted.
        QCOMPARE(accept(fields, ui, validatorByName.value(validator)(fields, terms)), ok);
        QString why;
        // Fails unless every expected message was actually shown; why carries the reason.
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        QCOMPARE(fields.text(field), shown);
        // Focus lands on the checked field only when it was rejected.
        QCOMPARE(fields.focused, ok ? QString() : field);
        // Skipped for the overflow rows, whose member value is not checked.
        if (!member.isEmpty())
            QCOMPARE(terms.*memberByName.value(member), value);
    }

    // getAPR also fills in values derived from the payment unit and the length.
    void getAPRFillsThePeriodValues()
    {
        FakeLoanFields fields;
        LoanTerms terms;
        give("txtAPR=6;cboAPR=US;cboPmt=bi-weekly;Length=30", fields, terms);
        // A Check that tests false means success.
        QVERIFY(!getAPR(fields, terms));
        // Bi-weekly gives 26 periods a year, so 30 years give 780 payments and a period rate of
        // 0.06 / 26.
        QCOMPARE(terms.Pratio, 26.0);
        QCOMPARE(terms.PmtCount, 780.0);
        QCOMPARE(terms.APR, 0.06);
        QCOMPARE(terms.PeriodRate, 0.06 / 26);
    }

    // Maps unit texts to periods per year. An unknown payment text falls back to 12, and an
    // unknown length text to 1.
    void periodTables_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("perYear");
        QTest::newRow("weekly") << "cboPmt"
                                << "weekly" << 52.0;
        QTest::newRow("bi-weekly") << "cboPmt"
                                   << "bi-weekly" << 26.0;
        QTest::newRow("2/month") << "cboPmt"
                                 << "2/month" << 24.0;
        QTest::newRow("monthly") << "cboPmt"
                                 << "monthly" << 12.0;
        QTest::newRow("quarterly") << "cboPmt"
                                   << "quarterly" << 4.0;
        QTest::newRow("2/year") << "cboPmt"
                                << "2/year" << 2.0;
        QTest::newRow("yearly") << "cboPmt"
                                << "yearly" << 1.0;
        QTest::newRow("other payment text") << "cboPmt"
                                            << "(monthly)" << 12.0;
        QTest::newRow("weeks") << "cboLength"
                               << "weeks" << 52.0;
        QTest::newRow("months") << "cboLength"
                                << "months" << 12.0;
        QTest::newRow("years") << "cboLength"
                               << "years" << 1.0;
        QTest::newRow("other length text") << "cboLength"
                                           << "" << 1.0;
    }
    void periodTables()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        QFETCH(double, perYear);
        FakeLoanFields fields;
        fields.values[list] = text;
        LoanTerms terms;
        // The list name picks which helper runs and which ratio member is compared.
        if (list == QLatin1String("cboPmt")) {
            getPratio(fields, terms);
            QCOMPARE(terms.Pratio, perYear);
        } else {
            getLratio(fields, terms);
            QCOMPARE(terms.Lratio, perYear);
        }
    }

    // References: the rates of equal effective yearly yield, (1 + c/200)^2 = (1 + u/1200)^12, solved with
    // Python's float arithmetic.
    void rateConversions()
    {
        QCOMPARE(Can2Us(6), 5.926346437436258);
        QCOMPARE(Can2Us(12), 11.710553015030811);
        QCOMPARE(Us2Can(6), 6.075501878753009);
        // A rate of 0 converts to exactly 0.
        QCOMPARE(Can2Us(0), 0.0);
        // Converting to US and back must return each rate within 1e-12, up to 100.
        for (double rate : {0.1, 3.25, 6.0, 25.0, 100.0})
            QVERIFY(std::abs(Us2Can(Can2Us(rate)) - rate) < 1e-12);
    }

    void updatePrinShowsTheLoanAmount_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("downValue");
        // The down payment is given either as a % of the price or as an amount; both rows lead to
        // the same 160000.00.
        QTest::newRow("percent down") << "200000"
                                      << "20"
                                      << "%"
                                      << "160000.00" << 40000.0;
        QTest::newRow("amount down") << "200000"
                                     << "40000"
                                     << "$"
                                     << "160000.00" << 40000.0;
        // A down payment above the price is not refused here; the loan amount is shown as
        // negative.
        QTest::newRow("down above price") << "100"
                                          << "150"
                                          << "$"
                                          << "-50.00" << 150.0;
        // An empty or overflowing price clears the loan amount box instead of showing 0.
        QTest::newRow("empty") << ""
                               << ""
                               << "$"
                               << "" << 0.0;
        QTest::newRow("price too large") << "1e999"
                                         << ""
                                         << "$"
                                         << "" << 0.0;
    }
    void updatePrinShowsTheLoanAmount()
    {
        QFETCH(QString, price);
        QFETCH(QString, down);
        QFETCH(QString, unit);
        QFETCH(QString, shown);
        QFETCH(double, downValue);
        FakeLoanFields fields;
        // txtPrin starts as "x", so every row proves that updatePrin overwrote or cleared it.
        fields.values = {{"txtPrice", price}, {"txtDown", down}, {"cboDown", unit}, {"txtPrin", "x"}};
        LoanTerms terms;
        updatePrin(fields, terms);
        QCOMPARE(fields.text("txtPrin"), shown);
        QCOMPARE(terms.Down, downValue);
        // Prin must equal Price - Down in every row, and the price text is left untouched.
        QCOMPARE(terms.Prin, terms.Price - terms.Down);
        QCOMPARE(fields.text("txtPrice"), price);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_LoanInputs)
#include "tst_loaninputs.moc"
