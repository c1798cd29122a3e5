#pragma once

// The calculator's working values, filled by the validators before every calculation and never saved.
// Amounts are in currency, rates are fractions (0.065 for 6.5 %), lengths in years unless noted.
struct LoanTerms
{
    double Price = 0; // sales price
    double Down = 0; // amount down, in currency even when entered as a percentage
    double Prin = 0; // loan amount: Price - Down
    double APR = 0; // yearly rate, always on the monthly-compounding (US) basis
    double Length = 0; // years; 0 means an interest-only loan
    double Pmt = 0; // payment per period; after getPmt only its principal-and-interest part
    double Balloon = 0; // due with the last payment
    double Tax = 0; // per year
    double Ins = 0; // per year
    double PMI = 0; // per year
    double Pratio = 0; // payments per year
    double Lratio = 0; // length units per year
    double PeriodRate = 0; // APR / Pratio
    double PmtCount = 0; // Pratio * Length, not rounded
};
