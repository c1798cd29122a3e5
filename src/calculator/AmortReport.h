#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The amortization window's texts that the amortization report prints: the overview, the payment details,
// the closing estimate, the texts of the date and column lists, and the grid with its title row first.
struct AmortReportSource
{
    QString Price, Prin, APR, Length, TotPmt, TotInt;
    QString PmtTot, PmtPI, PmtTax, PmtIns;
    QString CloseTot, CloseDown, CloseEsc, CloseFees;
    QString dateHeading; // the date-format choice's text
    QStringList columnHeadings; // the four value columns' texts
    std::vector<QStringList> rows; // the grid, title row first
};
