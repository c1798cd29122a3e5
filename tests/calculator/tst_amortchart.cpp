// The amortization window's chart, opened through the main window's "&Amortize..." button: its series hold
// the amounts the grid shows, at their payment numbers; its time axis reads the schedule's dates; hovering
// names the payment under the pointer.
#include "AmortChart.h"
#include "AmortChartView.h"
#include "AmortTestSupport.h"
#include "LoanSolvers.h"
#include "NumberRules.h"

#include <QAbstractItemModel>
#include <QCategoryAxis>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTableView>

#include <cmath>

namespace {

// The grid's value columns once the window's lists choose Prin, Int, End Bal and Beg Bal.
const QString gridShowsAmounts = QStringLiteral("cboAmort_0=0;cboAmort_1=1;cboAmort_2=5;cboAmort_3=4");
enum GridColumn { PmtNo = 0, Date = 1, Prin = 2, Int = 3, EndBal = 4, BegBal = 5 };

struct ChartLook
{
    bool opened = false; // and the chart sampled for its plot's width
    int rows = -1;
    int columns = 0; // the pixel columns the chart sampled for
    QList<QPointF> balance, interest, payment;
    QStringList timeLabels;
    QString timeTitle;
    QList<QStringList> grid; // the grid's payment rows as shown
};

template<typename T> T *child(QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

void chooseLists(frmAmort *window, const QString &changes)
{
    for (const auto &[list, item] : pairsOf(changes))
        child<QComboBox>(window, list)->setCurrentIndex(item.toInt());
}

QStringList gridRow(const QAbstractItemModel *model, int row)
{
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

ChartLook look(frmAmort *window)
{
    ChartLook view;
    AmortChart *chart = child<AmortChartView>(window, "chartAmort")->amortChart();
    // The chart lays itself out once shown, then samples the rows for its plot's width.
    view.opened = QTest::qWaitFor(
        [chart] { return chart->plottedColumns() == int(std::ceil(chart->plotArea().width())); });
    view.columns = chart->plottedColumns();
    view.balance = chart->balanceSeries()->points();
    view.interest = chart->interestLine()->points();
    view.payment = chart->paymentLine()->points();
    const auto axes = chart->axes(Qt::Horizontal);
    auto *time = qobject_cast<QCategoryAxis *>(axes.value(0));
    if (time) {
        view.timeLabels = time->categoriesLabels();
        view.timeTitle = time->titleText();
    }
    const QAbstractItemModel *model = child<QTableView>(window, "gridAmort")->model();
    view.rows = model->rowCount();
    for (int row = 0; row < view.rows; ++row)
        view.grid << gridRow(model, row);
    return view;
}

} // namespace

class tst_AmortChart : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void seriesFollowTheGrid_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<bool>("solvePayment"); // the payment solver fills txtPmt first
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("lastBalance");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("dated"); // the time axis reads dates, else payment numbers

        // The 959.28 loan of the amortization examples: the payment rounded to cents leaves 0.84.
        QTest::newRow("regular loan") << ExampleLoan << false << 360 << 0.84 << 0.0 << true;
        QTest::newRow("zero rate") << "txtPrice=12000;txtLength=1;txtPmt=1000;dtDate0=03/15/2011" << false
                                   << 12 << 0.0 << 0.0 << true;
        // Within what rounding the payment to cents grows to over 360 payments at 0.5 %: 0.005 * s(360).
        QTest::newRow("balloon")
            << "txtPrice=160000;txtAPR=6;txtLength=30;txtBalloon=50000;dtDate0=03/15/2011" << true << 360
            << 50000.0 << 0.005 * (std::pow(1.005, 360) - 1) / 0.005 << true;
        // Payments of the interest alone (6 % of 160000 a year, monthly): the balance stays flat and is due
        // at the end as the balloon.
        QTest::newRow("interest-only")
            << "txtPrice=160000;txtAPR=6;txtLength=10;txtPmt=800;txtBalloon=160000;"
               "dtDate0=03/15/2011"
            << false << 120 << 160000.0 << 0.0 << true;
        QTest::newRow("weekly payments") << "txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=26;txtPmt=400;"
                                            "cboPmt=weekly;dtDate0=03/15/2011"
                                         << false << 26 << 0.0 << 0.0 << false;
        // 1,000,000 repaid by 10 a week without interest.
        QTest::newRow("100,000 weekly payments")
            << "txtPrice=1000000;cboLength=weeks;txtLength=100000;txtPmt=10;cboPmt=weekly;dtDate0=03/15/2011"
            << false << 100000 << 0.0 << 0.0 << false;
    }
    void seriesFollowTheGrid()
    {
        QFETCH(QString, loan);
        QFETCH(bool, solvePayment);
        QFETCH(int, rows);
        QFETCH(double, lastBalance);
        QFETCH(double, tolerance);
        QFETCH(bool, dated);

        AmortSetup setup;
        setup.typeLoan(loan);
        if (solvePayment) {
            cmdPmtCalc_Click(setup.area.fields, setup.area.terms, setup.ui);
            QVERIFY(ReadNumber(setup.area["txtPmt"]) > 0);
        }
        ChartLook view;
        setup.amortize([&](frmAmort *window) {
            chooseLists(window, gridShowsAmounts);
            view = look(window);
        });
        QVERIFY(view.opened);
        QCOMPARE(view.rows, rows);
        QCOMPARE(view.grid.size(), rows);

        // At most two points a pixel column, plus the balance before the first payment.
        QVERIFY(view.columns > 0);
        QVERIFY2(view.interest.size() <= 2 * view.columns, qPrintable(QString::number(view.interest.size())));
        QCOMPARE(view.payment.size(), view.interest.size());
        QCOMPARE(view.balance.size(), view.interest.size() + 1);
        if (rows <= 2 * view.columns)
            QCOMPARE(view.interest.size(), rows);

        QCOMPARE(view.balance.first().x(), 0.0);
        QCOMPARE(AmortValueText(view.balance.first().y()), view.grid.first().at(BegBal));
        double previous = 0;
        for (qsizetype i = 0; i < view.interest.size(); ++i) {
            const double x = view.interest[i].x();
            QVERIFY(x == std::floor(x) && x > previous && x <= rows);
            previous = x;
            const QStringList &cells = view.grid.at(int(x) - 1);
            QCOMPARE(cells.at(PmtNo), QString::number(x));
            QCOMPARE(view.balance[i + 1].x(), x);
            QCOMPARE(AmortValueText(view.balance[i + 1].y()) + " at " + cells.at(PmtNo),
                     cells.at(EndBal) + " at " + cells.at(PmtNo));
            QCOMPARE(AmortValueText(view.interest[i].y()) + " at " + cells.at(PmtNo),
                     cells.at(Int) + " at " + cells.at(PmtNo));
            QCOMPARE(view.payment[i].x(), x);
            const double shown = ReadNumber(cells.at(Prin)) + ReadNumber(cells.at(Int));
            QVERIFY2(std::abs(view.payment[i].y() - shown) <= 0.011, qPrintable(cells.join(' ')));
        }

        // The last balance is the grid's last end balance: the balloon, or what rounding left.
        QCOMPARE(view.balance.last().x(), double(rows));
        QCOMPARE(AmortValueText(view.balance.last().y()), view.grid.last().at(EndBal));
        QVERIFY2(std::abs(view.balance.last().y() - lastBalance) <= tolerance + 0.005,
                 qPrintable(view.grid.last().at(EndBal)));

        // The time axis: the grid's dates, or payment numbers when it shows none.
        QVERIFY(!view.timeLabels.isEmpty());
        QCOMPARE(view.timeLabels.first(), dated ? view.grid.first().at(Date) : QStringLiteral("1"));
        QCOMPARE(view.timeTitle, dated ? QStringLiteral("Payment date") : QStringLiteral("Payment #"));
        for (const QString &label : std::as_const(view.timeLabels)) {
            bool found = false;
            for (const QStringList &cells : std::as_const(view.grid))
                found = found || cells.at(dated ? Date : PmtNo) == label;
            QVERIFY2(found, qPrintable(label));
        }
    }

