/*
 * Runs each loan solver against a fake calculator area and checks the field texts it leaves
 * behind. typeAll types text into named fields. A solver picked by name from solverByName is then
 * called with the area's fields, its terms and a scripted user-services object. The test compares
 * the fields and checks that every queued message was consumed. Data rows cover results, refused
 * input, impossible results and PMI round trips, and the later tests drive the interest-only
 * checkbox and the down-payment unit change through a fake tracking window that records saved
 * units and mode changes.
 */
#include "FakeLoanFields.h"
#include "LoanSolvers.h"
#include "NumberRules.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"

#include <QTest>

#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

using Solver = bool (*)(LoanFields &, LoanTerms &, platform::UserServices &);

// Row names map to solver functions; QMap::value returns a null pointer for a name that is not in
// the map, so the solver column of each data row must be one of these six keys.
const QMap<QString, Solver> solverByName = {
    {"payment", cmdPmtCalc_Click}, {"price", cmdPriceCalc_Click},   {"down", cmdDownCalc_Click},
    {"rate", cmdAPRCalc_Click},    {"length", cmdLengthCalc_Click}, {"balloon", cmdBalloonCalc_Click},
};

// The exact text the solvers show when a result would divide by zero or overflow;
// resultNotPossible compares messages verbatim, so this one, noRate and noLength must match the
// program's wording character for character.
const QString numericFault = QStringLiteral(
    "The calculation cannot be done with these values: it would divide by zero or give a number too large to "
    "show (for example an interest only loan with a rate of 0, or a loan amount of 0). Please check the loan "
    "terms.");
// Expected when no rate in the searched range fits, as in the rows where the payments total less
// than the loan or need more than 100 %.
const QString noRate = QStringLiteral(
    "No interest rate from 0 to 100% a year gives this payment: the payments either do not repay the loan "
    "amount even without interest, or would need a rate above 100%.");
// Expected from the length solver when the balance never falls to the balloon.
const QString noLength = QStringLiteral(
    "No loan length fits these terms: with this payment the balance never reaches the balloon payment. "
    "Without "
    "a balloon payment, the payment must be more than the interest of one period on the loan amount.");

// The example loan: 200000 with 20 % down at 6 % US for 30 years, paid monthly.
const QString exampleLoan = QStringLiteral(
    "txtPrice=200000;cboDown=%;txtDown=20;txtAPR=6;cboLength=years;txtLength=30;cboPmt=monthly");

// Types "field=text;..." into the area, in order.
void typeAll(CalculatorArea &area, const QString &typed)
{
    // Empty items are skipped, so a trailing or doubled ';' is harmless; items apply in order, so
    // a later "field=" overrides what exampleLoan typed earlier, which is how rows clear or change
    // single terms.
    for (const QString &item : typed.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first '=' splits, so the text may itself contain '='; with no '=' at all,
        // indexOf gives -1 and both left(-1) and mid(0) return the whole item.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        area.type(item.left(eq), item.mid(eq + 1));
    }
}

// Queues each message with the application title, an OK button and no icon, in list order, so
// lists must name the messages in the order the solver shows them.
void expectMessages(ScriptedUserServices &ui, const QStringList &messages)
{
    for (const QString &message : messages)
        ui.expectMessage(message, Product::AppTitle, MsgButtons::OK, MsgIcon::None);
}

} // namespace

