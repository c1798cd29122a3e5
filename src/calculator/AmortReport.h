#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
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
    // The extra payments and what they bring, caption and value; empty when the schedule has none.
    QList<std::pair<QString, QString>> extras;
    // The window's chart of the schedule drawn as a PNG picture for a box of the given size in twips; empty
    // bytes (or no function) when there is nothing to draw.
    std::function<QByteArray(int widthTwips, int heightTwips)> chartPicture;
};
