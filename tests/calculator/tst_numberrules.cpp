/*
 * Pins down by table how ReadNumber parses typed text and how FormatAmount and FormatRate write
 * numbers back. Reading takes the leading number after blanks, skips blanks inside it, stops at
 * the first character that cannot continue it, and gives 0 when there is none; overflow gives
 * ±infinity. Amounts get two decimals with halves rounded away from zero, and 0 or NaN shows
 * blank. Rates get at most three decimals, with trailing zeros dropped but the point kept.
 */
#include "NumberRules.h"

#include <QTest>

#include <limits>

class tst_NumberRules : public QObject
{
    Q_OBJECT

private slots:
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("integer") << "1250" << 1250.0;
        // A comma is not part of a number, so "1,250" reads as 1.
        QTest::newRow("grouping stops the number") << "1,250" << 1.0;
        QTest::newRow("leading blanks, trailing text") << "  12.5abc" << 12.5;
        // Blanks are skipped anywhere, even between a sign and its digits: "1 2" is 12 and "\t- 7"
        // is -7.
        QTest::newRow("blanks inside are skipped") << "1 2" << 12.0;
        QTest::newRow("tab and sign") << "\t- 7" << -7.0;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("two signs") << "--1" << 0.0;
        QTest::newRow("no leading number") << "abc" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("fraction only") << ".5" << 0.5;
        QTest::newRow("point without decimals") << "7." << 7.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("negative exponent") << "1.5E-2" << 0.015;
        // An exponent marker with no digits after it, signed or not, is dropped and the number
        // before it is kept.
        QTest::newRow("exponent without digits") << "1e" << 1.0;
        QTest::newRow("exponent sign without digits") << "2e+x" << 2.0;
        QTest::newRow("exponent alone") << "e5" << 0.0;
        QTest::newRow("percent sign after") << "20%" << 20.0;
        // A value too large gives ±infinity and one too small gives 0, not an error.
        QTest::newRow("too large") << "1e999" << inf;
        QTest::newRow("too large negative") << "-1e999" << -inf;
        QTest::newRow("too small") << "1e-999" << 0.0;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ReadNumber(text), value);
    }

    void formatAmount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Only exactly 0 and NaN are blank; 0.001 shows "0.00", and -0.001 shows "0.00" without a
        // minus sign.
        QTest::newRow("zero is blank") << 0.0 << "";
        QTest::newRow("whole") << 1250.0 << "1250.00";
        QTest::newRow("negative") << -5.0 << "-5.00";
        QTest::newRow("rounds up") << 12.346 << "12.35";
        QTest::newRow("typed half rounds away from zero") << 12.345 << "12.35";
        // 2.675 is stored just below the half yet rounds up, so rounding follows the decimal as
        // typed.
        QTest::newRow("typed half below binary") << 2.675 << "2.68";
        QTest::newRow("negative half") << -12.345 << "-12.35";
        QTest::newRow("carry into integer") << 9.995 << "10.00";
        QTest::newRow("small") << 0.005 << "0.01";
        QTest::newRow("rounds to zero, not blank") << 0.001 << "0.00";
        QTest::newRow("negative rounds to zero") << -0.001 << "0.00";
        QTest::newRow("no grouping, large") << 1e20 << "100000000000000000000.00";
        QTest::newRow("payment of 160000 at 6% for 360 months") << 959.2808402444111 << "959.28";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void formatAmount()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatAmount(value), text);
    }

    void formatRate_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole keeps the point") << 7.0 << "7.";
        QTest::newRow("one decimal") << 6.5 << "6.5";
        QTest::newRow("three decimals at most") << 6.1254 << "6.125";
        QTest::newRow("half rounds away from zero") << 6.0005 << "6.001";
        // 5.99998 rounds to 6.000, whose zeros are dropped down to the point.
        QTest::newRow("just below a whole") << 5.99998 << "6.";
        QTest::newRow("zero") << 0.0 << "0.";
        QTest::newRow("tiny negative") << -0.0001 << "0.";
        QTest::newRow("hundred") << 100.0 << "100.";
        QTest::newRow("negative") << -2.25 << "-2.25";
    }
    void formatRate()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(FormatRate(percent), text);
    }
};

QTEST_GUILESS_MAIN(tst_NumberRules)
#include "tst_numberrules.moc"
