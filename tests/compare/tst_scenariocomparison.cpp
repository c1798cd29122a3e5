// The comparison of saved scenarios: each scenario's figures worked out from its record as the amortization
// window works them out, the differences from the reference, the best marks, the text for a spreadsheet,
// the balance lines of the chart and the printed report.
#include "CompareReport.h"
#include "RecordLoanFields.h"
#include "ReportDocument.h"
#include "ScenarioComparison.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QTest>

#include <cmath>

namespace {

using Record = QMap<QString, QString>;

Scenario scenarioOf(const Record &record)
{
    return computeScenario(
        record.value(QStringLiteral("Key")),
        [&record](const QString &column) { return record.value(column); }, nullptr);
}

// A 30-year monthly loan at a US rate with its payment given.
Record loan(const QString &name, const QString &price, const QString &down, const QString &rate,
            const QString &payment)
{
    return {{"Key", name.toUpper()}, {"Name", name},           {"Price", price},    {"Down", down},
            {"APR", rate},           {"USCAN", "US"},          {"Length", "30"},    {"LengthType", "(years)"},
            {"Pmt", payment},        {"PmtType", "(monthly)"}, {"DownType", "($)"}, {"Date", "01/15/2026"}};
}

// The level payment of an annuity, written apart from the program: P r / (1 - (1 + r)^-n).
double annuityPayment(double principal, double yearlyRate, int perYear, int count)
{
    const double r = yearlyRate / perYear;
    return principal * r / (1 - std::pow(1 + r, -count));
}

const ComparisonRow &rowOf(const Comparison &comparison, const QString &label)
{
    for (const ComparisonRow &row : comparison.rows) {
        if (row.label == label)
            return row;
    }
    qFatal("no row %s", qPrintable(label));
}

} // namespace

class TestScenarioComparison : public QObject
{
    Q_OBJECT

private slots:
    // The figures of a plain loan against the annuity formula worked out here: payment, number of payments,
    // total interest, and the payoff date: the schedule's first payment falls in the start month, so the
    // 360th is in December 29 years and 11 months on.
    void figuresOfALoanMatchTheAnnuity()
    {
        const double pmt = std::round(annuityPayment(200000, 0.06, 12, 360) * 100) / 100; // 1199.10
        const Scenario s = scenarioOf(loan("A", "250000", "50000", "6", QString::number(pmt, 'f', 2)));
        QVERIFY2(s.computed(), qPrintable(s.problem));
        QCOMPARE(s.summary.overview.Prin, QStringLiteral("200000.00"));
        QCOMPARE(s.summary.overview.PmtPI, QString::number(pmt, 'f', 2));
        QCOMPARE(s.summary.overview.TotInt, QString::number(360 * pmt - 200000, 'f', 2));
        QCOMPARE(s.schedule.rowCount(), 360);
        const Comparison c = compareScenarios({s});
        QCOMPARE(rowOf(c, "Payoff Date").cells.at(0), QStringLiteral("12/15/2055"));
        QCOMPARE(rowOf(c, "Rate").cells.at(0), QStringLiteral("6 % US"));
        QCOMPARE(rowOf(c, "Length").cells.at(0), QStringLiteral("30.00 years"));
        QCOMPARE(rowOf(c, "Balloon").cells.at(0), QStringLiteral("0.00"));
        // The payment rounded to the cent leaves about a dollar after the 360th payment.
        QVERIFY(std::abs(s.schedule.values(359).endBal) < 2);
    }

