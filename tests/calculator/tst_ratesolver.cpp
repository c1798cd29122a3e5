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
    // Through the fields: the payment typed to the cent, the rate solved from an empty field (50 %) or from a
    // rate one point above, and shown to three decimals. The iteration's own result stays when it is within
    // 0.0001 of the rate the loan was built with; otherwise that rate is shown.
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
        const double payment = referencePayment(loan, balloon, rate, perYear, years);

        CalculatorArea area;
        ScriptedUserServices ui;
        area.type("cboAPR", basis);
        area.type("cboPmt", frequency);
        area.type("txtPrice", QString::number(loan, 'f', 2));
        area.type("txtLength", QString::number(years));
        area.type("txtBalloon", QString::number(balloon, 'f', 2));
        area.type("txtPmt", QString::number(payment, 'f', 2));
        area.type("txtAPR", start.isEmpty() ? QString() : QString::number(percent + 1));

        QVERIFY(cmdAPRCalc_Click(area.fields, area.terms, ui));

        const double startRate = start.isEmpty() ? 0.5 : ReadNumber(QString::number(percent + 1)) / 100;
        const RateIteration iteration
            = iterateRate(startRate, ReadNumber(area["txtPmt"]), loan, balloon, perYear, perYear * years);
        const bool iterationFarOff = !(std::abs(iteration.APR - rate) <= 0.0001);
        const double iterated = basis == "CAN" ? Us2Can(iteration.APR * 100) : iteration.APR * 100;
        QCOMPARE(area["txtAPR"], FormatRate(iterationFarOff ? percent : iterated));
        QVERIFY(std::abs(ReadNumber(area["txtAPR"]) - percent) <= 0.0105);
    }
};

QTEST_GUILESS_MAIN(tst_RateSolver)
#include "tst_ratesolver.moc"
