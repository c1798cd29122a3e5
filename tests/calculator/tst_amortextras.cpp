// Extra payments in the schedule, checked row by row against a plain period-by-period computation written
// here apart from the program's closed formulas: the balance carried from payment to payment, the interest
// on it, the payment's principal, then the extra. Tolerance: half a cent on every amount.
#include "AmortExtras.h"
#include "AmortSchedule.h"
#include "FakeLoanFields.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"

#include <QDate>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// One reference payment: its date parts, the balance before it, interest, principal (extra
// included), the extra, the balance after it, and the running interest total.
struct RefRow
{
    int day = 0, month = 0, year = 0;
    double beg = 0, interest = 0, principal = 0, extra = 0, end = 0, totInt = 0;
};

// Aggregate fields in brace-initialisation order: prin, rate, payment, payments, balloon, start,
// weekly. The rest are set by name.
struct RefLoan
{
    double prin = 0;
    double rate = 0; // per period
    double payment = 0;
    int payments = 0;
    double balloon = 0;
    QDate start;
    bool weekly = false; // dated every seven days; else monthly, on the start day
    double recurring = 0;
    // First payment number, counted from 1, that gets the recurring extra.
    int from = 1;
    // Maps a payment number to its one-time extra amount.
    std::map<int, double> once = {};
    // When set, the payment is recomputed after every payment that carried an extra.
    bool recast = false;
};

// The balance carried from payment to payment.
std::vector<RefRow> reference(const RefLoan &loan)
{
    std::vector<RefRow> rows;
    double balance = loan.prin;
    double payment = loan.payment;
    double totInt = 0;
    for (int k = 1; k <= loan.payments; ++k) {
        RefRow row;
        if (loan.weekly) {
            // Weekly: payment k falls 7·k days after the start, so the first payment is one week
            // after it.
            const QDate date = loan.start.addDays(7 * k);
            row.day = date.day();
            row.month = date.month();
            row.year = date.year();
        } else {
            // Monthly: payment k falls on the start's day, k−1 months after the start month. For a
            // 15 March 2011 start and k = 12: months = 2 + 11 = 13, giving month 2 of 2012.
            const int months = loan.start.month() - 1 + (k - 1);
            row.day = loan.start.day();
            row.month = months % 12 + 1;
            row.year = loan.start.year() + months / 12;
        }
        row.beg = balance;
        // Interest is computed on the unrounded carried balance, with no rounding to cents.
        row.interest = balance * loan.rate;
        row.principal = payment - row.interest;
        double left = balance - row.principal;
        // When the payment covers everything left, principal is capped at the balance and no extra
        // is taken.
        if (left <= 0) {
            row.principal = balance;
            left = 0;
        } else {
            // The recurring extra from payment from onward, plus any one-time extra at k. It is
            // capped at what is left, so the balance never goes below 0.
            double extra = (k >= loan.from ? loan.recurring : 0);
            if (loan.once.count(k))
                extra += loan.once.at(k);
            row.extra = std::min(extra, left);
            left -= row.extra;
        }
        // The principal includes the extra, matching the program's Prin column.
        row.principal += row.extra;
        row.end = left;
        totInt += row.interest;
        row.totInt = totInt;
        rows.push_back(row);
        // Stops at payoff, so the row count can be less than loan.payments.
        if (left <= 0)
            break;
        // Recasts only after a payment that carried an extra, and never after the last payment.
        if (row.extra > 0 && loan.recast && k < loan.payments) {
            // Level payments over what is left, leaving the balloon, in cents; never below the interest.
            const int n = loan.payments - k;
            const double growth = std::pow(1 + loan.rate, n);
            // Level payment over n payments that still leaves the balloon: (B·g − balloon)·r / (g
            // − 1) with g = (1 + r)^n.
            double recast = (left * growth - loan.balloon) * loan.rate / (growth - 1);
            recast = std::round(recast * 100) / 100;
            // Rounded to cents, then held at least at the interest, so the balance cannot grow.
            payment = std::max(recast, left * loan.rate);
        }
        balance = left;
    }
    return rows;
}

