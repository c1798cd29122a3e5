#include "FakeLoanFields.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"
#include "NumberRules.h"
#include "ScriptedUserServices.h"

#include <QTest>

#include <cmath>

namespace {

struct Frequency
{
    const char *name;
    double perYear;
};
const Frequency frequencies[] = {{"weekly", 52},   {"bi-weekly", 26}, {"2/month", 24}, {"monthly", 12},
                                 {"quarterly", 4}, {"2/year", 2},     {"yearly", 1}};

// The reference payment: the closed annuity formula (Excel PMT with a future value), written out here
// independently of the program's solvers. rate is the yearly rate as a fraction; it is divided by the
// payments per year as the program does. (1 + i)^-n is taken as exp(-n log1p(i)): 1 + i in floating point
// would carry a small i only to about 1e-16 / i, too coarse for a reference.
double referencePayment(double loan, double balloon, double rate, double perYear, double years)
{
    const double i = rate / perYear;
    const double n = perYear * years;
    const double discount = std::exp(-n * std::log1p(i));
    return (loan - balloon * discount) * i / -std::expm1(-n * std::log1p(i));
}

// The yearly rate (fraction) at which count payments of payment and the balloon repay loan: plain
// bisection on the present value, 200 halvings of [0, 1], a separate method from the program's own search.
double referenceRate(double payment, double loan, double balloon, double perYear, double years)
{
    const double n = perYear * years;
    auto excess = [&](double rate) {
        const double i = rate / perYear;
        if (i == 0)
            return payment * n + balloon - loan;
        const double v = std::exp(-n * std::log1p(i));
        return payment * -std::expm1(-n * std::log1p(i)) / i + balloon * v - loan;
    };
    double low = 0;
    double high = 1;
    for (int round = 0; round < 200; ++round) {
        const double middle = (low + high) / 2;
        (excess(middle) > 0 ? low : high) = middle;
    }
    return (low + high) / 2;
}

// A rate in percent to three decimals, trailing zeros dropped, the point kept ("6.", "6.5"), as the rate
// field shows it.
QString threeDecimals(double percent)
{
    QString text = QString::number(percent, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// A Canadian rate in percent as its monthly-compounding equivalent in percent: equal yearly yield,
// (1 + c/200)^2 = (1 + u/1200)^12.
double usFromCanadian(double canadian)
{
    return 1200 * (std::pow(1 + canadian / 200, 2.0 / 12) - 1);
}

} // namespace

class tst_RateSolver : public QObject
{
    Q_OBJECT

private:
    // Loans across the frequencies, lengths of 1 to 40 years and rates of 0.1 % to 25 %.
    void loanTable(bool withStart)
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<double>("years");
        QTest::addColumn<double>("percent"); // on the basis of the list "basis"
        QTest::addColumn<QString>("basis");
        QTest::addColumn<double>("loan");
        QTest::addColumn<double>("balloon");
        QTest::addColumn<QString>("start"); // the rate field before solving

        const QStringList starts = withStart ? QStringList {"", "near"} : QStringList {""};
        for (const Frequency &frequency : frequencies) {
            for (double years : {1.0, 5.0, 15.0, 30.0, 40.0}) {
                for (double percent : {0.1, 0.867, 6.0, 12.5, 25.0}) {
                    for (const QString &start : starts) {
                        QTest::addRow("%s, %g years, %g %%, start %s", frequency.name, years, percent,
                                      start.isEmpty() ? "empty" : "near")
                            << frequency.name << years << percent << "US" << 1081822.77 << 0.0 << start;
                    }
                }
            }
        }
        for (const char *name : {"monthly", "bi-weekly"}) {
            for (double percent : {3.5, 7.25}) {
                QTest::addRow("%s, 25 years, %g %% Canadian", name, percent)
                    << name << 25.0 << percent << "CAN" << 450000.0 << 0.0 << QString();
            }
        }
        for (double percent : {0.1, 4.75, 19.0}) {
            QTest::addRow("monthly, 5 years, %g %%, balloon half the loan", percent)
                << "monthly" << 5.0 << percent << "US" << 300000.0 << 150000.0 << QString();
        }
    }

private slots:
    void rateForPaymentIsExact_data() { loanTable(false); }
    // On the unrounded payment the bracketed search gives the rate back to full precision.
    void rateForPaymentIsExact()
    {
        QFETCH(QString, frequency);
        QFETCH(double, years);
        QFETCH(double, percent);
        QFETCH(QString, basis);
        QFETCH(double, loan);
        QFETCH(double, balloon);
        const double perYear = paymentsPerYear(frequency);
        const double rate = (basis == "CAN" ? usFromCanadian(percent) : percent) / 100;
        const double payment = referencePayment(loan, balloon, rate, perYear, years);

        const std::optional<double> found = rateForPayment(payment, loan, balloon, perYear, perYear * years);
        QVERIFY(found.has_value());
        QVERIFY2(std::abs(*found - rate) <= 1e-12,
                 qPrintable(QString::number(*found, 'g', 17) + " vs " + QString::number(rate, 'g', 17)));
    }

    void rateSolverShowsTheRate_data() { loanTable(true); }
    // Through the fields: the payment typed to the cent, the rate solved from an empty field or from a rate
    // one point above. The field shows the rate that gives the typed payment, rounded to its three
    // decimals, and a second press shows the same text.
    void rateSolverShowsTheRate()
    {
        QFETCH(QString, frequency);
        QFETCH(double, years);
        QFETCH(double, percent);
        QFETCH(QString, basis);
        QFETCH(double, loan);
        QFETCH(double, balloon);
        QFETCH(QString, start);
        const double perYear = paymentsPerYear(frequency);
        const double rate = (basis == "CAN" ? usFromCanadian(percent) : percent) / 100;
        const QString typedPayment
            = QString::number(referencePayment(loan, balloon, rate, perYear, years), 'f', 2);

        CalculatorArea area;
        ScriptedUserServices ui;
        area.type("cboAPR", basis);
        area.type("cboPmt", frequency);
        area.type("txtPrice", QString::number(loan, 'f', 2));
        area.type("txtLength", QString::number(years));
        area.type("txtBalloon", QString::number(balloon, 'f', 2));
        area.type("txtPmt", typedPayment);
        area.type("txtAPR", start.isEmpty() ? QString() : QString::number(percent + 1));

        QVERIFY(cmdAPRCalc_Click(area.fields, area.terms, ui));
        const double exact = referenceRate(typedPayment.toDouble(), loan, balloon, perYear, years) * 100;
        const double shownBasis = basis == "CAN" ? 200 * (std::pow(1 + exact / 1200, 6) - 1) : exact;
        QCOMPARE(area["txtAPR"], threeDecimals(shownBasis));

        const QString first = area["txtAPR"];
        QVERIFY(cmdAPRCalc_Click(area.fields, area.terms, ui));
        QCOMPARE(area["txtAPR"], first);
    }

    // A payment made at 6.5 % and solved back from an empty field: 200000 for 30 years monthly pays
    // 1264.14 (Excel PMT(0.065/12, 360, 200000) = 1264.136), which gives 6.50003 %, shown 6.5 on the first
    // press and on every press after it (a fixed-point iteration from 50 % stops at 6.503, then 6.501).
    void secondPressKeepsTheRate()
    {
        CalculatorArea area;
        ScriptedUserServices ui;
        for (const auto &[field, text] :
             {std::pair {"txtPrice", "200000"}, {"txtLength", "30"}, {"txtAPR", "6.5"}})
            area.type(field, text);
        QVERIFY(cmdPmtCalc_Click(area.fields, area.terms, ui));
        QCOMPARE(area["txtPmt"], "1264.14");
        area.type("txtAPR", QString());
        for (int press = 0; press < 3; ++press) {
            QVERIFY(cmdAPRCalc_Click(area.fields, area.terms, ui));
            QCOMPARE(area["txtAPR"], "6.5");
        }
    }
};

QTEST_GUILESS_MAIN(tst_RateSolver)
#include "tst_ratesolver.moc"
