#include "ReportBuilder.h"

#include "AppError.h"
#include "FieldDefs.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "RecordText.h"
#include "Recordset.h"
#include "ReportDocument.h"

#include <QLocale>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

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

    // The records of the chosen range, each made the loan table's current record in turn; a selected key
    // that is no record is passed by (the report itself stops there).
    template<typename Visit> void forEachListedRecord(Visit visit)
    {
        Recordset &loans = source.book.loans();
        if (source.program.PrintRange == 0) {
            if (loans.recordCount() > 0) {
                for (loans.moveFirst(); !loans.eof(); loans.moveNext())
                    visit();
            }
        } else if (source.program.PrintRange != 4) {
            for (const QString &key : std::as_const(source.selectedKeys)) {
                if (source.book.moveTo(key))
                    visit();
            }
        }
    }

    // The list report's column widths in twips: an even share of the usable width each, as long as that
    // holds every number and date of the column and every word of its caption on one line. A column that
    // needs more gets what it needs and the others share the rest, so that "100000.00" is never printed
    // as "100000.0" over "0". When the page cannot hold that, the captions' words may break but the
    // numbers and dates still may not; only when the page cannot hold even those are the widths scaled.
    std::vector<int> listWidths(int even, const QStringList &names)
    {
        static const QRegularExpression numberOrDate(QStringLiteral("^[-+(]?\\$?[0-9][0-9.,/:%)-]*$"));
        const size_t n = size_t(names.size());
        std::vector<double> values(n, 0.0); // the widest number or date
        std::vector<double> withCaption(n, 0.0); // and the widest word of the caption
        const Recordset &loans = source.book.loans();
        forEachListedRecord([&] {
            for (size_t c = 0; c < n; ++c) {
                if (names.at(qsizetype(c)).isEmpty())
                    continue;
                const QString text = loans.text(names.at(qsizetype(c)));
                if (numberOrDate.match(text).hasMatch())
                    values[c] = std::max(values[c], document.cellWidth(text));
            }
        });
        for (size_t c = 0; c < n; ++c) {
            withCaption[c] = values[c];
            for (const QString &word : source.columns.captions.at(qsizetype(c)).split(QLatin1Char(' ')))
                withCaption[c] = std::max(withCaption[c], document.cellWidth(word, true));
        }
        const double usable = usableWidth(document);
        for (const std::vector<double> *needed : {&withCaption, &values}) {
            if (std::optional<std::vector<int>> widths = shareWidth(*needed, even, usable))
                return *widths;
        }
        const double total = std::accumulate(values.cbegin(), values.cend(), 0.0);
        std::vector<int> widths(n);
        for (size_t c = 0; c < n; ++c)
            widths[c] = sixteenBits(std::floor(values[c] * usable / total));
        return widths;
    }

    // Widths that give each column what it needs and share the rest of usable evenly among the others;
    // every column the even width when that is enough. None when the needs do not fit.
    static std::optional<std::vector<int>> shareWidth(const std::vector<double> &needed, int even,
                                                      double usable)
    {
        const size_t n = needed.size();
        std::vector<int> widths(n, even);
        if (std::all_of(needed.cbegin(), needed.cend(), [even](double w) { return w <= even; }))
            return widths;
        std::vector<bool> own(n, false);
        double share = even;
        for (bool moved = true; moved;) {
            moved = false;
            double left = usable;
            size_t sharing = 0;
            for (size_t c = 0; c < n; ++c) {
                if (own[c])
                    left -= std::ceil(needed[c]);
                else
                    ++sharing;
            }
            if (left < 0)
                return std::nullopt;
            share = sharing > 0 ? std::floor(left / double(sharing)) : 0;
            for (size_t c = 0; c < n; ++c) {
                if (!own[c] && needed[c] > share) {
                    own[c] = true;
                    moved = true;
                }
            }
        }
        for (size_t c = 0; c < n; ++c)
            widths[c] = sixteenBits(own[c] ? std::ceil(needed[c]) : share);
        return widths;
    }

    void listHeader()
    {
        document.setTableBorder(source.columns.underlineRows ? 8 : 10);
        const QStringList &captions = source.columns.captions;
        if (captions.isEmpty())
            throw AppError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero: no column chosen"));
        const int width = sixteenBits(double(usableWidth(document)) / captions.size());

        // Each caption names its field by the field table, without regard to letter case; a caption that
        // names none fails the report once its header is there.
        const FieldDefs &defs = source.book.fieldDefs();
        QStringList names;
        QString unknown;
        for (const QString &caption : captions) {
            int found = -1;
            for (int row = 0; row < FieldDefs::Rows && found < 0; ++row) {
                if (defs.caption(row).compare(caption, Qt::CaseInsensitive) == 0)
                    found = row;
            }
            if (found < 1 && unknown.isNull())
                unknown = caption;
            names << (found < 1 ? QString() : defs.name(found));
        }

        const std::vector<int> widths = listWidths(width, names);
        QString header;
        for (qsizetype c = 0; c < captions.size(); ++c) {
            header += captions.at(c) + QLatin1Char('|');
            listFormat += QStringLiteral("*<") + QString::number(widths[size_t(c)]) + QLatin1Char('|');
        }
        header.back() = QLatin1Char('~');
        listFormat.back() = QLatin1Char('~');
        QString error;
        check(document.addTable(listFormat, header, QString(), false, &error), error);
        if (!unknown.isNull())
            throw AppError(RecordsetError::ItemNotFound,
                           QStringLiteral("Item not found in this collection: the column ") + unknown);
        listColumns = names;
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
        if (!a.extras.isEmpty()) {
            QString block = CrLf + QStringLiteral("Extra Payments...") + CrLf;
            for (const auto &[caption, value] : a.extras)
                block += caption + QStringLiteral(": ") + value + CrLf;
            document.addText(block);
        }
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

void startReport(reports::ReportDocument &document, const QString &title, const QDate &today)
{
    using reports::ReportDocument;
    document.startDocument();
    document.setPageLine(Product::Name + QStringLiteral(" Zuza|")
                         + QLocale().toString(today, QLocale::ShortFormat) + QStringLiteral("|Page %d"));
    document.setTextAlign(ReportDocument::TextAlign::Centre);
    document.setBold(true);
    document.addText(title + CrLf + CrLf);
    document.setBold(false);
    document.setTextAlign(ReportDocument::TextAlign::Left);
}

void DoDocument(reports::ReportDocument &document, ReportSource &source)
{
    try {
        const ProgramValues &program = source.program;
        const QString kind = program.PrintFormat == 0 ? QStringLiteral(" Detailed Report")
            : program.PrintFormat == 4                ? QStringLiteral(" Amortization Report")
                                                      : QStringLiteral(" List Report");
        startReport(document, Product::Name + kind, source.today);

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