    // Payments of the interest alone keep the balance flat at the loan amount.
    void interestOnlyIsFlat()
    {
        AmortSetup setup;
        setup.typeLoan(
            "txtPrice=160000;txtAPR=6;txtLength=10;txtPmt=800;txtBalloon=160000;dtDate0=03/15/2011");
        ChartLook view;
        setup.amortize([&](frmAmort *window) { view = look(window); });
        QVERIFY(view.opened);
        QCOMPARE(view.balance.size(), 121);
        for (const QPointF &point : std::as_const(view.balance))
            QCOMPARE(AmortValueText(point.y()), QStringLiteral("160000.00"));
        for (qsizetype i = 0; i < view.interest.size(); ++i)
            QVERIFY(std::abs(view.payment[i].y() - view.interest[i].y()) < 0.005);
    }

    // A loan without payments rows (interest only by a length of 0) opens with an empty chart.
    void noRowsNoPoints()
    {
        AmortSetup setup;
        setup.typeLoan("txtPrice=160000;txtAPR=6;chkIntOnly=1;txtLength=0;txtPmt=800;txtBalloon=160000;"
                       "dtDate0=03/15/2011");
        ChartLook view;
        setup.amortize([&](frmAmort *window) { view = look(window); });
        QVERIFY(view.opened);
        QCOMPARE(view.rows, 0);
        QVERIFY(view.balance.isEmpty() && view.interest.isEmpty() && view.payment.isEmpty());
        QVERIFY(view.timeLabels.isEmpty());
    }