class tst_LoanSolvers : public QObject
{
    Q_OBJECT

private slots:
    // Each solver's result for typed terms; "expected" lists field texts after solving.
    void solve_data()
    {
        QTest::addColumn<QString>("solver");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        // 20 % of 200000 down leaves 160000; at 6 % / 12 = 0.5 % a month over 360 months that pays
        // 959.28.
        QTest::newRow("payment") << "payment" << exampleLoan << "txtPmt=959.28;txtPrin=160000.00";
        // The payment rounded to cents gives back slightly less than the loan.
        QTest::newRow("price, down in %") << "price" << exampleLoan + ";txtPmt=959.28"
                                          << "txtPrice=199999.82;txtPrin=159999.86";
        // With the amount down in dollars the price is the solved loan plus 40000 (159999.86 +
        // 40000); in the percent row above it is the loan divided by 0.8, so the two prices differ
        // in the cents.
        QTest::newRow("price, down in $") << "price" << exampleLoan + ";cboDown=$;txtDown=40000;txtPmt=959.28"
                                          << "txtPrice=199999.86;txtPrin=159999.86;txtDown=40000.00";
        // The length is cleared first, so the solver cannot just keep the typed 30;
        // cboLength=years gives the answer in years.
        QTest::newRow("length in years") << "length" << exampleLoan + ";txtLength=;txtPmt=959.28"
                                         << "txtLength=30.00";
        // The same loan with the length unit in months: 360.00 overwrites the typed 30.
        QTest::newRow("length in months") << "length" << exampleLoan + ";cboLength=months;txtPmt=959.28"
                                          << "txtLength=360.00";
        // 959.28 repays 160000 in 360 months at 5.99999 % (bisection on the present value in Python; Excel
        // PMT(0.005, 360, 160000) is 959.2808), whatever the field held before.
        QTest::newRow("rate from 6") << "rate" << exampleLoan + ";txtPmt=959.28"
                                     << "txtAPR=6.";
        // The same answer from an empty rate field as from 6, so the result does not depend on
        // what the field held.
        QTest::newRow("rate from an empty field") << "rate" << exampleLoan + ";txtAPR=;txtPmt=959.28"
                                                  << "txtAPR=6.";
        // 5.99999 % US is 6.07549 % Canadian: ((1 + 0.0599999 / 12)^6 - 1) * 200.
        QTest::newRow("rate, Canadian") << "rate" << exampleLoan + ";cboAPR=CAN;txtPmt=959.28"
                                        << "txtAPR=6.075";
        // The amount down is the price less the loan the payment repays: 200000 - 159999.86 =
        // 40000.14.
        QTest::newRow("down in $") << "down" << exampleLoan + ";cboDown=$;txtDown=;txtPmt=959.28"
                                   << "txtDown=40000.14;txtPrin=159999.86";
        // As a percentage, 40000.14 of 200000 is 20.00007 %, shown 20.00.
        QTest::newRow("down in %") << "down" << exampleLoan + ";txtPmt=959.28"
                                   << "txtDown=20.00;txtPrin=159999.86";
        // Balloons checked by amortizing 160000 at 0.5 % a month for 120 months, month by month.
        QTest::newRow("balloon") << "balloon" << exampleLoan + ";txtLength=10;txtPmt=1500"
                                 << "txtBalloon=45284.46";
        // A payment of 2000 over 120 months overpays the loan, and the negative balloon is written
        // rather than refused.
        QTest::newRow("balloon negative, shown") << "balloon" << exampleLoan + ";txtLength=10;txtPmt=2000"
                                                 << "txtBalloon=-36655.22";

        // Interest only: a length of 0.
        const QString interestOnly = "txtPrice=125000;cboDown=$;txtDown=25000;txtAPR=6;txtLength=0";
        // Interest only on 125000 - 25000 = 100000 at 0.5 % a month is 500.00; the length field
        // ends up empty.
        QTest::newRow("interest only payment") << "payment" << interestOnly << "txtPmt=500.00;txtLength=";
        // The price is cleared, so 500 / 0.005 = 100000 of loan plus the 25000 down must rebuild
        // 125000.
        QTest::newRow("interest only price") << "price" << interestOnly + ";txtPrice=;txtPmt=500"
                                             << "txtPrin=100000.00;txtPrice=125000.00";
        QTest::newRow("interest only rate") << "rate" << interestOnly + ";txtAPR=;txtPmt=500"
                                            << "txtAPR=6.";
        QTest::newRow("interest only down") << "down" << interestOnly + ";txtDown=;txtPmt=500"
                                            << "txtDown=25000.00;txtPrin=100000.00";
        // With interest only nothing is repaid, so the balloon is the whole loan of 100000.
        QTest::newRow("interest only balloon") << "balloon" << interestOnly + ";txtPmt=500"
                                               << "txtBalloon=100000.00";

        // A rate of 0: the loan less the balloon in equal parts.
        const QString noInterest = "txtPrice=120000;cboDown=$;txtDown=;txtAPR=0;txtLength=10";
        // 120000 with nothing down over 10 years is 120 payments of 1000.
        QTest::newRow("zero rate payment") << "payment" << noInterest << "txtPmt=1000.00";
        // (120000 - 12000) / 120 = 900.
        QTest::newRow("zero rate payment with balloon") << "payment" << noInterest + ";txtBalloon=12000"
                                                        << "txtPmt=900.00";
        // The 108000 left after the 12000 balloon, at 900 a month, takes 120 months.
        QTest::newRow("zero rate length in months")
            << "length" << noInterest + ";cboLength=months;txtBalloon=12000;txtPmt=900"
            << "txtLength=120.00";
        QTest::newRow("zero rate price") << "price" << noInterest + ";txtBalloon=12000;txtPmt=900"
                                         << "txtPrice=120000.00";

        // Taxes of 1200 a year are 100 a month, PMI of 600 a year 50 a month: added to the payment, taken off
        // an entered one.
        const QString taxed = exampleLoan + ";txtTax=1200;txtTaxType=";
        // 959.28 plus a monthly 100 of tax is 1059.28, and the tax field is rewritten as 1200.00.
        QTest::newRow("payment with taxes") << "payment" << taxed << "txtPmt=1059.28;txtTax=1200.00";
        QTest::newRow("price with taxes") << "price" << taxed + ";txtPmt=1059.28"
                                          << "txtPrice=199999.82";
        QTest::newRow("payment with PMI") << "payment" << exampleLoan + ";txtPMI=600"
                                          << "txtPmt=1009.28";
        // The 50 of monthly PMI is taken off the entered 1009.28, leaving 959.28, so price and
        // loan match the plain price row.
        QTest::newRow("price with PMI") << "price" << exampleLoan + ";txtPMI=600;txtPmt=1009.28"
                                        << "txtPrin=159999.86;txtPrice=199999.82";
    }
    // Requires the solver to return true, then compares each field named in expected with its text
    // exactly; expected is split without skipping empty parts, so it must not end with ';'.
    void solve()
    {
        QFETCH(QString, solver);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        CalculatorArea area;
        ScriptedUserServices ui;
        typeAll(area, typed);

        QVERIFY(solverByName.value(solver)(area.fields, area.terms, ui));
        for (const QString &item : expected.split(QLatin1Char(';'))) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            QCOMPARE(area[item.left(eq)], item.mid(eq + 1));
        }
    }

    // Every validator runs and shows its message, in the solver's order; nothing is solved: the solved
    // field shows what its own validator (if any) made of it.
    void everyRefusalIsShown_data()
    {
        // The shown column tells validated fields from unvalidated ones: a solved field whose own
        // validator ran is rewritten (-1.00 or 101.), and one that was skipped keeps the typed -1.
        QTest::addColumn<QString>("solver");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("solvedField");
        QTest::addColumn<QString>("shown");
        const QString tax = "Tax cannot be negative.";
        const QString ins = "Insurance cannot be negative.";
        const QString pmi = "PMI cannot be negative.";
        const QString price = "Price must be greater than 0.";
        const QString balloon = "Balloon cannot be negative.";
        const QString length = "Length must be positive.";
        const QString down = "Down payment must be greater than 0.";
        const QString rate = "Yearly interest rate (APR) must be from 0 to 100.";
        const QString payment = "Payment must be greater than 0.";
        // The payment solver does not check the payment, so its list has no payment message and
        // txtPmt stays "-1"; the price and length rows likewise leave out their own field's
        // message.
        QTest::newRow("payment") << "payment"
                                 << QStringList {tax, ins, pmi, price, balloon, length, down, rate}
                                 << "txtPmt"
                                 << "-1";
        QTest::newRow("price") << "price" << QStringList {tax, ins, pmi, balloon, length, down, rate, payment}
                               << "txtPrice"
                               << "-1";
        // Down, rate and balloon also validate their own field, so their lists carry all nine
        // messages, checking payment before rate, unlike the payment and price rows.
        QTest::newRow("down") << "down"
                              << QStringList {tax, ins, pmi, price, balloon, length, down, payment, rate}
                              << "txtDown"
                              << "-1.00";
        QTest::newRow("rate") << "rate"
                              << QStringList {tax, ins, pmi, price, balloon, length, down, payment, rate}
                              << "txtAPR"
                              << "101.";
        QTest::newRow("length") << "length"
                                << QStringList {tax, ins, pmi, price, balloon, down, rate, payment}
                                << "txtLength"
                                << "-1";
        QTest::newRow("balloon") << "balloon"
                                 << QStringList {tax, ins, pmi, price, balloon, length, down, payment, rate}
                                 << "txtBalloon"
                                 << "-1.00";
    }
    void everyRefusalIsShown()
    {
        QFETCH(QString, solver);
        QFETCH(QStringList, messages);
        QFETCH(QString, solvedField);
        QFETCH(QString, shown);
        CalculatorArea area;
        ScriptedUserServices ui;
        // Every validated field gets a value outside its range: negatives everywhere and a rate of
        // 101.
        typeAll(area,
                "txtTax=-1;txtIns=-1;txtPMI=-1;txtPrice=-1;txtBalloon=-1;txtLength=-1;txtDown=-1;"
                "txtAPR=101;txtPmt=-1");
        expectMessages(ui, messages);

        // A refusal must make the solver return false, and the shown messages must use up the
        // queue; why receives the explanation printed on failure.
        QVERIFY(!solverByName.value(solver)(area.fields, area.terms, ui));
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        QCOMPARE(area[solvedField], shown);
    }

    // A calculation that would divide by zero or overflow, or a term that does not exist, is reported and
    // leaves the result fields as they were.
    void resultNotPossible_data()
    {
        QTest::addColumn<QString>("solver");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("unchanged");

        const QString interestOnly = "txtPrice=125000;cboDown=$;txtDown=25000;txtLength=0";
        // Interest only at 0 % would divide the payment of 500 by a rate of 0 to find the loan.
        QTest::newRow("interest only price at 0 %") << "price" << interestOnly + ";txtAPR=0;txtPmt=500"
                                                    << numericFault << QStringList {"txtPrice", "txtPrin"};
        QTest::newRow("interest only down at 0 %") << "down" << interestOnly + ";txtAPR=0;txtPmt=500"
                                                   << numericFault << QStringList {"txtDown", "txtPrin"};
        // 125000 down on a price of 125000 leaves an interest-only loan of 0, reported as a
        // numeric fault rather than as no rate.
        QTest::newRow("interest only rate, loan 0") << "rate" << interestOnly + ";txtDown=125000;txtPmt=500"
                                                    << numericFault << QStringList {"txtAPR"};
        // 100 % a year over 99999999999 years makes the growth of the balance overflow.
        QTest::newRow("balloon too large")
            << "balloon" << exampleLoan + ";txtAPR=100;txtLength=99999999999;txtPmt=959.28;txtBalloon=1"
            << numericFault << QStringList {"txtBalloon"};
        // "1e999" reads as infinity, so no payment can be computed.
        QTest::newRow("price too large") << "payment" << exampleLoan + ";txtPrice=1e999;txtPmt=1"
                                         << numericFault << QStringList {"txtPmt", "txtPrice"};

        // The interest on 160000 is 800 a month; at 700 the balance grows and at 800 it stays the
        // same, so neither payment has a length.
        QTest::newRow("payment below interest")
            << "length" << exampleLoan + ";txtPmt=700" << noLength << QStringList {"txtLength"};
        QTest::newRow("payment exactly the interest")
            << "length" << exampleLoan + ";txtPmt=800" << noLength << QStringList {"txtLength"};
        // A balloon of 200000 is above the loan of 160000, which has no length at 6 % or at 0 %.
        QTest::newRow("balloon above the loan") << "length" << exampleLoan + ";txtBalloon=200000;txtPmt=1500"
                                                << noLength << QStringList {"txtLength"};
        QTest::newRow("balloon above the loan at 0 %")
            << "length" << exampleLoan + ";txtAPR=0;txtBalloon=200000;txtPmt=1500" << noLength
            << QStringList {"txtLength"};

        // 360 payments of 400 total 144000, less than the 160000 loan even at 0 %.
        QTest::newRow("payments do not repay the loan")
            << "rate" << exampleLoan + ";txtPmt=400" << noRate << QStringList {"txtAPR"};
        // 12 payments of 200 on a loan of 1000 total 2400, which needs a rate above 100 % a year.
        QTest::newRow("rate above 100 %") << "rate"
                                          << "txtPrice=1000;cboDown=$;txtAPR=6;txtLength=12;cboLength=months;"
                                             "txtPmt=200"
                                          << noRate << QStringList {"txtAPR"};
        // 10000 a month of interest on 100000 is 10 % a month, 120 % a year, above the range.
        QTest::newRow("rate above 100 %, interest only")
            << "rate" << interestOnly + ";txtAPR=6;txtPmt=10000" << noRate << QStringList {"txtAPR"};
        // All 200000 down leaves a loan of 0; unlike the interest-only loan of 0 above, this is
        // reported as no rate.
        QTest::newRow("no loan amount") << "rate" << exampleLoan + ";cboDown=$;txtDown=200000;txtPmt=500"
                                        << noRate << QStringList {"txtAPR"};
    }
    void resultNotPossible()
    {
        QFETCH(QString, solver);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, unchanged);
        CalculatorArea area;
        ScriptedUserServices ui;
        typeAll(area, typed);
        // The result fields as their validators show them, so that only the solver could change them.
        QMap<QString, QString> before;
        // Each field is first rewritten as its validator would show it, rates with FormatRate and
        // amounts with FormatAmount, so validation cannot change its text and only a written
        // result could; a non-finite value such as 1e999 is left as typed.
        for (const QString &field : unchanged) {
            const double value = ReadNumber(area[field]);
            if (std::isfinite(value))
                area.type(field, field == "txtAPR" ? FormatRate(value) : FormatAmount(value));
            before[field] = area[field];
        }
        expectMessages(ui, {message});

        // The solver must return false and show only the one message, and every listed field must
        // still hold its normalized text.
        QVERIFY(!solverByName.value(solver)(area.fields, area.terms, ui));
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        for (const QString &field : unchanged)
            QCOMPARE(area[field], before[field]);
    }

    // The iteration the rate solver once used stopped far off for this loan (1.874 % from an empty field,
    // 1.857 % from 1.867 %); the loan was built at 0.867 %, whose payment is 41796.14 (Excel PMT with rate
    // 0.00867/26, Nper 26, Pv 1081822.77).
    void slowlyConvergingRate_data()
    {
        // Starting rates for the 0.867 % loan: an empty field and one near where the old iteration
        // stopped.
        QTest::addColumn<QString>("startRate");
        QTest::newRow("from empty") << "";
        QTest::newRow("from 1.867") << "1.867";
    }
    void slowlyConvergingRate()
    {
        QFETCH(QString, startRate);
        CalculatorArea area;
        ScriptedUserServices ui;
        // Nothing down on 1081822.77 for one year bi-weekly is 26 payments of 41796.14.
        typeAll(area,
                "txtPrice=1081822.77;cboDown=$;txtLength=1;cboPmt=bi-weekly;txtPmt=41796.14;txtAPR="
                    + startRate);
        QVERIFY(cmdAPRCalc_Click(area.fields, area.terms, ui));
        QCOMPARE(area["txtAPR"], "0.867");
    }

    // PMI is part of the payment the payment solver writes, so every other solver takes it off again and
    // gives back the terms the payment was made from. Price 200000, nothing down, 6 % for 30 years monthly:
    // principal and interest 1199.10 (Excel PMT(0.005, 360, 200000) = 1199.1010), PMI 0.5 % of the loan,
    // 1000 a year or 83.33 a month, together 1282.43. The price and amount down come back within what the
    // payment's rounding to cents moves them (0.005 times the 166.79 that a payment of 1 is worth).
    void pmiSolvedBack_data()
    {
        QTest::addColumn<QString>("pmi");
        QTest::addColumn<QString>("solver");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        // 0.5 % of a 200000 loan is 1000 a year, so both PMI forms give the same 1282.43 payment.
        const QStringList pmis = {"txtPMIType=%;txtPMI=0.5", "txtPMIType=$;txtPMI=1000"};
        for (const QString &pmi : pmis) {
            // Labels the row by whether the PMI text holds a '%'.
            const QByteArray kind = pmi.contains('%') ? "PMI in %" : "PMI in $";
            QTest::addRow("%s, rate", kind.constData()) << pmi << "rate"
                                                        << "txtAPR" << 6.0 << 0.0;
            QTest::addRow("%s, length", kind.constData()) << pmi << "length"
                                                          << "txtLength" << 30.0 << 0.0;
            // 0.84 is about 0.005 × 166.79 = 0.834, how far half a cent of payment moves the price
            // or the amount down; rate and length must come back exactly.
            QTest::addRow("%s, price", kind.constData()) << pmi << "price"
                                                         << "txtPrice" << 200000.0 << 0.84;
            QTest::addRow("%s, down", kind.constData()) << pmi << "down"
                                                        << "txtDown" << 0.0 << 0.84;
        }
    }
    void pmiSolvedBack()
    {
        QFETCH(QString, pmi);
        QFETCH(QString, solver);
        QFETCH(QString, field);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        CalculatorArea area;
        ScriptedUserServices ui;
        typeAll(area, "txtPrice=200000;cboDown=$;txtDown=;txtAPR=6;txtLength=30;" + pmi);
        QVERIFY(cmdPmtCalc_Click(area.fields, area.terms, ui));
        QCOMPARE(area["txtPmt"], "1282.43");

        // The solved field is cleared, so a solver that left it untouched would fail the check.
        area.type(field, QString());
        QVERIFY(solverByName.value(solver)(area.fields, area.terms, ui));
        const double solved = ReadNumber(area[field]);
        // The 1e-9 slack lets a zero tolerance accept values read back from their text.
        QVERIFY2(std::abs(solved - expected) <= tolerance + 1e-9, qPrintable(area[field]));
        // The price and down solvers also write the loan amount, which must come back to 200000
        // within the same rounding.
        if (solver == "price" || solver == "down") // the loan amount the payment repays
            QVERIFY2(std::abs(ReadNumber(area["txtPrin"]) - 200000) <= 0.84, qPrintable(area["txtPrin"]));
    }

    // Checking the box sets txtLength to "0" and the call returns false; unchecking returns true
    // and leaves the typed 15 in place.
    void interestOnlyCheckBox()
    {
        CalculatorArea area;
        area.type("txtLength", "30");
        area.type("chkIntOnly", "1");
        QVERIFY(!chkIntOnly_Click(area.fields)); // the length button hides
        QCOMPARE(area["txtLength"], "0");
        area.type("txtLength", "15");
        area.type("chkIntOnly", "0");
        QVERIFY(chkIntOnly_Click(area.fields));
        QCOMPARE(area["txtLength"], "15");
    }

    // The unit of the amount down, changed while tracking: converted both ways with the sales price.
    void unitChangeConverts()
    {
        // With the window's default tracking and a saved unit of $, changing the unit converts:
        // 40000 of 200000 is 20.00 %, the saved unit becomes % and the window enters "Edit" once.
        CalculatorArea area;
        ScriptedUserServices ui;
        FakeTracking window;
        window.saved["cboDown"] = "$";
        typeAll(area, "txtPrice=200000;txtDown=40000");

        area.type("cboDown", "%");
        cboDown_Change(*window.editor(area.fields), area.terms, ui);
        QCOMPARE(area["txtDown"], "20.00");
        QCOMPARE(window.saved["cboDown"], "%");
        QCOMPARE(window.modes, QStringList {"Edit"});
        QCOMPARE(area["txtPrin"], "160000.00");

        area.type("cboDown", "$");
        cboDown_Change(*window.editor(area.fields), area.terms, ui);
        // Back in dollars, 20 % of 200000 is 40000.00 and the loan stays 160000.00.
        QCOMPARE(area["txtDown"], "40000.00");
        QCOMPARE(window.saved["cboDown"], "$");
        QCOMPARE(area["txtPrin"], "160000.00");
    }

    // Without tracking (a record being shown) or with the saved unit, nothing is converted; the loan amount
    // follows the unit.
    void unitChangeWithoutConversion_data()
    {
        // Either the window is not tracking, or the new unit equals the saved one; both rows must
        // leave the typed "20" as it is.
        QTest::addColumn<bool>("track");
        QTest::addColumn<QString>("saved");
        QTest::newRow("not tracking") << false << "$";
        QTest::newRow("back to the saved unit") << true << "%";
    }
    void unitChangeWithoutConversion()
    {
        QFETCH(bool, track);
        QFETCH(QString, saved);
        CalculatorArea area;
        ScriptedUserServices ui;
        FakeTracking window;
        window.track = track;
        window.saved["cboDown"] = saved;
        typeAll(area, "txtPrice=200000;txtDown=20");
        area.type("cboDown", "%");
        cboDown_Change(*window.editor(area.fields), area.terms, ui);
        // The text stays the unformatted "20", yet the loan is 160000.00 because 20 now reads as a
        // percent; no mode is entered and the saved unit is unchanged.
        QCOMPARE(area["txtDown"], "20");
        QCOMPARE(area["txtPrin"], "160000.00");
        QVERIFY(window.modes.isEmpty());
        QCOMPARE(window.saved["cboDown"], saved);
    }

    // Converting to a percentage of a price of 0 is refused and the unit goes back; nothing down converts to
    // nothing whatever the price.
    void unitChangeWithoutPrice()
    {
        // No price is typed, so the price reads as 0 and 40000 cannot become a percentage.
        CalculatorArea area;
        ScriptedUserServices ui;
        FakeTracking window;
        window.saved["cboDown"] = "$";
        area.type("txtDown", "40000");
        area.type("cboDown", "%");
        ui.expectMessage(
            "The amount down cannot be shown as a percentage of a sales price of 0. Please enter the "
            "sales price first.",
            Product::AppTitle, MsgButtons::OK, MsgIcon::None);
        cboDown_Change(*window.editor(area.fields), area.terms, ui);
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        // The unit returns to $, the amount stays 40000 and the loan is 0 - 40000 = -40000.00; no
        // mode change, and the saved unit is still $.
        QCOMPARE(area["cboDown"], "$");
        QCOMPARE(area["txtDown"], "40000");
        QCOMPARE(area["txtPrin"], "-40000.00");
        QVERIFY(window.modes.isEmpty());
        QCOMPARE(window.saved["cboDown"], "$");

        // An empty amount down needs no price to convert, so the change to % is accepted and
        // saved.
        area.type("txtDown", "");
        area.type("cboDown", "%");
        cboDown_Change(*window.editor(area.fields), area.terms, ui);
        QCOMPARE(area["cboDown"], "%");
        QCOMPARE(area["txtDown"], "");
        QCOMPARE(window.saved["cboDown"], "%");
    }

    // A percentage of no sales price cannot become dollars: refused, and the amount stays as it was.
    void percentWithoutAPriceStaysAPercentage()
    {
        CalculatorArea area;
        ScriptedUserServices ui;
        FakeTracking window;
        window.saved["cboDown"] = "%";
        area.type("cboDown", "%");
        area.type("txtDown", "20.00");
        // Switching a down payment of 20 % to dollars with no price is refused with its own
        // message, and the unit, the text and the saved unit all stay as they were.
        area.type("cboDown", "$");
        ui.expectMessage("The amount down cannot be shown in dollars without a sales price. Please enter the "
                         "sales price first.",
                         "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        cboDown_Change(*window.editor(area.fields), area.terms, ui);
        QCOMPARE(area["cboDown"], "%");
        QCOMPARE(area["txtDown"], "20.00");
        QCOMPARE(window.saved["cboDown"], "%");
        QVERIFY(window.modes.isEmpty());
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
    }
};

// QTEST_GUILESS_MAIN builds a main with a QCoreApplication; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_LoanSolvers)
#include "tst_loansolvers.moc"
