/*
 * Turns field text into doubles and doubles into the fixed-decimal text the calculator's fields
 * show, independent of the user's locale. ReadNumber takes the leading number of a text, skipping
 * blanks anywhere among its digits and ignoring whatever follows. FixedDecimals rounds half up on
 * the decimal digits of a 15-significant-digit form, so binary noise below that never shows.
 * FormatAmount and FormatRate build on it for two-decimal amounts and three-decimal rates, and
 * RateText trims FormatRate's text further.
 */
#include "NumberRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Strips trailing zeros of the fraction but keeps the point ("6.000" -> "6.").
QString dropTrailingZeros(QString text)
{
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

} // namespace

// Example: " -1 234.5e2x" reads as -123450, because the blank among the digits is skipped and the
// trailing x is ignored.
double ReadNumber(const QString &text)
{
    // Collect the number without blanks, then convert it independently of the user's locale.
    std::string number;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    auto skipBlanks = [&] {
        while (pos < size && isBlank(text.at(pos)))
            ++pos;
    };
    auto takeDigits = [&] {
        qsizetype count = 0;
        for (skipBlanks(); pos < size && isDigit(text.at(pos)); skipBlanks()) {
            number += char(text.at(pos).unicode());
            ++pos;
            ++count;
        }
        return count;
    };

    skipBlanks();
    bool negative = false;
    if (pos < size && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    qsizetype mantissaDigits = takeDigits();
    if (pos < size && text.at(pos) == QLatin1Char('.')) {
        number += '.';
        ++pos;
        mantissaDigits += takeDigits();
    }
    // Text with no digit, such as only a sign, a point, blanks or a leading letter, reads as 0.
    if (mantissaDigits == 0)
        return 0;

    if (pos < size && (text.at(pos) == QLatin1Char('e') || text.at(pos) == QLatin1Char('E'))) {
        // The exponent counts only when digits follow it.
        const std::string withoutExponent = number;
        const qsizetype exponentStart = pos;
        number += 'e';
        ++pos;
        skipBlanks();
        if (pos < size && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-'))) {
            number += char(text.at(pos).unicode());
            ++pos;
        }
        if (takeDigits() == 0) {
            number = withoutExponent;
            pos = exponentStart;
        }
    }

    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; tell overflow from underflow by the exponent's sign.
        const auto e = number.find('e');
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

QString FixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    // The 15 significant digits that a double holds reliably, as "d.dddddddddddddde±x".
    const QString scientific = QString::number(std::abs(value), 'e', 14);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(ePos);
    // Removing the point leaves only the 15 digits, with digits[0] at the place of the exponent.
    digits.remove(1, 1);
    const int exponent = scientific.mid(ePos + 1).toInt();

    // digits[k] has the place value 10^(exponent - k); keep places down to 10^-decimals.
    const int keep = exponent + 1 + decimals;
    // Example: 1234.5678 with 2 decimals gives digits 123456780000000, exponent 3 and keep 6; the
    // next digit, 7, rounds 123456 up to 123457, which is shown as 1234.57.
    QString kept;
    if (keep > 0) {
        kept = digits.left(keep);
        // Places past the 15 digits are zeros: 1e20 with 2 decimals keeps 23 places.
        kept = kept.leftJustified(keep, QLatin1Char('0'));
        if (keep < digits.size() && digits.at(keep) >= QLatin1Char('5')) {
            int k = kept.size() - 1;
            // A carry through all nines adds a digit: 99.996 with 2 decimals gives 10000, shown as
            // 100.00.
            while (k >= 0 && kept.at(k) == QLatin1Char('9')) {
                kept[k] = QLatin1Char('0');
                --k;
            }
            if (k >= 0)
                kept[k] = QChar(kept.at(k).unicode() + 1);
            else
                kept.prepend(QLatin1Char('1'));
        }
    } else if (keep == 0 && digits.at(0) >= QLatin1Char('5')) {
        // When the first digit sits just below the last kept place, 0.005 with 2 decimals rounds
        // up to 0.01, while 0.004 keeps nothing and shows 0.00.
        kept = QStringLiteral("1");
    }

    // kept holds the value times 10^decimals as an integer.
    kept = kept.rightJustified(decimals + 1, QLatin1Char('0'));
    QString text = kept.left(kept.size() - decimals);
    if (decimals > 0)
        text += QLatin1Char('.') + kept.right(decimals);
    // A value that rounds to zero gets no minus sign, so -0.001 shows 0.00.
    const bool showsZero
        = std::all_of(kept.cbegin(), kept.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    if (value < 0 && !showsZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString FormatAmount(double value)
{
    // Only an exact zero leaves the field empty; 0.001 still shows 0.00.
    if (value == 0)
        return QString();
    return FixedDecimals(value, 2);
}

QString FormatRate(double percent)
{
    // 6.5 shows as 6.5 and 6 as "6." with its point kept, because a point always precedes the
    // three decimals.
    return dropTrailingZeros(FixedDecimals(percent, 3));
}

QString RateText(double percent)
{
    QString text = FormatRate(percent);
    // RateText drops that lone point, so 6 becomes "6".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
