// The amortization window and its schedule, opened through the main window's "&Amortize..." button with the
// loan typed into the main window's fields. Reference figures are the amortization examples of the loan
// calculator's manual (the 959.28 loan, the closing estimate) unless a case says otherwise.
#include "AmortChartView.h"
#include "AmortTestSupport.h"
#include "LoanSolvers.h"
#include "NumberRules.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

using namespace platform;

namespace {

const QStringList valueLabels
    = {"lblPrice", "lblPrin",   "lblAPR",    "lblLength",   "lblTotPmt",    "lblTotInt",   "lblPmtTot",
       "lblPmtPI", "lblPmtTax", "lblPmtIns", "lblCloseTot", "lblCloseDown", "lblCloseEsc", "lblCloseFees"};
const QStringList listNames = {"cboAmortN", "cboAmort_0", "cboAmort_1", "cboAmort_2", "cboAmort_3"};

template<typename T> T *child(QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// What the open window showed.
struct AmortView
{
    bool opened = false;
    QMap<QString, QString> labels; // the value labels
    QString lists; // the five lists' texts, "|" between them; "hidden:" before a hidden list
    int rows = -1; // payment rows
    QHash<int, QStringList> grid; // grid row (0: the heading row) -> its six texts, for the rows kept
    QList<int> widths;
    int dpi = 0;
    bool rightAligned = false; // every kept cell and heading

    QString cell(int row, int column) const
    {
        return grid.contains(row) ? grid.value(row).value(column) : QStringLiteral("<row not kept>");
    }
};

AmortView look(frmAmort *window)
{
    AmortView view;
    view.opened = true;
    for (const QString &name : valueLabels)
        view.labels[name] = child<QLabel>(window, name)->text();
    QStringList lists;
    for (const QString &name : listNames) {
        auto *list = child<QComboBox>(window, name);
        lists << (list->isHidden() ? QStringLiteral("hidden:") : QString()) + list->currentText();
    }
    view.lists = lists.join(QLatin1Char('|'));

    auto *grid = child<QTableView>(window, "gridAmort");
    const QAbstractItemModel *model = grid->model();
    view.rows = model->rowCount();
    view.rightAligned = true;
    auto keep = [&](int row) {
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QVariant text
                = row == 0 ? model->headerData(column, Qt::Horizontal) : model->index(row - 1, column).data();
            const QVariant align = row == 0 ? model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                                            : model->index(row - 1, column).data(Qt::TextAlignmentRole);
            texts << text.toString();
            view.rightAligned = view.rightAligned && (align.toInt() & Qt::AlignRight);
        }
        view.grid[row] = texts;
    };
    for (int row = 0; row <= std::min(view.rows, 400); ++row)
        keep(row);
    for (int row = std::max(1, view.rows - 1); row <= view.rows; ++row)
        keep(row);
    for (int column = 0; column < model->columnCount(); ++column)
        view.widths << grid->columnWidth(column);
    view.dpi = grid->logicalDpiX();
    return view;
}

// Opens the window for the loan, with the preferences (when given) and then list changes ("cboAmortN=2":
// the list chooses its item 2) made in the open window.
AmortView amortize(AmortSetup &setup, const QString &changes = QString())
{
    AmortView view;
    setup.amortize([&](frmAmort *window) {
        for (const auto &[list, item] : pairsOf(changes))
            child<QComboBox>(window, list)->setCurrentIndex(item.toInt());
        view = look(window);
    });
    return view;
}

} // namespace

