// The chart's data taken from a schedule: the rows a plot samples, the series' values, the time axis labels
// and the text of a hovered payment. The schedules are built by hand, so every expected value follows from
// the fixture's own rule.
#include "AmortChart.h"

#include <QTest>

#include <cmath>
#include <set>

namespace {

// n rows, payment k (from 1) paying principal k and interest 1000 - k, the balance falling from 500000 by
// the principal; monthly dates from 1.2020 in the format of dateItem (-1: no dates).
AmortTable handMadeTable(int n, int dateItem)
{
    AmortTable table;
    AmortChoices choices;
    choices.dateItem = dateItem;
    table.clearRows(dateItem);
    AmortRow row;
    double balance = 500000;
    for (int k = 1; k <= n; ++k) {
        row.PayMonth = qint16((k - 1) % 12 + 1);
        row.PayYear = qint16(2020 + (k - 1) / 12);
        row.PayDay = 15;
        row.BegBal = balance;
        row.RowPrin = k;
        row.Int = 1000 - k;
        balance -= k;
        row.EndBal = balance;
        table.appendRow(row, choices);
    }
    table.setHeadings(choices);
    return table;
}

} // namespace

class tst_AmortChartData : public QObject
{
    Q_OBJECT

private slots:
    void sampledRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("no rows") << 0 << 600;
        QTest::newRow("fewer rows than columns: all") << 360 << 600;
        QTest::newRow("twice the columns: all") << 1200 << 600;
        QTest::newRow("one row more than twice the columns") << 9 << 4;
        QTest::newRow("100,000 rows on 600 columns") << 100000 << 600;
        QTest::newRow("100,000 rows on 1 column") << 100000 << 1;
        QTest::newRow("uneven: 1001 rows on 7 columns") << 1001 << 7;
        QTest::newRow("no width counts as one column") << 10 << 0;
    }
    // Each pixel column's first and last row, in order, as a plain walk over every row finds them.
    void sampledRows()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        const int width = std::max(columns, 1);
        std::set<int> expected;
        qint64 current = -1;
        int last = -1;
        for (int row = 0; row < rows; ++row) {
            const qint64 column = qint64(row) * width / rows;
            if (column != current) {
                if (last >= 0)
                    expected.insert(last);
                expected.insert(row);
                current = column;
            }
            last = row;
        }
        if (last >= 0)
            expected.insert(last);

        const std::vector<int> sampled = AmortChartRows(rows, columns);
        QCOMPARE(std::vector<int>(expected.begin(), expected.end()), sampled);
        QVERIFY(sampled.size() <= size_t(2 * width));
        if (rows > 0) {
            QCOMPARE(sampled.front(), 0);
            QCOMPARE(sampled.back(), rows - 1);
        }
    }

    // The series hold the rows' own amounts at their payment numbers; the balance starts at the loan amount.
    void seriesValues()
    {
        const AmortTable table = handMadeTable(50, 0);
        const AmortChartSeries series = AmortChartData(table, 10);
        QCOMPARE(series.interest.size(), qsizetype(AmortChartRows(50, 10).size()));
        QCOMPARE(series.payment.size(), series.interest.size());
        QCOMPARE(series.balance.size(), series.interest.size() + 1);
        QCOMPARE(series.balance.first(), QPointF(0, 500000));
        QCOMPARE(series.balance.last().x(), 50.0);
        for (qsizetype i = 0; i < series.interest.size(); ++i) {
            const double x = series.interest[i].x();
            QCOMPARE(series.balance[i + 1].x(), x);
            QCOMPARE(series.balance[i + 1].y(), 500000 - x * (x + 1) / 2);
            QCOMPARE(series.interest[i].y(), 1000 - x);
            QCOMPARE(series.payment[i], QPointF(x, 1000));
        }
        QCOMPARE(series.maxBalance, 500000.0);
        QCOMPARE(series.maxPayment, 1000.0);

        const AmortChartSeries none = AmortChartData(AmortTable(), 10);
        QVERIFY(none.balance.isEmpty() && none.interest.isEmpty() && none.payment.isEmpty());
    }

    void timeLabels_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dateItem");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("labels"); // "payment=label"
        QTest::newRow("360 months, 7 labels: every 100th payment")
            << 360 << 0 << 7 << QStringList {"1=1.2020", "100=4.2028", "200=8.2036", "300=12.2044"};
        QTest::newRow("no dates: payment numbers")
            << 360 << -1 << 7 << QStringList {"1=1", "100=100", "200=200", "300=300"};
        QTest::newRow("D.M.YY") << 10 << 2 << 5
                                << QStringList {"1=15.1.2020", "5=15.5.2020", "10=15.10.2020"};
        QTest::newRow("every payment when they fit")
            << 3 << 0 << 5 << QStringList {"1=1.2020", "2=2.2020", "3=3.2020"};
        QTest::newRow("one row") << 1 << 0 << 5 << QStringList {"1=1.2020"};
        QTest::newRow("no rows") << 0 << 0 << 5 << QStringList {};
    }
    void timeLabels()
    {
        QFETCH(int, rows);
        QFETCH(int, dateItem);
        QFETCH(int, count);
        QFETCH(QStringList, labels);
        QStringList got;
        for (const AmortChartTick &tick : AmortChartTicks(handMadeTable(rows, dateItem), count))
            got << QString::number(tick.x) + QLatin1Char('=') + tick.label;
        QCOMPARE(got, labels);
        QVERIFY(got.size() <= count);
    }

    // The payment under the pointer: the nearest payment number, held to the schedule.
    void hoveredPayment()
    {
        const AmortTable dated = handMadeTable(50, 0);
        QCOMPARE(AmortChartRowAt(dated, 12.4), 11);
        QCOMPARE(AmortChartRowAt(dated, 12.6), 12);
        QCOMPARE(AmortChartRowAt(dated, -3), 0);
        QCOMPARE(AmortChartRowAt(dated, 1e12), 49);
        QCOMPARE(AmortChartRowAt(dated, std::nan("")), 0);
        QCOMPARE(AmortChartRowAt(AmortTable(), 3), -1);

        QCOMPARE(AmortChartPointText(dated, 11),
                 "Pmt # 12   12.2020   Balance: 499922.00   Principal: 12.00   Interest: 988.00");
        QCOMPARE(AmortChartPointText(handMadeTable(50, -1), 0),
                 "Pmt # 1   Balance: 499999.00   Principal: 1.00   Interest: 999.00");
        QCOMPARE(AmortChartPointText(dated, 50), QString());
    }

    // With extra payments the plan's balance is a second series on the balance axis, sampled the same way:
    // led by the loan at payment 0, running to the plan's own last payment, and within the axis' range.
    void plannedBalance()
    {
        const AmortTable plan = handMadeTable(900, 0); // the balance falls to 94550
        AmortTable shorter;
        AmortChoices choices;
        shorter.clearRows(-1); // no dates
        AmortRow row;
        row.BegBal = 500000;
        row.RowPrin = 600000; // more than is owed: paid off at once
        row.Int = 10;
        row.EndBal = -1000; // below the plan's lowest balance, so the axis must take it
        row.Extra = 499990;
        shorter.appendRow(row, choices);
        const AmortChartSeries series = AmortChartData(shorter, 100, &plan);
        QCOMPARE(series.balance.size(), 2);
        QCOMPARE(series.planBalance.first(), QPointF(0, 500000));
        QCOMPARE(series.planBalance.last(), QPointF(900, 94550));
        QCOMPARE(series.planBalance.size(), 1 + int(AmortChartRows(900, 100).size()));
        QCOMPARE(series.maxBalance, 500000.0);
        QCOMPARE(series.minBalance, -1000.0);
        QVERIFY(AmortChartData(shorter, 100).planBalance.isEmpty());
        QCOMPARE(AmortChartPointText(shorter, 0),
                 "Pmt # 1   Balance: -1000.00   Principal: 600000.00   Interest: 10.00   Extra: 499990.00");
    }
};

QTEST_GUILESS_MAIN(tst_AmortChartData)
#include "tst_amortchartdata.moc"
