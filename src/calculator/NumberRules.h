#pragma once

#include <QString>

// The value of a number field: the longest leading decimal number of text. Blanks are skipped, "." is the
// decimal separator, a sign and an exponent ("e" or "E") are accepted and anything after the number is
// ignored; 0 when the text does not begin with a number ("1,250" reads as 1). A number too large for a
// double reads as an infinity of its sign, which the validators refuse.
double ReadNumber(const QString &text);

// An amount as a number field shows it: two decimals, "." as separator, no grouping, "-" when negative;
// 0 is an empty text. Rounds half away from zero on the value's 15 significant digits, so a typed 12.345
// shows as 12.35. A value that is not finite gives an empty text.
QString FormatAmount(double value);

// A rate in percent as txtAPR shows it: at least one integer digit, at most three decimals, trailing zeros
// dropped, the point kept: 7 -> "7.", 6.5 -> "6.5", 6.1254 -> "6.125". Not for values that are not finite.
QString FormatRate(double percent);

// A rate in percent as a label or report shows it: at most three decimals, trailing zeros and a point
// without decimals dropped: 6 -> "6", 6.5 -> "6.5", 6.1254 -> "6.125".
QString RateText(double percent);

// value with exactly decimals digits after the point, rounded half away from zero on its 15 significant
// digits ("($2500.00)" labels use it with 2).
QString FixedDecimals(double value, int decimals);
