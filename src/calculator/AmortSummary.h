#pragma once

#include "AmortOverview.h"
#include "LoanFields.h"
#include "LoanTerms.h"

class LoanBook;

// The amortization window's figures of a loan whose terms were validated (solveTerm for the amortization):
// its overview and closing estimate. The window and the scenario comparison both take them from here, so
// the two always show the same figures.
struct AmortSummary
{
    AmortOverview overview;
    AmortClosing closing;
};

// Reads the loan amount, the length and payment ratios, the early payoff, the amount down and the escrow
// months (book may be null), in that order, and returns the figures. step, when given, follows the steps
// as the window reports them in a failure's message (3 loan amount, 4 ratios, 5 overview, 6 amount down,
// 7 closing estimate, 8 done).
AmortSummary amortSummary(LoanFields &fields, LoanTerms &terms, LoanBook *book, int *step = nullptr);
