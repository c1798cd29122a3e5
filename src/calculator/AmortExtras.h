#pragma once

#include "AmortSchedule.h"
#include "LoanFields.h"
#include "LoanTerms.h"
#include "ScenarioExtras.h"

#include <QString>

// The extra payments part of the amortization window: what the person types, checked against the loan's
// schedule, and the comparison of the schedule with the extras against the plan.

// An entry read from the window: the value, or the message that refuses it (shown with the calculator's
// other refusals).
struct RecurringExtraEntry
{
    double amount = 0;
    qint64 from = 1;
    QString refusal;
};
struct OneTimeExtraEntry
{
    OneTimeExtra extra;
    QString refusal;
};

// The amount added to every payment from payment `from` on: amount read by the number rule, not negative
// (0 for none); from a whole payment number of the plan's schedule that comes before the payoff that the
// other extras of current bring.
RecurringExtraEntry readRecurringExtra(const QString &amount, const QString &from, const LoanTerms &terms,
                                       const LoanFields &fields, const ExtraPayments &current);
// A one-time extra at a payment number or a date ("mm/dd/yyyy": the first payment on or after it), of an
// amount greater than 0, at a payment of the plan's schedule that comes before the payoff that the extras
// of current bring.
OneTimeExtraEntry readOneTimeExtra(const QString &at, const QString &amount, const LoanTerms &terms,
                                   const LoanFields &fields, const ExtraPayments &current);

// A one-time extra as the window's list shows it: "Pmt 12: 5000.00", "06/15/2012 (Pmt 16): 1000.00"; payment
// is the payment a date falls on (0: none, shown "past the schedule"); paidOff the payment that pays the loan
// off, after which an extra is marked "after payoff".
QString oneTimeExtraText(const OneTimeExtra &extra, qint64 payment, qint64 paidOff);

// The payment each one-time extra of extras is paid with: its number, or for a date the first payment on or
// after it (0 when none of the plan's planPayments payments is).
QList<qint64> oneTimeExtraPayments(const ExtraPayments &extras, const LoanTerms &terms,
                                   const LoanFields &fields, qint64 planPayments);

// The schedule with extras against the plan, as the window's labels show them.
struct AmortExtrasSummary
{
    QString PlanPayoff; // the plan's last payment: its date and count, "2.2041 (360 payments)"
    QString Payoff; // the same with the extras
    QString TimeSaved; // "91 payments (7 years 7 months)"
    QString TotInt; // the interest with the extras
    QString IntSaved; // the plan's interest less that
    QString TotExtra; // the extras paid
    QString Payment; // the principal-and-interest payment at the end (lower after a recast)
};
// dateItem the schedule's date format (M.D.YY when it shows none); pratio payments per year.
AmortExtrasSummary amortExtrasSummary(const AmortOutcome &plan, const AmortOutcome &withExtras, int dateItem,
                                      double pratio);
