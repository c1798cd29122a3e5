#pragma once

// The closed formulas of a loan repaid by equal payments at a fixed rate, shared by the solvers and the
// amortization schedule. i is the rate per period as a fraction, n and k counts of payments, prin the loan
// amount, pmt the principal-and-interest payment per period, balloon what is left to pay after the last
// payment.
//
// One numeric policy for all of them: the growth factor (1 + i)^n is computed with std::pow, and when it is
// exactly 1 (a zero rate, or a rate too small to move it) the linear form without interest is used; the
// answers then follow the formulas without dividing by zero. A result that overflows is not caught here:
// callers check that it is finite.
namespace Annuity {

// The payment that repays prin in n payments, leaving balloon.
double payment(double prin, double i, double n, double balloon);
// The loan amount that n payments of pmt and the balloon repay.
double loanAmount(double pmt, double i, double n, double balloon);
// The balance after k payments of pmt on prin (negative once the loan is overpaid).
double balance(double prin, double pmt, double i, double k);
// The number of payments of pmt after which the balance of prin is balloon; NaN or negative when the
// payments never get there.
double paymentCount(double prin, double pmt, double i, double balloon);

} // namespace Annuity
