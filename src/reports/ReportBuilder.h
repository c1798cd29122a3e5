#pragma once

#include "AmortReport.h"
#include "PrintChoices.h"

#include <QDate>
#include <QStringList>

class LoanBook;
struct ProgramValues;

namespace reports {
class ReportDocument;
}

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

// Starts a report as every report of the program starts: the document emptied, the page line (product,
// date, page number) and the title centred in bold, followed by an empty line.
void startReport(reports::ReportDocument &document, const QString &title,
                 const QDate &today = QDate::currentDate());

// DoDocument: the title, then the records by the range and the format: a detailed block per record
// (optionally a page each), a row per record under the chosen columns, or the amortization report. A failure
// (a selected key that is no record, a column that is no field, no column chosen) throws a ContextError with
// "building the print document"; the document keeps what was built.
void DoDocument(reports::ReportDocument &document, ReportSource &source);
