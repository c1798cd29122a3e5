/*
 * Fills the amortization summary stage by stage, setting the counter before each stage so that a
 * failure can be reported by the stage it reached.
 */
#include "AmortSummary.h"

#include "AmortSchedule.h"
#include "LoanInputs.h"

AmortSummary amortSummary(LoanFields &fields, LoanTerms &terms, LoanBook *book, int *step)
{
    int ignored = 0;
    // A null step points the counter at a local, so the stage writes below need no null checks.
    int &at = step ? *step : ignored;
    AmortSummary summary;
    at = 3;
    getPrin(fields, terms);
    at = 4;
    getLratio(fields, terms);
    getPratio(fields, terms);
    at = 5;
    summary.overview = amortOverview(fields, terms, amortPayoff(terms));
    at = 6;
    amortDown(fields, terms);
    at = 7;
    summary.closing = amortClosing(fields, terms, readEscrowMonths(book));
    at = 8;
    return summary;
}