// "field=text;..." typed into a new scenario's fields, validated as the amortization window does.
void validate(CalculatorArea &area, const QString &loan)
{
    // Each item is split at its first '='. The field name goes to the left and the typed text to
    // the right.
    for (const QString &item : loan.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        area.type(item.left(eq), item.mid(eq + 1));
    }
    const QList<Refusal> refused = solveTerm(LoanTerm::Amortization, area.fields, area.terms);
    // QVERIFY2 only returns from this helper, so the caller checks QTest::currentTestFailed before
    // using the fields.
    QVERIFY2(refused.isEmpty(), qPrintable(refused.value(0).message));
    // getPrin, getLratio and getPratio run in this order over the same fields and terms, after the
    // term solve.
    getPrin(area.fields, area.terms);
    getLratio(area.fields, area.terms);
    getPratio(area.fields, area.terms);
}

ExtraPayments extrasOf(const RefLoan &loan, const QStringList &dates = {})
{
    ExtraPayments extras;
    extras.recurring = loan.recurring;
    extras.recurringFrom = loan.from;
    extras.recast = loan.recast;
    for (const auto &[payment, amount] : loan.once)
        extras.oneTime.append({payment, QString(), amount});
    for (const QString &date : dates) {
        const QStringList parts = date.split(QLatin1Char('='));
        // Dated extras carry payment 0 and the date text "MM/dd/yyyy", leaving the program to find
        // their payment.
        extras.oneTime.append({0, parts.at(0), parts.at(1).toDouble()});
    }
    return extras;
}

} // namespace

// Lets RefLoan be a QTest data column.
Q_DECLARE_METATYPE(RefLoan)

