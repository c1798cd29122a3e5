#pragma once

#include "PrintChoices.h"

#include <QDate>
#include <QStringList>

#include <vector>

class LoanBook;
struct ProgramValues;

namespace reports {
class ReportDocument;
}

// The amortization window's texts that the amortization report prints: the overview, the payment details,
// the closing estimate, and the grid with its title row first.
struct AmortReportSource
{
    QString Price, Prin, APR, Length, TotPmt, TotInt;
    QString PmtTot, PmtPI, PmtTax, PmtIns;
    QString CloseTot, CloseDown, CloseEsc, CloseFees;
    QString dateHeading; // the date-format choice's text
    QStringList columnHeadings; // the four value columns' texts
    std::vector<QStringList> rows; // the grid, title row first
};

// What a report is built from: the loan book (its table is moved), the print choices of the program values
// (PrintRange, PrintFormat, PrintNewPage), the keys of the selected records for the selected range, the list
// report's columns, the amortization window for the amortization report, and the date of the page line.
struct ReportSource
{
    LoanBook &book;
    const ProgramValues &program;
    QStringList selectedKeys;
    ListColumns columns;
    const AmortReportSource *amort = nullptr;
    QDate today = QDate::currentDate();
};

// DoDocument: the title, then the records by the range and the format: a detailed block per record
// (optionally a page each), a row per record under the chosen columns, or the amortization report. A failure
// (a selected key that is no record, a column that is no field, no column chosen) throws a ContextError with
// "building the print document"; the document keeps what was built.
void DoDocument(reports::ReportDocument &document, ReportSource &source);
