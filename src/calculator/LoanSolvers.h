#pragma once

#include "EditorFields.h"
#include "LoanFields.h"
#include "LoanInputs.h"
#include "LoanTerms.h"

#include <QList>

#include <optional>

namespace platform {
class UserServices;
}

// The terms the "=" buttons solve, and the amortization window, which needs every term checked.
enum class LoanTerm { Pmt, Price, Down, APR, Length, Balloon, Amortization };

// Runs the validators that term's calculation needs, all of them in the one order written for it (so every
// refused field has its say), and returns their refusals in that order.
QList<Refusal> validateFor(LoanTerm term, LoanFields &fields, LoanTerms &terms);
// Shows each refusal in order (accept); true when there is none.
bool acceptAll(LoanFields &fields, platform::UserServices &ui, const QList<Refusal> &refused);
// Checks the terms and computes term from the others, writing it through fields. Returns the refusals, or
// the one message of a result that cannot be computed (a numeric fault, no rate, no length); empty when the
// result was written. Amortization only checks.
QList<Refusal> solveTerm(LoanTerm term, LoanFields &fields, LoanTerms &terms);

// The six "=" buttons: solveTerm, then its messages shown. Each runs its validators in its order (all of
// them, so every refused field shows its message), then computes its term from the others and writes it back
// through LoanFields, which raises the fields' change handling like typing. A length of 0 is an interest-only
// loan. Returns true when the result was written; after a refused input, a numeric fault or a term that does
// not exist (reported to the user), the result fields are left as they were.
bool cmdPmtCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui);
bool cmdPriceCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui);
bool cmdDownCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui);
bool cmdAPRCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui);
bool cmdLengthCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui);
bool cmdBalloonCalc_Click(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui);

// The yearly rate (fraction, US basis) from 0 to 1 at which count payments of pmt and the balloon repay
// prin, to full precision (Newton's method kept inside a bracket, bisection when a step leaves it); none when
// no rate in that range does. Preconditions: pmt > 0, balloon >= 0, count > 0, pratio > 0.
std::optional<double> rateForPayment(double pmt, double prin, double balloon, double pratio, double count);

// The check box "Interest Only Loan" changed: when ticked, txtLength becomes "0". Returns whether
// cmdLengthCalc is to be shown (hidden while interest-only).
bool chkIntOnly_Click(LoanFields &fields);

// The unit of the amount down changed (cboDown). While changes are tracked and the new unit differs from the
// saved one, the amount is converted ("$" to "%" of the sales price or back), the window goes into edit mode
// and the new unit becomes the saved one. A conversion that is not possible (a sales price of 0) is
// reported and the list returns to the saved unit. updatePrin runs in every case.
void cboDown_Change(EditorFields &editor, LoanTerms &terms, platform::UserServices &ui);