    // A record that lacks a term says why instead of giving figures; a list entry the editor does not
    // have leaves the list on its first entry, as the editor shows such a record.
    void aRecordWithoutATermSaysWhy()
    {
        Record record = loan("B", "", "", "6", "1000");
        const Scenario s = scenarioOf(record);
        QVERIFY(!s.computed());
        QVERIFY2(s.problem.contains(QStringLiteral("Price must be greater than 0.")), qPrintable(s.problem));

        record = loan("C", "100000", "", "6", "700");
        record["PmtType"] = QStringLiteral("(daily)");
        RecordLoanFields fields([&record](const QString &column) { return record.value(column); });
        QCOMPARE(fields.text("cboPmt"), QStringLiteral("2/month"));
        QCOMPARE(fields.text("txtPrin"), QStringLiteral("100000.00"));
        QCOMPARE(fields.text("dtDate0"), QStringLiteral("01/15/2026"));
        record["Date"] = QStringLiteral("13/45/2026");
        RecordLoanFields unreadable([&record](const QString &column) { return record.value(column); });
        QCOMPARE(unreadable.text("dtDate0"), QString());
    }

    // Differences from the reference in cents, the lowest value of a row marked (all of them when tied, none
    // when all are equal), a scenario without figures left out of both.
    void differencesAndBestMarks()
    {
        const Scenario a = scenarioOf(loan("A", "250000", "50000", "6", "1199.10"));
        const Scenario b = scenarioOf(loan("B", "250000", "60000", "6", "1139.15"));
        const Scenario broken = scenarioOf(loan("X", "", "", "6", "1000"));
        const Scenario c = scenarioOf(loan("C", "250000", "50000", "5.5", "1135.58"));
        const Comparison cmp = compareScenarios({a, b, broken, c});
        QCOMPARE(cmp.names, (QStringList {"A", "B", "X", "C"}));
        QVERIFY(cmp.problems.at(2).contains("Price"));

        const ComparisonRow &down = rowOf(cmp, "Amount Down");
        QCOMPARE(down.differences, (QStringList {"", "+10000.00", "", "0.00"}));
        QCOMPARE(down.best, (std::vector<bool> {true, false, false, true}));
        const ComparisonRow &price = rowOf(cmp, "Sales Price");
        QCOMPARE(price.best, (std::vector<bool> {false, false, false, false}));
        const ComparisonRow &pi = rowOf(cmp, "P & I");
        QCOMPARE(pi.differences.at(1), QStringLiteral("-59.95"));
        QCOMPARE(pi.best, (std::vector<bool> {false, false, false, true}));
        QCOMPARE(comparisonCellText(pi, 3), QStringLiteral("1135.58 (-63.52) *"));
        const ComparisonRow &rate = rowOf(cmp, "Rate");
        QCOMPARE(rate.best, (std::vector<bool> {false, false, false, true}));
        QVERIFY(rate.differences.join(QString()).isEmpty());
        QCOMPARE(rowOf(cmp, "Payment Frequency").best, (std::vector<bool>(4, false)));

        // Without figures for the reference, nothing has a difference.
        const Comparison noReference = compareScenarios({broken, a, b});
        QVERIFY(rowOf(noReference, "P & I").differences.join(QString()).isEmpty());
        QCOMPARE(rowOf(noReference, "P & I").best, (std::vector<bool> {false, false, true}));
    }

    // A Canadian rate is compared on the monthly-compounding rate it stands for.
    void aCanadianRateIsComparedByWhatItCosts()
    {
        Record canadian = loan("CAN", "250000", "50000", "6", "1199.10");
        canadian["USCAN"] = QStringLiteral("CAN");
        const Scenario can = scenarioOf(canadian);
        const Scenario us = scenarioOf(loan("US", "250000", "50000", "5.96", "1199.10"));
        QVERIFY2(can.computed() && us.computed(), qPrintable(can.problem + us.problem));
        // 6 % compounded twice a year is about 5.926 % compounded monthly: less than 5.96 % US.
        QVERIFY(can.terms.APR < us.terms.APR);
        const Comparison comparison = compareScenarios({us, can});
        const ComparisonRow &rate = rowOf(comparison, "Rate");
        QCOMPARE(rate.cells.at(1), QStringLiteral("6 % CAN"));
        QCOMPARE(rate.best, (std::vector<bool> {false, true}));
    }