class tst_AmortWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void programTexts()
    {
        AmortSetup setup;
        frmAmort window(setup.area.fields, setup.area.terms, setup.row, setup.program);
        QCOMPARE(window.windowTitle(), "Amortization");
        QVERIFY(window.isModal());
        QCOMPARE(child<QGroupBox>(&window, "frmOverview")->title(), "Overview:");
        QCOMPARE(child<QGroupBox>(&window, "Frame2")->title(), "Amortization Table");
        const QStringList captions = {"Sales Price:",
                                      "Loan Amount:",
                                      "APR:",
                                      "Length:",
                                      "Total Payments:",
                                      "Total Interest:",
                                      "Payment Details:",
                                      "Total Payment:",
                                      "P & I:",
                                      "Tax:",
                                      "Insurance:",
                                      "Closing Estimate:",
                                      "Total:",
                                      "Down Pmt:",
                                      "Escrow:",
                                      "Fees:"};
        for (int n = 0; n < captions.size(); ++n)
            QCOMPARE(child<QLabel>(&window, QStringLiteral("Label%1").arg(n + 1))->text(), captions.at(n));
        // The value labels show "0" until the window is filled.
        for (const QString &name : valueLabels)
            QCOMPARE(child<QLabel>(&window, name)->text(), "0");
        QCOMPARE(child<QComboBox>(&window, "cboAmortN")->count(), 3);
        // Nothing is chosen until the window is opened.
        for (const QString &name : listNames)
            QCOMPARE(child<QComboBox>(&window, name)->currentIndex(), -1);
        for (int n = 0; n < 3; ++n)
            QCOMPARE(child<QComboBox>(&window, "cboAmortN")->itemText(n),
                     (QStringList {"M.YY", "M.D.YY", "D.M.YY"}.at(n)));
        const QStringList items = {"Prin", "Int", "Tot Prin", "Tot Int", "Beg Bal", "End Bal", "Extra"};
        for (int list = 0; list < 4; ++list) {
            auto *column = child<QComboBox>(&window, QStringLiteral("cboAmort_%1").arg(list));
            QCOMPARE(column->count(), items.size());
            for (int n = 0; n < items.size(); ++n)
                QCOMPARE(column->itemText(n), items.at(n));
        }
        QCOMPARE(child<QPushButton>(&window, "cmdExport")->text(), "&Export");
        QCOMPARE(child<QPushButton>(&window, "cmdPrint")->text(), "&Print");
        QCOMPARE(child<QPushButton>(&window, "cmdOK")->text(), "&OK");
        // Without the report window there is nothing to print with.
        QVERIFY(!child<QPushButton>(&window, "cmdPrint")->isEnabled());
    }

    // The grid: headings with their trailing blanks, right-aligned cells, widths of 600, 1050 and 1200 twips
    // at least.
    void gridLayout()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        const AmortView view = amortize(setup);
        QVERIFY(view.opened);
        QCOMPARE(view.grid.value(0),
                 (QStringList {"Pmt #", "M.YY ", "Prin ", "Int  ", "Tot Prin ", "Tot Int "}));
        QVERIFY(view.rightAligned);
        // Those widths at least; wider where a text needs it (columnsFitTheirText).
        const QList<int> twips = {600, 1050, 1200, 1200, 1200, 1200};
        for (int column = 0; column < 6; ++column)
            QVERIFY(view.widths.at(column) >= int(std::lround(twips.at(column) * view.dpi / 1440.0)));
    }

    // Extra payments through the window: an amount with every payment, a one-time extra, the refusals, the
    // summary beside the overview, the Extra column, the chart's planned balance, and the extras kept with
    // the scenario for the next opening. Figures: the period-by-period computation of tst_amortextras.
    void extraPayments()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        setup.setPrefs(QString());
        setup.saveScenario(QStringLiteral("House"));
        setup.ui.expectMessage("Payment 400 is past the schedule, which ends with payment 360.",
                               "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        setup.ui.expectMessage("An extra payment cannot be negative.", "Quandrivol Zuza", MsgButtons::OK,
                               MsgIcon::None);
        bool checked = false;
        setup.amortize([&](frmAmort *window) {
            auto *summary = child<QGroupBox>(window, "frmExtraSummary");
            auto *chart = window->findChild<AmortChartView *>()->amortChart();
            QVERIFY(summary->isHidden());
            QVERIFY(!chart->planSeries()->isVisible());
            QVERIFY(window->reportSource().extras.isEmpty());

            // Enter takes the amount; the window stays open.
            auto *amount = child<QLineEdit>(window, "txtExtraAmount");
            QVERIFY(amount->isEnabled());
            amount->setFocus();
            QTest::keyClicks(amount, "100");
            QTest::keyClick(amount, Qt::Key_Return);
            QVERIFY(window->isVisible());
            QCOMPARE(amount->text(), "100.00");
            QCOMPARE(look(window).rows, 283);
            QVERIFY(!summary->isHidden());
            QCOMPARE(child<QLabel>(window, "lblExtraPlanPayoff")->text(), "2.2041 (360 payments)");
            QCOMPARE(child<QLabel>(window, "lblExtraPayoff")->text(), "9.2034 (283 payments)");
            QCOMPARE(child<QLabel>(window, "lblExtraTimeSaved")->text(), "77 payments (6 years 5 months)");
            QCOMPARE(child<QLabel>(window, "lblExtraTotInt")->text(), "138919.02");
            QCOMPARE(child<QLabel>(window, "lblExtraIntSaved")->text(), "46422.62");
            QCOMPARE(child<QLabel>(window, "lblExtraTotal")->text(), "28200.00");
            QCOMPARE(child<QLabel>(window, "lblExtraPmt")->text(), "959.28");
            // The overview stays the plan's.
            QCOMPARE(child<QLabel>(window, "lblTotInt")->text(), "185340.80");
            QVERIFY(chart->planSeries()->isVisible());
            QCOMPARE(chart->planSeries()->at(0).y(), 160000.0);

            // A one-time extra: refused past the schedule and when negative, then taken.
            auto *at = child<QLineEdit>(window, "txtExtraAt");
            auto *once = child<QLineEdit>(window, "txtExtraOnce");
            at->setText("400");
            once->setText("5000");
            QTest::mouseClick(child<QPushButton>(window, "cmdExtraAdd"), Qt::LeftButton);
            at->setText("12");
            once->setText("-5000");
            QTest::mouseClick(child<QPushButton>(window, "cmdExtraAdd"), Qt::LeftButton);
            auto *list = child<QListWidget>(window, "lstExtras");
            QCOMPARE(list->count(), 0);
            once->setText("5000");
            once->setFocus();
            QTest::keyClick(once, Qt::Key_Return);
            QVERIFY(window->isVisible());
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->item(0)->text(), "Pmt 12: 5000.00");
            QCOMPARE(at->text(), QString());
            // The help's worked example: 100 more every month and 5000 with payment 12.
            QCOMPARE(child<QLabel>(window, "lblExtraPayoff")->text(), "3.2033 (265 payments)");
            QCOMPARE(child<QLabel>(window, "lblExtraTimeSaved")->text(), "95 payments (7 years 11 months)");
            QCOMPARE(child<QLabel>(window, "lblExtraTotInt")->text(), "125456.64");
            QCOMPARE(child<QLabel>(window, "lblExtraIntSaved")->text(), "59885.00");
            QCOMPARE(child<QLabel>(window, "lblExtraTotal")->text(), "31400.00");

            // The Extra column: the amount with every payment, and the one-time extra beside it.
            child<QComboBox>(window, "cboAmort_3")->setCurrentIndex(6);
            AmortView view = look(window);
            QCOMPARE(view.cell(0, 5), "Extra ");
            QCOMPARE(view.cell(1, 5), "100.00");
            QCOMPARE(view.cell(12, 5), "5100.00");
            // The last row pays what is left: no negative balance anywhere.
            QCOMPARE(view.cell(view.rows, 5), "0.00");

            // The report and the export get the same summary.
            const AmortReportSource source = window->reportSource();
            QVERIFY(source.extras.contains(
                std::pair<QString, QString>("Extra Each Payment", "100.00 from payment 1")));
            QVERIFY(source.extras.contains(std::pair<QString, QString>("Pmt 12", "5000.00")));
            QVERIFY(source.extras.contains(
                std::pair<QString, QString>("Payoff", child<QLabel>(window, "lblExtraPayoff")->text())));

            // Keep the length: the payment after the extras is lower and the schedule runs its 360 rows.
            child<QRadioButton>(window, "optExtraRecast")->setChecked(true);
            QCOMPARE(look(window).rows, 360);
            QCOMPARE(child<QLabel>(window, "lblExtraTimeSaved")->text(), "0 payments");
            QVERIFY(ReadNumber(child<QLabel>(window, "lblExtraPmt")->text()) < 959.28);

            // Removed again.
            list->setCurrentRow(0);
            QTest::mouseClick(child<QPushButton>(window, "cmdExtraRemove"), Qt::LeftButton);
            QCOMPARE(list->count(), 0);
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(setup.ui.allConsumed());
        // Kept with the scenario, on disk at once.
        ExtraPayments kept;
        kept.recurring = 100;
        kept.recast = true;
        QCOMPARE(setup.book->extras("house"), kept);
        LoanBook reread(setup.program);
        reread.load();
        QCOMPARE(reread.extras("house"), kept);
        checked = false;
        setup.amortize([&](frmAmort *window) {
            QCOMPARE(child<QLineEdit>(window, "txtExtraAmount")->text(), "100.00");
            QVERIFY(child<QRadioButton>(window, "optExtraRecast")->isChecked());
            QVERIFY(!child<QGroupBox>(window, "frmExtraSummary")->isHidden());
            // Typed and the window closed: the amount counts as when its field is left.
            child<QLineEdit>(window, "txtExtraAmount")->setText("50");
            checked = true;
        });
        QVERIFY(checked);
        QCOMPARE(setup.book->extras("house").recurring, 50.0);
    }

    // A scenario not yet saved has no extras to keep them with: the part says so and takes nothing.
    // The window opens as large as its contents ask, within the screen: on a smaller screen (the test
    // screen is 800 by 600) it fits the screen, its contents scroll and its buttons stay in view.
    void windowFitsTheScreen()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        setup.setPrefs(QString());
        bool checked = false;
        setup.amortize([&](frmAmort *window) {
            const QRect room = window->screen()->availableGeometry();
            QVERIFY2(room.contains(window->geometry()),
                     qPrintable(QStringLiteral("%1 %2 %3 %4")
                                    .arg(window->x())
                                    .arg(window->y())
                                    .arg(window->width())
                                    .arg(window->height())));
            for (const char *name : {"cmdOK", "cmdExport", "cmdPrint"}) {
                auto *button = child<QPushButton>(window, name);
                QVERIFY(button->isVisible());
                QVERIFY(window->rect().contains(QRect(button->mapTo(window, QPoint()), button->size())));
            }
            auto *scroll = child<QScrollArea>(window, "scrollAmort");
            const QSize contents = scroll->widget()->minimumSizeHint();
            QCOMPARE(scroll->horizontalScrollBar()->isVisible(),
                     contents.width() > scroll->viewport()->width());
            if (room.width() < contents.width())
                QVERIFY(scroll->horizontalScrollBar()->isVisible());
            else
                QCOMPARE(scroll->widget()->width(), scroll->viewport()->width());
            checked = true;
        });
        QVERIFY(checked);
    }

    void extraPaymentsNeedASavedScenario()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        setup.setPrefs(QString());
        bool checked = false;
        setup.amortize([&](frmAmort *window) {
            QVERIFY(!child<QLineEdit>(window, "txtExtraAmount")->isEnabled());
            QVERIFY(!child<QPushButton>(window, "cmdExtraAdd")->isEnabled());
            QCOMPARE(child<QLabel>(window, "lblExtraNote")->text(),
                     "Extra payments are kept with a saved scenario: save this one to add them.");
            QVERIFY(child<QGroupBox>(window, "frmExtraSummary")->isHidden());
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(!QFile::exists(setup.program.DataPath + ScenarioExtras::FileName));
    }

    void schedule_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QString>("prefs"); // null: no preferences table
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("lists");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("cells"); // "gridrow,column=text"; grid row 0 is the heading row

        QTest::newRow("959.28 loan: row 1 and 360 rows")
            << ExampleLoan << QString() << QString() << "M.YY|Prin|Int|Tot Prin|Tot Int" << 360
            << QStringList {"1,0=1",      "1,1=3.2011", "1,2=159.28", "1,3=800.00",
                            "1,4=159.28", "1,5=800.00", "360,0=360",  "360,1=2.2041"};
        // The payment was rounded to cents, so 0.84 is left after the last one.
        QTest::newRow("959.28 loan: end balance 0.84, list changed in the open window")
            << ExampleLoan << QString() << "cboAmort_3=5"
            << "M.YY|Prin|Int|Tot Prin|End Bal" << 360
            << QStringList {"0,5=End Bal ", "1,5=159840.72", "360,5=0.84"};
        QTest::newRow("D.M.YY") << ExampleLoan << QString() << "cboAmortN=2"
                                << "D.M.YY|Prin|Int|Tot Prin|Tot Int" << 360
                                << QStringList {"0,1=D.M.YY ", "1,1=15.3.2011", "2,1=15.4.2011"};
        QTest::newRow("M.D.YY") << ExampleLoan << QString() << "cboAmortN=1"
                                << "M.D.YY|Prin|Int|Tot Prin|Tot Int" << 360
                                << QStringList {"0,1=M.D.YY ", "1,1=3.15.2011", "13,1=3.15.2012"};
        QTest::newRow("quarterly from February: the year advances after the fourth row")
            << "txtPrice=160000;txtAPR=6;txtLength=2;txtPmt=21000;cboPmt=quarterly;dtDate0=02/10/2011"
            << QString() << QString() << "M.YY|Prin|Int|Tot Prin|Tot Int" << 8
            << QStringList {"1,1=2.2011",  "2,1=5.2011", "3,1=8.2011",
                            "4,1=11.2011", "5,1=2.2012", "8,1=11.2012"};
        // The month steps by one half and rounds halves to even; the hidden date list still takes amort_col0.
        QTest::newRow("2/month from March")
            << "txtPrice=160000;txtAPR=6;txtLength=1;txtPmt=7000;cboPmt=2/month;dtDate0=03/01/2011"
            << "amort_col0=M.YY" << QString() << "hidden:M.YY|Prin|Int|Tot Prin|Tot Int" << 24
            << QStringList {"1,1=2.2011", "2,1=3.2011", "3,1=4.2011", "4,1=4.2011", "5,1=4.2011",
                            "6,1=5.2011", "7,1=6.2011", "8,1=6.2011", "9,1=6.2011", "10,1=7.2011"};
        QTest::newRow("26 weeks, weekly: one week apart from one week after the start")
            << "txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=26;txtPmt=400;cboPmt=weekly;dtDate0=03/15/"
               "2011"
            << "amort_col0=M.D.YY" << QString() << "hidden:M.D.YY|Prin|Int|Tot Prin|Tot Int" << 26
            << QStringList {"1,1=3.22.2011", "2,1=3.29.2011", "26,0=26", "26,1=9.13.2011"};
        QTest::newRow("weekly hides the date list: no date item chosen")
            << "txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=26;txtPmt=400;cboPmt=weekly;dtDate0=03/15/"
               "2011"
            << QString() << QString() << "hidden:|Prin|Int|Tot Prin|Tot Int" << 26
            << QStringList {"0,1= ", "1,1=", "26,1="};
        QTest::newRow("bi-weekly hides the date list")
            << "txtPrice=10000;txtAPR=6;txtLength=1;txtPmt=400;cboPmt=bi-weekly;dtDate0=03/15/2011"
            << QString() << QString() << "hidden:|Prin|Int|Tot Prin|Tot Int" << 26
            << QStringList {"0,1= ", "1,1="};
        QTest::newRow("no date item chosen: the date list shows none")
            << ExampleLoan << QString() << "cboAmortN=-1"
            << "|Prin|Int|Tot Prin|Tot Int" << 360 << QStringList {"0,1= ", "1,1=", "360,1="};
        QTest::newRow("rate 0: no interest, the balance falls by the payment")
            << "txtPrice=12000;txtLength=1;txtPmt=1000;dtDate0=03/15/2011"
            << "amort_col3=Beg Bal;amort_col4=End Bal" << QString() << "M.YY|Prin|Int|Beg Bal|End Bal" << 12
            << QStringList {"1,2=1000.00", "1,3=0.00",     "1,4=12000.00", "1,5=11000.00",
                            "2,3=0.00",    "2,5=10000.00", "12,3=0.00",    "12,5=0.00"};
        QTest::newRow("amort_col2 End Bal")
            << ExampleLoan << "amort_col2=End Bal" << QString() << "M.YY|Prin|End Bal|Tot Prin|Tot Int" << 360
            << QStringList {"0,3=End Bal  ", "1,3=159840.72"};
        QTest::newRow("amort_col2 in other letter case leaves Int")
            << ExampleLoan << "amort_col2=end bal" << QString() << "M.YY|Prin|Int|Tot Prin|Tot Int" << 360
            << QStringList {"0,3=Int  ", "1,3=800.00"};
        QTest::newRow("every preference")
            << ExampleLoan
            << "amort_col0=D.M.YY;amort_col1=Beg Bal;amort_col2=Tot Int;"
               "amort_col3=Int;amort_col4=Prin"
            << QString() << "D.M.YY|Beg Bal|Tot Int|Int|Prin" << 360
            << QStringList {"0,0=Pmt #", "0,1=D.M.YY ",   "0,2=Beg Bal ", "0,3=Tot Int  ", "0,4=Int ",
                            "0,5=Prin ", "1,2=160000.00", "1,3=800.00",   "1,5=159.28"};
        QTest::newRow("a table without records leaves the defaults")
            << ExampleLoan << "" << QString() << "M.YY|Prin|Int|Tot Prin|Tot Int" << 360
            << QStringList {"1,1=3.2011"};
        QTest::newRow("interest only: no rows")
            << "txtPrice=160000;txtAPR=6;chkIntOnly=1;txtLength=0;txtPmt=800;txtBalloon=160000;dtDate0=03/15/"
               "2011"
            << QString() << QString() << "M.YY|Prin|Int|Tot Prin|Tot Int" << 0 << QStringList {"0,0=Pmt #"};
    }

    void schedule()
    {
        QFETCH(QString, loan);
        QFETCH(QString, prefs);
        QFETCH(QString, changes);
        QFETCH(QString, lists);
        QFETCH(int, rows);
        QFETCH(QStringList, cells);

        AmortSetup setup;
        setup.typeLoan(loan);
        if (!prefs.isNull())
            setup.setPrefs(prefs);
        const AmortView view = amortize(setup, changes);
        QVERIFY(view.opened);
        QCOMPARE(view.lists, lists);
        QCOMPARE(view.rows, rows);
        for (const QString &expected : cells) {
            const qsizetype comma = expected.indexOf(QLatin1Char(','));
            const qsizetype eq = expected.indexOf(QLatin1Char('='));
            const int row = expected.left(comma).toInt();
            const int column = expected.mid(comma + 1, eq - comma - 1).toInt();
            QCOMPARE(view.cell(row, column) + " at " + expected.left(eq),
                     expected.mid(eq + 1) + " at " + expected.left(eq));
        }
    }

    // The payment solver's payment for a loan with a balloon leaves the balloon, within the effect of
    // rounding the payment to cents, as the last row's end balance.
    void balloonLeftAsLastEndBalance()
    {
        AmortSetup setup;
        setup.typeLoan("txtPrice=160000;txtAPR=6;txtLength=30;txtBalloon=50000;dtDate0=03/15/2011");
        cmdPmtCalc_Click(setup.area.fields, setup.area.terms, setup.ui);
        const double payment = ReadNumber(setup.area["txtPmt"]);
        QVERIFY(payment > 0);
        const AmortView view = amortize(setup, "cboAmort_3=5");
        QCOMPARE(view.rows, 360);
        // A cent of rounding, at most half a cent per payment, grows to 0.005 * ((1 + i)^360 - 1) / i.
        const double i = 0.005;
        const double tolerance = 0.005 * (std::pow(1 + i, 360) - 1) / i;
        const double endBalance = ReadNumber(view.cell(360, 5));
        QVERIFY2(std::abs(endBalance - 50000) <= tolerance, qPrintable(view.cell(360, 5)));
        QCOMPARE(FixedDecimals(setup.row.EndBal, 2), view.cell(360, 5));
    }

    void overview_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<QString>("labels"); // "label=text;..."

        QTest::newRow("200000, 20 % down, 959.28")
            << "txtPrice=200000;cboDown=%;txtDown=20;txtAPR=6;txtLength=30;txtPmt=959.28;dtDate0=03/15/2011"
            << QString()
            << "lblPrice=200000.00;lblPrin=160000.00;lblAPR=6;lblLength=30.00;lblTotPmt=345340.80;"
               "lblTotInt=185340.80;lblPmtTot=959.28;lblPmtPI=959.28;lblPmtTax=;lblPmtIns=;"
               "lblCloseTot=40000.00;lblCloseDown=40000.00;lblCloseEsc=;lblCloseFees=";
        QTest::newRow("taxes and insurance with escrow months")
            << "txtPrice=200000;cboDown=%;txtDown=20;txtAPR=6;txtLength=30;txtPmt=1259.28;txtTax=2400;"
               "txtIns=600;dtDate0=03/15/2011"
            << "escrow_tax=2;escrow_ins=14"
            << "lblPmtTot=1259.28;lblPmtTax=200.00;lblPmtIns=50.00;lblPmtPI=1009.28;lblCloseEsc=1100.00;"
               "lblCloseTot=41100.00";
        QTest::newRow("escrow months are rounded, PMI counts in twelfths too")
            << "txtPrice=200000;txtDown=40000;txtAPR=6;txtLength=30;txtPmt=1059.28;txtPMI=1200;"
               "dtDate0=03/15/2011"
            << "escrow_pmi=2.6;escrow_tax=x"
            << "lblPmtIns=100.00;lblPmtPI=959.28;lblCloseEsc=300.00;lblCloseDown=40000.00";
        // The months the Preferences window offers when none is stored: 2 of taxes, 14 of insurance and PMI.
        QTest::newRow("escrow months without a preferences table")
            << "txtPrice=200000;txtDown=40000;txtAPR=6;txtLength=30;txtPmt=1259.28;txtTax=2400;txtIns=600;"
               "dtDate0=03/15/2011"
            << QString() << "lblCloseEsc=1100.00;lblCloseTot=41100.00";
        // Rates as numbers, in the field's basis: no point without decimals.
        QTest::newRow("rate with decimals")
            << "txtPrice=160000;txtAPR=6.125;txtLength=30;txtPmt=972.18;dtDate0=03/15/2011" << QString()
            << "lblAPR=6.125";
        QTest::newRow("Canadian rate")
            << "txtPrice=160000;cboAPR=CAN;txtAPR=7;txtLength=30;txtPmt=1050;dtDate0=03/15/2011" << QString()
            << "lblAPR=7";
        QTest::newRow("fees: 1 point and 3000 closing")
            << "txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;txtPoints=1;txtClosing=3000;"
               "txtClosingType=$;dtDate0=03/15/2011"
            << QString() << "lblCloseFees=4600.00;lblCloseDown=;lblCloseTot=4600.00";
        QTest::newRow("fees: 1 point and 3 % closing")
            << "txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;txtPoints=1;txtClosing=3;"
               "txtClosingType=%;dtDate0=03/15/2011"
            << QString() << "lblCloseFees=6400.00;lblCloseTot=6400.00";
        QTest::newRow("length in months")
            << "txtPrice=160000;txtAPR=6;cboLength=months;txtLength=360;txtPmt=959.28;dtDate0=03/15/2011"
            << QString() << "lblLength=360.00;lblTotPmt=345340.80;lblTotInt=185340.80";
        QTest::newRow("interest only: total payments are the balloon")
            << "txtPrice=160000;txtAPR=6;chkIntOnly=1;txtLength=0;txtPmt=800;txtBalloon=160000;dtDate0=03/15/"
               "2011"
            << QString() << "lblLength=;lblTotPmt=160000.00;lblTotInt=;lblPmtPI=800.00";
    }

    void overview()
    {
        QFETCH(QString, loan);
        QFETCH(QString, prefs);
        QFETCH(QString, labels);

        AmortSetup setup;
        setup.typeLoan(loan);
        if (!prefs.isNull())
            setup.setPrefs(prefs);
        const AmortView view = amortize(setup);
        QVERIFY(view.opened);
        for (const auto &[label, text] : pairsOf(labels))
            QCOMPARE(label + '=' + view.labels.value(label), label + '=' + text);
    }

    // A payment larger than the loan needs pays it off early: the schedule ends with the payment that pays
    // it off, a smaller one, and no balance, principal or interest below 0 follows; the totals are those of
    // that schedule. Reference: the loan carried month by month here (interest at 0.5 % on the balance,
    // the payment taken off, the last payment only what is left).
    void overpaymentEndsAtPayoff_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<double>("payment"); // principal and interest
        QTest::addColumn<double>("escrow"); // taxes, insurance and PMI per payment
        QTest::newRow("2000 on 160000") << ExampleLoan + ";txtPmt=2000" << 2000.0 << 0.0;
        QTest::newRow("with a balloon and taxes")
            << ExampleLoan + ";txtPmt=3100;txtBalloon=20000;txtTax=1200" << 3000.0 << 100.0;
    }
    void overpaymentEndsAtPayoff()
    {
        QFETCH(QString, loan);
        QFETCH(double, payment);
        QFETCH(double, escrow);
        double balance = 160000;
        double interest = 0;
        int payments = 0;
        double last = 0;
        while (balance > 0) {
            const double due = balance * 0.005;
            interest += due;
            ++payments;
            last = std::min(payment, balance + due);
            balance = balance + due - last;
        }

        AmortSetup setup;
        setup.typeLoan(loan);
        const AmortView view = amortize(setup, "cboAmort_0=0;cboAmort_1=1;cboAmort_2=4;cboAmort_3=5");
        QCOMPARE(view.rows, payments);
        for (int row = 1; row <= view.rows; ++row) {
            for (int column = 2; column < 6; ++column)
                QVERIFY2(!view.cell(row, column).startsWith('-'), qPrintable(view.cell(row, column)));
        }
        QCOMPARE(view.cell(view.rows, 5), "0.00");
        const double lastPaid = ReadNumber(view.cell(view.rows, 2)) + ReadNumber(view.cell(view.rows, 3));
        QVERIFY2(std::abs(lastPaid - last) < 0.01, qPrintable(QString::number(lastPaid)));
        QVERIFY(lastPaid < payment);
        QVERIFY2(std::abs(ReadNumber(view.labels["lblTotInt"]) - interest) < 0.01,
                 qPrintable(view.labels["lblTotInt"]));
        const double totalPaid = 160000 + interest + payments * escrow;
        QVERIFY2(std::abs(ReadNumber(view.labels["lblTotPmt"]) - totalPaid) < 0.01,
                 qPrintable(view.labels["lblTotPmt"]));
    }

    // Every column is as wide as its texts: the longest date of "M.D.YY" (10.15.2026) is not cut.
    void columnsFitTheirText_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QString>("lists");
        QTest::newRow("M.D.YY") << ExampleLoan + ";dtDate0=10/15/2026"
                                << "cboAmortN=1";
        QTest::newRow("D.M.YY") << ExampleLoan + ";dtDate0=12/28/2026"
                                << "cboAmortN=2";
        QTest::newRow("large amounts")
            << "txtPrice=99999999999;txtAPR=6;txtLength=40;txtPmt=999999999;dtDate0=10/15/2026"
            << "cboAmortN=1;cboAmort_3=4";
    }
    void columnsFitTheirText()
    {
        QFETCH(QString, loan);
        QFETCH(QString, lists);
        AmortSetup setup;
        setup.typeLoan(loan);
        QStringList tooNarrow;
        QString longestDate;
        setup.amortize([&](frmAmort *window) {
            for (const auto &[list, item] : pairsOf(lists))
                child<QComboBox>(window, list)->setCurrentIndex(item.toInt());
            auto *grid = child<QTableView>(window, "gridAmort");
            const QAbstractItemModel *model = grid->model();
            const QFontMetrics metrics(grid->font());
            // Every row of a column, measured as the view measures a cell (sizeHintForColumn looks only
            // at the rows on screen).
            for (int column = 0; column < model->columnCount(); ++column) {
                int widest = 0;
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QString text = model->index(row, column).data().toString();
                    widest = std::max(widest, metrics.horizontalAdvance(text));
                    if (column == 1 && text.size() > longestDate.size())
                        longestDate = text;
                }
                if (grid->columnWidth(column) < widest + 6
                    || grid->columnWidth(column)
                        < static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(column))
                    tooNarrow << QString::number(column);
            }
        });
        QVERIFY(longestDate.size() >= 10);
        QVERIFY2(tooNarrow.isEmpty(), qPrintable(tooNarrow.join(',')));
    }

    // Every validator speaks before anything opens.
    void refusedInputOpensNothing()
    {
        AmortSetup setup;
        setup.typeLoan("txtPrice=;txtAPR=6;txtLength=30;txtPmt=;dtDate0=03/15/2011");
        setup.ui.expectMessage("Price must be greater than 0.", Product::AppTitle, MsgButtons::OK,
                               MsgIcon::None);
        setup.ui.expectMessage("Payment must be greater than 0.", Product::AppTitle, MsgButtons::OK,
                               MsgIcon::None);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto *window = QApplication::activeModalWidget()) {
                opened = true;
                window->close();
            }
        });
        cmdAmort_Click(nullptr, setup.area.fields, setup.area.terms, setup.row, setup.program, nullptr);
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QString why;
        QVERIFY2(setup.ui.allConsumed(&why), qPrintable(why));
    }

    // Absurd inputs end the build through the error report; the window opens with the rows written so far.
    void absurdInputs_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<QString>("errStatus");
        QTest::addColumn<QString>("codeLine");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastDate");

        // Payment 32766 of a March start would carry the month 32768 (the payment is less than the interest
        // of 800, so the loan is never paid off before).
        QTest::newRow("a month beyond 16 bits")
            << "txtPrice=160000;txtAPR=6;txtLength=3000;txtPmt=799;dtDate0=03/15/2011" << QString() << "9.2"
            << "ErrorCode =  6 (Overflow: the month of payment 32766 is out of range)" << 32765 << "7.4741";
        QTest::newRow("a date past the calendar")
            << "txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=10;txtPmt=1100;cboPmt=weekly;dtDate0=12/01/"
               "9999"
            << "amort_col0=M.D.YY"
            << "9.2"
            << "ErrorCode =  5 (Invalid procedure call or argument: the date of payment 5 is past 12/31/9999)"
            << 4 << "12.29.9999";
        // 11 a week is less than the interest (11.54), so the balance grows and is never paid off.
        QTest::newRow("more rows than a schedule holds")
            << "txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=250000;txtPmt=11;cboPmt=weekly;"
               "dtDate0=03/15/2011"
            << "amort_col0=M.YY"
            << "9.2"
            << "ErrorCode =  7 (Out of memory: a schedule holds at most 200000 payments)" << 200000
            << "4.5844";
        // 13000 a month is less than the interest (13333.33), so the balance grows: 160000 * (13/12)^8718
        // is more than the largest double.
        QTest::newRow("a balance beyond the largest number")
            << "txtPrice=160000;txtAPR=100;txtLength=1000;txtPmt=13000;dtDate0=03/15/2011" << QString()
            << "9.2"
            << "ErrorCode =  6 (Overflow: the balance of payment 8718 is too large to calculate)" << 8717
            << "7.2737";
        QTest::newRow("a start date that is no date")
            << ExampleLoan + ";dtDate0=02/30/2011" << QString() << "9.0"
            << "ErrorCode =  13 (Type mismatch: the start date \"02/30/2011\" is not a date)" << 0
            << QString();
    }

    void absurdInputs()
    {
        QFETCH(QString, loan);
        QFETCH(QString, prefs);
        QFETCH(QString, errStatus);
        QFETCH(QString, codeLine);
        QFETCH(int, rows);
        QFETCH(QString, lastDate);

        AmortSetup setup;
        setup.typeLoan(loan);
        if (!prefs.isNull())
            setup.setPrefs(prefs);
        setup.ui.expectMessage(
            setup.errorReport(QStringLiteral("building amortization table (err_status = %1)").arg(errStatus),
                              codeLine),
            "Error", MsgButtons::OK, MsgIcon::None);
        const AmortView view = amortize(setup);
        QString why;
        QVERIFY2(setup.ui.allConsumed(&why), qPrintable(why));
        QVERIFY(view.opened);
        QCOMPARE(view.rows, rows);
        if (rows > 0) {
            QCOMPARE(view.cell(rows, 0), QString::number(rows));
            QCOMPARE(view.cell(rows, 1), lastDate);
        }
        // The build stopped before the headings: a first build leaves them empty.
        QCOMPARE(view.cell(0, 0), "");
        QFile log(setup.program.DataPath + "errorlog.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(codeLine.toLatin1()));
    }

    // After a failed build a list change builds again, and a sound build sets the headings.
    void listChangeAfterAFailedBuild()
    {
        AmortSetup setup;
        setup.typeLoan("txtPrice=10000;txtAPR=6;cboLength=weeks;txtLength=10;txtPmt=1100;cboPmt=weekly;"
                       "dtDate0=12/01/9999");
        const QString report = setup.errorReport(
            QStringLiteral("building amortization table (err_status = %1)").arg(QStringLiteral("9.2")),
            "ErrorCode =  5 (Invalid procedure call or argument: the date of payment 5 is past 12/31/9999)");
        setup.ui.expectMessage(report, "Error", MsgButtons::OK, MsgIcon::None);
        setup.ui.expectMessage(report, "Error", MsgButtons::OK, MsgIcon::None);
        const AmortView view = amortize(setup, "cboAmort_0=4");
        QString why;
        QVERIFY2(setup.ui.allConsumed(&why), qPrintable(why));
        QCOMPARE(view.rows, 4);
        QCOMPARE(view.cell(1, 2), "10000.00"); // Beg Bal of the first payment
        QCOMPARE(view.cell(0, 2), "");
    }

    void printOpensTheReport()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        setup.program.PrintFormat = 1;
        setup.program.PrintRange = 0;
        int opened = 0;
        int rowsSeen = -1;
        setup.amortize(
            [](frmAmort *window) {
                auto *print = child<QPushButton>(window, "cmdPrint");
                QVERIFY(print->isEnabled());
                print->click();
            },
            [&](frmAmort &window) {
                ++opened;
                rowsSeen = window.amortTable().rowCount();
            });
        QCOMPARE(opened, 1);
        QCOMPARE(rowsSeen, 360);
        QCOMPARE(setup.program.PrintFormat, 4);
        QCOMPARE(setup.program.PrintRange, 4);
    }

    // Enter presses the focused button (each keeps the window's default, OK, for the other controls).
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Export") << "cmdExport";
        QTest::newRow("Print") << "cmdPrint";
        QTest::newRow("OK") << "cmdOK";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        bool exportOpened = false;
        int reports = 0;
        bool stayedOpen = false;
        setup.amortize(
            [&](frmAmort *window) {
                QApplication::setActiveWindow(window);
                if (button == "cmdExport")
                    whenModalThenClose<QDialog>([&](QDialog *dialog) {
                        exportOpened = dialog->windowTitle() == "Export Amortization Data";
                    });
                child<QPushButton>(window, button)->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                stayedOpen = window->isVisible();
            },
            [&](frmAmort &) { ++reports; });
        QCOMPARE(exportOpened, button == "cmdExport");
        QCOMPARE(reports, button == "cmdPrint" ? 1 : 0);
        QCOMPARE(stayedOpen, button != "cmdOK");
    }

    // AmortRow keeps the last row's values after the build.
    void lastRowIsKept()
    {
        AmortSetup setup;
        setup.typeLoan(ExampleLoan);
        const AmortView view = amortize(setup);
        QCOMPARE(view.rows, 360);
        QCOMPARE(setup.row.PayMonth, qint16(2));
        QCOMPARE(setup.row.PayYear, qint16(2041));
        QCOMPARE(setup.row.PayDay, qint16(15));
        QCOMPARE(FixedDecimals(setup.row.EndBal, 2), "0.84");
        QCOMPARE(FixedDecimals(setup.row.TotPrin, 2), "159999.16");
        // AmortColumnText gives a value column of that row as the grid shows it.
        AmortChoices choices;
        for (int column = 0; column < 4; ++column)
            QCOMPARE(AmortColumnText(setup.row, choices, column), view.cell(360, column + 2));
        choices.columnItems = {5, 4, -1, 7};
        QCOMPARE(AmortColumnText(setup.row, choices, 0), "0.84");
        QCOMPARE(AmortColumnText(setup.row, choices, 1), FixedDecimals(setup.row.BegBal, 2));
        QCOMPARE(AmortColumnText(setup.row, choices, 2), view.cell(360, 2)); // no item: the principal part
        QCOMPARE(AmortColumnText(setup.row, choices, 3), view.cell(360, 2));
    }
};

QTEST_MAIN(tst_AmortWindow)
#include "tst_amortwindow.moc"
