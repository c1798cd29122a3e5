#include "Annuity.h"

#include <cmath>

namespace Annuity {

double payment(double prin, double i, double n, double balloon)
{
    const double v = std::pow(1 + i, -n);
    return v == 1 ? (prin - balloon) / n : (prin - balloon * v) * i / (1 - v);
}

double loanAmount(double pmt, double i, double n, double balloon)
{
    const double v = std::pow(1 + i, -n);
    return v == 1 ? n * pmt + balloon : (pmt / i) * (1 - v) + balloon * v;
}

double balance(double prin, double pmt, double i, double k)
{
    const double F = std::pow(1 + i, k);
    return F == 1 ? prin - k * pmt : prin * F - (pmt / i) * (F - 1);
}

double paymentCount(double prin, double pmt, double i, double balloon)
{
    // n = -ln((p - iP) / (p - iB)) / ln(1 + i), written with log1p so that small rates keep their precision.
    if (1 + i == 1)
        return (prin - balloon) / pmt;
    return -std::log1p(i * (balloon - prin) / (pmt - i * balloon)) / std::log1p(i);
}

} // namespace Annuity