    // Tab-separated for a spreadsheet: a difference column after every scenario but the reference, tabs and
    // line breaks in a name turned into blanks, CR LF line ends, the reason of a scenario without figures.
    void textForASpreadsheet()
    {
        Record odd = loan("A", "250000", "50000", "6", "1199.10");
        odd["Name"] = QStringLiteral("Tab\there\r\nnow");
        const Comparison cmp = compareScenarios({scenarioOf(odd), scenarioOf(loan("X", "", "", "6", "1")),
                                                 scenarioOf(loan("B", "250000", "60000", "6", "1139.15"))});
        const QStringList lines = comparisonText(cmp).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(0), QStringLiteral("Figure\tTab here now\tX\tDifference\tB\tDifference"));
        QVERIFY(
            lines.at(1).startsWith(QStringLiteral("Sales Price\t250000.00\tPrice must be greater than 0.")));
        QVERIFY(lines.contains(QStringLiteral("Amount Down\t50000.00 *\t\t\t60000.00\t+10000.00")));
        QCOMPARE(lines.at(lines.size() - 2), BestLegend);
        QCOMPARE(lines.last(), QString());
        QCOMPARE(lines.size(), int(cmp.rows.size()) + 3);
    }

    // The chart's line starts one period before the first payment at the loan amount and ends at 0 on the
    // payoff date, with at most two points a pixel column.
    void balanceLine()
    {
        const Scenario s = scenarioOf(loan("A", "250000", "50000", "6", "1199.10"));
        const QList<QPointF> all = scenarioBalancePoints(s, 1000);
        QCOMPARE(all.size(), 361);
        QCOMPARE(all.first().y(), 200000.0);
        // The first payment is on 01/15/2026: the line starts a month earlier.
        QVERIFY(std::abs(all.first().x() - (2026 + 14 / 336.0 - 1 / 12.0)) < 1e-9);
        QCOMPARE(all.last().y(), s.schedule.values(359).endBal);
        QVERIFY(std::abs(all.last().x() - (2055 + 11 / 12.0 + 14 / 336.0)) < 1e-9);
        const QList<QPointF> few = scenarioBalancePoints(s, 50);
        QVERIFY(few.size() <= 101);
        QCOMPARE(few.last(), all.last());
        QVERIFY(scenarioBalancePoints(scenarioOf(loan("X", "", "", "6", "1")), 100).isEmpty());
    }

    // The report: the title, a bold row of names with the reference named, each figure's row as the window
    // shows it, the reason of a scenario without figures, the legend and the chart.
    void printedReport()
    {
        const Comparison cmp = compareScenarios({scenarioOf(loan("A|1", "250000", "50000", "6", "1199.10")),
                                                 scenarioOf(loan("B", "250000", "60000", "6", "1139.15")),
                                                 scenarioOf(loan("X", "", "", "6", "1"))});
        reports::ReportDocument document;
        int asked = 0;
        buildComparisonReport(document, cmp, [&asked](int w, int h) {
            ++asked;
            QImage image(w / 15, h / 15, QImage::Format_RGB32);
            image.fill(Qt::white);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        });
        QCOMPARE(asked, 1);
        QString all;
        bool namesBold = false;
        int pictures = 0;
        for (int page = 1; page <= document.pageCount(); ++page) {
            for (const auto &item : document.pageTextItems(page)) {
                all += item.text + QLatin1Char('\n');
                if (item.text.contains(QStringLiteral("A|1")))
                    namesBold = item.bold;
            }
            pictures += int(document.pagePictures(page).size());
        }
        QVERIFY(all.contains(QStringLiteral("Quandrivol Scenario Comparison")));
        QVERIFY(namesBold);
        QVERIFY(all.contains(QStringLiteral("(reference)")));
        QVERIFY(all.contains(QStringLiteral("Closing Estimate Total")));
        QVERIFY(all.contains(QStringLiteral("+10000.00")));
        QVERIFY(all.contains(QStringLiteral("Price must be")));
        QVERIFY(all.contains(BestLegend.left(20)));
        QCOMPARE(pictures, 1);
    }
};

QTEST_MAIN(TestScenarioComparison)
#include "tst_scenariocomparison.moc"