class tst_AmortExtras : public QObject
{
    Q_OBJECT

private slots:
    void againstReference_data()
    {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<RefLoan>("ref");
        QTest::addColumn<QStringList>("datedExtras"); // "MM/dd/yyyy=amount", also in ref.once by number
        QTest::addColumn<int>("rows");

        // 100000 at 7 % for 10 years leaving a balloon of 50000: 872.21 a month.
        RefLoan balloon {100000, 0.07 / 12, 872.21, 120, 50000, QDate(2012, 1, 10)};
        balloon.recurring = 100;
        balloon.from = 13;
        balloon.once = {{60, 5000}};
        QTest::newRow("balloon, recurring from 13 and one-time")
            << "txtPrice=100000;txtAPR=7;txtLength=10;txtBalloon=50000;txtPmt=872.21;dtDate0=01/10/2012"
            << balloon << QStringList() << 120;

        // 5 % compounded twice a year (the Canadian basis) is 1.025^(1/6) - 1 a month: 1163.21 for 25 years.
        RefLoan canadian {200000, std::pow(1.025, 1.0 / 6) - 1, 1163.21, 300, 0, QDate(2012, 1, 1)};
        canadian.recurring = 200;
        canadian.once = {{43, 20000}}; // given as 06/15/2015: payment 42 is dated 6.1.2015, 43 7.1.2015
        QTest::newRow("Canadian rate, a dated extra")
            << "txtPrice=200000;cboAPR=CAN;txtAPR=5;txtLength=25;txtPmt=1163.21;dtDate0=01/01/2012"
            << canadian << QStringList {"06/15/2015=20000"} << 197;

        // 6 % a year in 52 weekly payments for 10 years: 127.92 a week.
        RefLoan weekly {50000, 0.06 / 52, 127.92, 520, 0, QDate(2011, 3, 15), true};
        weekly.recurring = 25;
        weekly.once = {{100, 3000}};
        QTest::newRow("weekly payments") << "txtPrice=50000;txtAPR=6;txtLength=520;cboLength=weeks;cboPmt="
                                            "weekly;txtPmt=127.92;dtDate0=03/15/2011"
                                         << weekly << QStringList() << 384;

        // Payment 1: interest 10000 × 0.05/12 = 41.67 and principal 438.71 − 41.67 = 397.04. That
        // leaves 9602.96, which the 20000 extra, capped at that, clears in a single row.
        RefLoan atOnce {10000, 0.05 / 12, 438.71, 24, 0, QDate(2011, 3, 15)};
        atOnce.once = {{1, 20000}};
        QTest::newRow("an extra that pays the loan off at once")
            << "txtPrice=10000;txtAPR=5;txtLength=2;txtPmt=438.71;dtDate0=03/15/2011" << atOnce
            << QStringList() << 1;

        // 0.005 is 6 % / 12. Recasts follow the extras at payments 12 and 120.
        RefLoan recast {160000, 0.005, 959.28, 360, 0, QDate(2011, 3, 15)};
        recast.once = {{12, 20000}, {120, 10000}};
        recast.recast = true;
        QTest::newRow("recast after each one-time extra")
            << "txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;dtDate0=03/15/2011" << recast
            << QStringList() << 360;

        // A copy of the balloon loan without the recurring extra: from 13 is kept but unused.
        RefLoan recastBalloon = balloon;
        recastBalloon.recurring = 0;
        recastBalloon.once = {{24, 10000}};
        recastBalloon.recast = true;
        QTest::newRow("recast of a balloon loan keeps the balloon")
            << "txtPrice=100000;txtAPR=7;txtLength=10;txtBalloon=50000;txtPmt=872.21;dtDate0=01/10/2012"
            << recastBalloon << QStringList() << 120;
    }
    void againstReference()
    {
        QFETCH(QString, loan);
        QFETCH(RefLoan, ref);
        QFETCH(QStringList, datedExtras);
        QFETCH(int, rows);
        CalculatorArea area;
        validate(area, loan);
        if (QTest::currentTestFailed())
            return;
        // For dated extras the program gets only the date, while the reference still uses ref with
        // the payment number.
        RefLoan numbered = ref;
        ExtraPayments extras;
        if (datedExtras.isEmpty()) {
            extras = extrasOf(ref);
        } else {
            numbered.once.clear();
            extras = extrasOf(numbered, datedExtras);
        }
        const std::vector<RefRow> expected = reference(ref);
        QCOMPARE(int(expected.size()), rows);

        AmortTable grid;
        AmortRow row;
        AmortChoices choices;
        // Column 0 is the payment number and column 1 the date, so the four chosen columns are 2
        // to 5, with Extra in column 5.
        choices.dateItem = 1;
        choices.columnItems = {4, 1, 0, 6}; // Beg Bal, Int, Prin, Extra
        BuildAmortTable(grid, row, area.terms, area.fields, choices, extras);
        QCOMPARE(grid.rowCount(), rows);
        // Half a cent either way.
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.005; };
        for (int r = 0; r < rows; ++r) {
            const RefRow &e = expected[size_t(r)];
            const AmortRowValues v = grid.values(r);
            const QString where = QStringLiteral("row %1").arg(r + 1);
            QVERIFY2(near(v.begBal, e.beg),
                     qPrintable(where + QStringLiteral(" begBal %1 / %2").arg(v.begBal).arg(e.beg)));
            QVERIFY2(near(v.interest, e.interest), qPrintable(where + " interest"));
            QVERIFY2(
                near(v.principal, e.principal),
                qPrintable(where + QStringLiteral(" principal %1 / %2").arg(v.principal).arg(e.principal)));
            QVERIFY2(near(v.extra, e.extra), qPrintable(where + " extra"));
            QVERIFY2(near(v.endBal, e.end),
                     qPrintable(where + QStringLiteral(" endBal %1 / %2").arg(v.endBal).arg(e.end)));
            QVERIFY2(v.endBal >= 0, qPrintable(where + " negative balance"));
            // The date text must match the program's own formatting of the reference date.
            QCOMPARE(grid.cell(r, 1), AmortDateText(1, e.day, e.month, e.year));
            QCOMPARE(grid.cell(r, 5), AmortValueText(e.extra));
        }
        // The last row's totals, and what the schedule came to.
        const RefRow &last = expected.back();
        // After the build, row holds the last row's running totals.
        QVERIFY(near(row.TotInt, last.totInt));
        // Total principal is the loan less the final balance, extras included.
        QVERIFY(near(row.TotPrin, ref.prin - last.end));
        const AmortOutcome outcome = grid.outcome();
        QCOMPARE(outcome.payments, qint64(rows));
        QVERIFY(near(outcome.interest, last.totInt));
        double extrasPaid = 0;
        for (const RefRow &e : expected)
            extrasPaid += e.extra;
        QVERIFY(near(outcome.extras, extrasPaid));
        QVERIFY(near(outcome.endBalance, last.end));
        // The same without building rows.
        QCOMPARE(amortOutcome(area.terms, area.fields, extras).payments, qint64(rows));
    }

    // Without extras the rows are the plan's, to the last bit.
    void noExtrasIsThePlan()
    {
        CalculatorArea area;
        validate(area, "txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;dtDate0=03/15/2011");
        AmortTable plan, none;
        AmortRow row;
        BuildAmortTable(plan, row, area.terms, area.fields, AmortChoices());
        ExtraPayments zero;
        // Recast with no amount set must still produce no extra at all.
        zero.recast = true; // a choice alone makes no extra
        BuildAmortTable(none, row, area.terms, area.fields, AmortChoices(), zero);
        QCOMPARE(none.rowCount(), 360);
        QVERIFY(!none.hasExtras());
        for (int r = 0; r < 360; ++r) {
            const AmortRowValues a = plan.values(r), b = none.values(r);
            // Exact equality: the extras path without extras must give the plan's rows bit for
            // bit.
            QCOMPARE(a.endBal, b.endBal);
            QCOMPARE(a.interest, b.interest);
        }
        // With default choices, column 5 of the last row is the Tot Int column.
        QCOMPARE(none.cell(359, 5), "185341.64"); // the Tot Int column
        QCOMPARE(AmortValueText(none.outcome().interest), "185341.64");
        // The rounded 959.28 payment leaves 0.84 after payment 360.
        QCOMPARE(AmortValueText(none.outcome().endBalance), "0.84");
    }

    void summary()
    {
        CalculatorArea area;
        validate(area, "txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;dtDate0=03/15/2011");
        ExtraPayments extras;
        extras.recurring = 100;
        const AmortOutcome plan = amortOutcome(area.terms, area.fields);
        const AmortOutcome with = amortOutcome(area.terms, area.fields, extras);
        RefLoan ref {160000, 0.005, 959.28, 360, 0, QDate(2011, 3, 15)};
        ref.recurring = 100;
        const std::vector<RefRow> rows = reference(ref);
        // amortExtrasSummary compares the plan's outcome with the one with extras.
        const AmortExtrasSummary s = amortExtrasSummary(plan, with, 0, 12);
        QCOMPARE(s.PlanPayoff, "2.2041 (360 payments)");
        // For example, 283 rows saves 77 payments, shown as "6 years 5 months" from 77 / 12 and 77
        // % 12.
        const qint64 saved = 360 - qint64(rows.size());
        const RefRow &last = rows.back();
        QCOMPARE(s.Payoff,
                 QStringLiteral("%1.%2 (%3 payments)").arg(last.month).arg(last.year).arg(rows.size()));
        QCOMPARE(
            s.TimeSaved,
            QStringLiteral("%1 payments (%2 years %3 months)").arg(saved).arg(saved / 12).arg(saved % 12));
        QCOMPARE(s.TotInt, AmortValueText(last.totInt));
        // The difference of the two interest figures as shown: 185341.64 is the plan's Tot Int column.
        QCOMPARE(s.IntSaved, AmortValueText(185341.64 - std::round(last.totInt * 100) / 100));
        QCOMPARE(s.Payment, "959.28");
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind"); // "once" or "recurring"
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("existing"); // a one-time extra already there: "payment=amount"
        QTest::addColumn<QString>("refusal");

        QTest::newRow("negative one-time") << "once"
                                           << "12"
                                           << "-100"
                                           << ""
                                           << "An extra payment cannot be negative.";
        QTest::newRow("zero one-time") << "once"
                                       << "12"
                                       << "0"
                                       << ""
                                       << "A one-time extra payment must be greater than 0.";
        QTest::newRow("negative recurring") << "recurring"
                                            << "1"
                                            << "-5"
                                            << ""
                                            << "An extra payment cannot be negative.";
        // Payment numbers are checked against the 360-payment schedule.
        QTest::newRow("payment past the schedule")
            << "once"
            << "361"
            << "100"
            << ""
            << "Payment 361 is past the schedule, which ends with payment 360.";
        QTest::newRow("recurring from past the schedule")
            << "recurring"
            << "400"
            << "100"
            << ""
            << "Payment 400 is past the schedule, which ends with payment 360.";
        QTest::newRow("no payment")
            << "once"
            << "twelve"
            << "100"
            << ""
            << "Please enter the payment number (1 to 360) or the date (mm/dd/yyyy) of the extra payment.";
        // The date is shown zero-padded, and the last payment's date appears in the M.D.YYYY form.
        QTest::newRow("date past the schedule")
            << "once"
            << "3/1/2041"
            << "100"
            << ""
            << "The date 03/01/2041 is past the schedule, whose last payment is payment 360 (2.15.2041).";
        // The existing 200000 at payment 10 exceeds the balance, so the loan ends there. Any later
        // extra is refused.
        QTest::newRow("extra after payoff") << "once"
                                            << "50"
                                            << "100"
                                            << "10=200000"
                                            << "The loan is paid off with payment 10: an extra payment at "
                                               "payment 50 would come after the payoff.";
        QTest::newRow("recurring from after payoff") << "recurring"
                                                     << "50"
                                                     << "100"
                                                     << "10=200000"
                                                     << "The loan is paid off with payment 10: an extra "
                                                        "payment at payment 50 would come after the payoff.";
        // An empty refusal means the entry is taken.
        QTest::newRow("taken: by date") << "once"
                                        << "06/20/2012"
                                        << "1000"
                                        << ""
                                        << "";
        // A recurring amount of 0 with no start is taken, clearing the recurring extra.
        QTest::newRow("taken: recurring 0 clears") << "recurring"
                                                   << ""
                                                   << "0"
                                                   << ""
                                                   << "";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, at);
        QFETCH(QString, amount);
        QFETCH(QString, existing);
        QFETCH(QString, refusal);
        CalculatorArea area;
        validate(area, "txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;dtDate0=03/15/2011");
        ExtraPayments current;
        if (!existing.isEmpty())
            current.oneTime.append(
                {existing.section('=', 0, 0).toLongLong(), QString(), existing.section('=', 1).toDouble()});
        if (kind == QLatin1String("once")) {
            const OneTimeExtraEntry entry = readOneTimeExtra(at, amount, area.terms, area.fields, current);
            QCOMPARE(entry.refusal, refusal);
            if (refusal.isEmpty()) {
                // The date keeps its own form; it falls on the first payment on or after it.
                QCOMPARE(entry.extra.date, "06/20/2012");
                QCOMPARE(entry.extra.amount, 1000.0);
                current.oneTime.append(entry.extra);
                // Payments fall on the 15th from payment 1 in March 2011. Payment 16 is 6.15.2012,
                // so the first payment on or after 06/20/2012 is payment 17.
                QCOMPARE(oneTimeExtraPayments(current, area.terms, area.fields, 360), QList<qint64> {17});
                QCOMPARE(oneTimeExtraText(entry.extra, 17, 0), "06/20/2012 (Pmt 17): 1000.00");
            }
        } else {
            // readRecurringExtra takes the amount before the start payment, the reverse of
            // readOneTimeExtra's order.
            QCOMPARE(readRecurringExtra(amount, at, area.terms, area.fields, current).refusal, refusal);
        }
    }
};

// No widgets are used, so no QApplication is created.
QTEST_GUILESS_MAIN(tst_AmortExtras)
#include "tst_amortextras.moc"