    // A list changed in the open window builds the schedule again, and the chart follows it.
    void dateListChangesTheTimeAxis()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        ChartLook before, after;
        setup.amortize([&](frmAmort *window) {
            before = look(window);
            chooseLists(window, "cboAmortN=2");
            after = look(window);
        });
        QVERIFY(before.opened && after.opened);
        QCOMPARE(before.timeLabels.first(), "3.2011");
        QCOMPARE(after.timeLabels.first(), "15.3.2011");
        QCOMPARE(after.columns, before.columns);
        QCOMPARE(after.balance, before.balance);
    }

    // The pointer over the plot names the payment under it with the grid's texts; off the plot, nothing.
    void hoverNamesThePayment_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<int>("payment");
        QTest::newRow("monthly, dated") << ExampleLoan << 120;
        QTest::newRow("weekly, numbered") << "txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=26;txtPmt="
                                             "400;cboPmt=weekly;dtDate0=03/15/2011"
                                          << 13;
    }
    void hoverNamesThePayment()
    {
        QFETCH(QString, loan);
        QFETCH(int, payment);
        AmortSetup setup;
        setup.typeLoan(loan);
        QString over, off, expected;
        setup.amortize([&](frmAmort *window) {
            chooseLists(window, gridShowsAmounts);
            // A plot wider than the schedule has payments, so the pixel under the pointer is one payment's.
            window->resize(2000, 900);
            QApplication::processEvents();
            auto *view = child<AmortChartView>(window, "chartAmort");
            AmortChart *chart = view->amortChart();
            const QPointF inChart = chart->mapToPosition(QPointF(payment, 0), chart->balanceSeries());
            const QPoint at = view->mapFromScene(chart->mapToScene(inChart + QPointF(0, -5)));
            auto move = [view](QPoint pos) {
                QMouseEvent event(QEvent::MouseMove, QPointF(pos),
                                  QPointF(view->viewport()->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &event);
            };
            move(at);
            over = child<QLabel>(window, "lblChartPoint")->text();
            move(QPoint(1, 1));
            off = child<QLabel>(window, "lblChartPoint")->text();
            const QStringList cells = gridRow(child<QTableView>(window, "gridAmort")->model(), payment - 1);
            expected = QStringLiteral("Pmt # ") + cells.at(PmtNo)
                + (cells.at(Date).isEmpty() ? QString() : QStringLiteral("   ") + cells.at(Date))
                + QStringLiteral("   Balance: ") + cells.at(EndBal) + QStringLiteral("   Principal: ")
                + cells.at(Prin) + QStringLiteral("   Interest: ") + cells.at(Int);
        });
        QCOMPARE(over, expected);
        QCOMPARE(off, QString());
    }
};

QTEST_MAIN(tst_AmortChart)
#include "tst_amortchart.moc"
