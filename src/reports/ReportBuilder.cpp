#include "ReportBuilder.h"

#include "AppError.h"
#include "FieldDefs.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "RecordText.h"
#include "Recordset.h"
#include "ReportDocument.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString CrLf = QStringLiteral("\r\n");
using reports::ReportDocument;

// A width kept as the 16-bit integer the report's arithmetic has always used (halves to even).
int sixteenBits(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max()))
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return int(rounded);
}

int usableWidth(const ReportDocument &document)
{
    return sixteenBits(document.pageWidth() - document.leftMargin() - document.rightMargin());
}

void check(bool added, const QString &error)
{
    if (!added)
        throw AppError(ErrorNumber::InvalidProcedureCall, error);
}

struct Builder
{
    ReportDocument &document;
    ReportSource &source;
    bool firstRecord = true;
    QString listFormat;
    QStringList listColumns; // the loan table's column names of the chosen captions

    void DoRecordDetails()
    {
        if (source.program.PrintNewPage && !firstRecord)
            document.newPage();
        else
            firstRecord = false;
        document.addText(CrLf + RecordText(source.book.loans()) + QString(31, QLatin1Char('_')) + CrLf);
    }

    void DoRecordLine()
    {
        const Recordset &loans = source.book.loans();
        QStringList cells;
        for (const QString &column : std::as_const(listColumns))
            cells << loans.text(column);
        QString error;
        check(document.addTableRow(listFormat, cells, &error), error);
    }

    void record()
    {
        if (source.program.PrintFormat == 0)
            DoRecordDetails();
        else
            DoRecordLine();
    }

    void listHeader()
    {
        document.setTableBorder(source.columns.underlineRows ? 8 : 10);
        const QStringList &captions = source.columns.captions;
        if (captions.isEmpty())
            throw AppError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero: no column chosen"));
        const int width = sixteenBits(double(usableWidth(document)) / captions.size());
        QString header;
        for (const QString &caption : captions) {
            header += caption + QLatin1Char('|');
            listFormat += QStringLiteral("*<") + QString::number(width) + QLatin1Char('|');
        }
        header.back() = QLatin1Char('~');
        listFormat.back() = QLatin1Char('~');
        QString error;
        check(document.addTable(listFormat, header, QString(), false, &error), error);

        // Each caption names its field by the field table, without regard to letter case.
        const FieldDefs &defs = source.book.fieldDefs();
        for (const QString &caption : captions) {
            int found = -1;
            for (int row = 0; row < FieldDefs::Rows && found < 0; ++row) {
                if (defs.caption(row).compare(caption, Qt::CaseInsensitive) == 0)
                    found = row;
            }
            if (found < 1)
                throw AppError(RecordsetError::ItemNotFound,
                               QStringLiteral("Item not found in this collection: the column ") + caption);
            listColumns << defs.name(found);
        }
    }

    void DoRecordAmort()
    {
        const AmortReportSource &a = *source.amort;
        document.addText(QStringLiteral("Sales Price: ") + a.Price + CrLf + QStringLiteral("Loan Amount: ")
                         + a.Prin + CrLf + QStringLiteral("APR: ") + a.APR + CrLf + QStringLiteral("Length: ")
                         + a.Length + CrLf);
        document.addText(QStringLiteral("Total Payments: ") + a.TotPmt + CrLf
                         + QStringLiteral("Total Interest: ") + a.TotInt + CrLf);
        document.addText(QStringLiteral("Payment Details...") + CrLf
                         + QStringLiteral("Total Payment (PITI): ") + a.PmtTot + CrLf
                         + QStringLiteral("P & I: ") + a.PmtPI + CrLf + QStringLiteral("Tax: ") + a.PmtTax
                         + CrLf + QStringLiteral("Insurance: ") + a.PmtIns + CrLf);
        document.addText(QStringLiteral("Closing Estimate...") + CrLf + QStringLiteral("Total: ") + a.CloseTot
                         + CrLf + QStringLiteral("Down Pmt: ") + a.CloseDown + CrLf
                         + QStringLiteral("Escrow: ") + a.CloseEsc + CrLf + QStringLiteral("Fees: ")
                         + a.CloseFees + CrLf);
        // The window's chart between the overview and the table, as wide as the page allows.
        if (a.chartPicture) {
            // Half as high as wide, and no more than half the page's height, so it always fits on a page.
            const int width = usableWidth(document);
            const int height = std::min(
                width / 2, (document.pageHeight() - document.topMargin() - document.bottomMargin()) / 2);
            const QByteArray picture = a.chartPicture(width, height);
            if (!picture.isEmpty()) {
                document.addText(CrLf);
                QString error;
                check(document.addPicture(picture, width, height, &error), error);
            }
        }
        document.addText(CrLf + QStringLiteral("Amortization Table...") + CrLf);
        const int w = sixteenBits(usableWidth(document) / 6.0);
        const auto width = [w](double factor) { return QString::number(factor * w, 'g', 15); };
        const QString format = QStringLiteral(">") + width(0.5) + QStringLiteral("|>") + width(0.8)
            + QStringLiteral("|>") + width(1.1) + QStringLiteral("|>") + width(1.1) + QStringLiteral("|>")
            + width(1.1) + QStringLiteral("|>") + width(1.1) + QLatin1Char('~');
        bool first = true;
        for (const QStringList &row : a.rows) {
            QString error;
            // The table starts with the grid's title row and goes on with one row per payment.
            check(first ? document.addTable(format, QString(), row.join(QLatin1Char('|')) + QLatin1Char('|'),
                                            true, &error)
                        : document.addTableRow(format, row, &error),
                  error);
            first = false;
        }
    }
};

} // namespace

void DoDocument(reports::ReportDocument &document, ReportSource &source)
{
    try {
        const ProgramValues &program = source.program;
        document.startDocument();
        document.setPageLine(Product::Name + QStringLiteral(" Zuza|")
                             + QLocale().toString(source.today, QLocale::ShortFormat)
                             + QStringLiteral("|Page %d"));
        document.setTextAlign(ReportDocument::TextAlign::Centre);
        document.setBold(true);
        const QString kind = program.PrintFormat == 0 ? QStringLiteral(" Detailed Report")
            : program.PrintFormat == 4                ? QStringLiteral(" Amortization Report")
                                                      : QStringLiteral(" List Report");
        document.addText(Product::Name + kind + CrLf + CrLf);
        document.setBold(false);
        document.setTextAlign(ReportDocument::TextAlign::Left);

        Builder builder {document, source, true, QString(), QStringList()};
        if (program.PrintFormat != 0 && program.PrintFormat != 4)
            builder.listHeader();
        Recordset &loans = source.book.loans();
        if (program.PrintRange == 4) {
            if (!source.amort)
                throw AppError(ErrorNumber::InvalidProcedureCall,
                               QStringLiteral("No amortization to report"));
            builder.DoRecordAmort();
        } else if (program.PrintRange == 0) {
            if (loans.recordCount() > 0) {
                for (loans.moveFirst(); !loans.eof(); loans.moveNext())
                    builder.record();
                loans.moveFirst();
            }
        } else {
            for (const QString &key : std::as_const(source.selectedKeys)) {
                if (!source.book.moveTo(key))
                    throw AppError(RecordsetError::NoCurrentRecord,
                                   QStringLiteral("No current record: the record ") + key
                                       + QStringLiteral(" is not in the table"));
                builder.record();
            }
        }
    } catch (...) {
        throw ContextError(QStringLiteral("building the print document"), AppError::current());
    }
}
