/*
 * Turns loan records into delimited text. BuildColumnMap maps each chosen caption to a field name
 * through FieldDefs, and that name to a column of the table. exportHeader writes the caption line,
 * and doExport writes the current record's line. exportText walks the whole table, or the given
 * keys through the LoanBook, and ends every line with CR LF. Each caption and value, including the
 * last, is followed by the delimiter.
 */
#include "ExportLines.h"

#include "AppError.h"
#include "FieldDefs.h"
#include "LoanBook.h"
#include "Recordset.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool containsDelimiter(QStringView value, const QString &DL)
{
    // With an empty delimiter every value that is not empty is quoted, and an empty value is not.
    if (DL.isEmpty())
        return !value.isEmpty();
    // The delimiter is matched without regard to case, so a letter delimiter also matches its
    // other case.
    return value.contains(DL, Qt::CaseInsensitive);
}

} // namespace

ColumnMap BuildColumnMap(const FieldDefs &fieldDefs, const Recordset &table, const QStringList &captions)
{
    // Too many captions are refused before any lookup is made.
    if (captions.size() > ColumnMapSize)
        throw AppError(ErrorNumber::SubscriptOutOfRange,
                       QStringLiteral("Subscript out of range: %1 columns chosen, at most %2 can be exported")
                           .arg(captions.size())
                           .arg(ColumnMapSize));
    ColumnMap columns;
    columns.reserve(captions.size());
    for (const QString &caption : captions) {
        ExportColumn entry {caption, QString(), -1};
        // The first FieldDefs row whose caption is equal, with case counted, gives the field name.
        for (int row = 0; row < FieldDefs::Rows; ++row) {
            if (fieldDefs.caption(row) == caption) {
                entry.name = fieldDefs.name(row);
                break;
            }
        }
        // A caption that no row has, or whose field the table lacks, gets -1 and throws.
        entry.column = entry.name.isEmpty() ? -1 : table.fieldIndex(entry.name);
        if (entry.column < 0)
            throw AppError(
                RecordsetError::ItemNotFound,
                QStringLiteral("Item cannot be found: no loan field has the caption \"%1\"").arg(caption));
        columns << entry;
    }
    return columns;
}

QString exportHeader(const ColumnMap &columns, const QString &DL)
{
    QString header;
    // A delimiter follows every caption, so the captions "A" and "B" with "," give "A,B,".
    for (const ExportColumn &entry : columns)
        header += entry.caption + DL;
    return header;
}

void appendExportValue(QString &line, QStringView value, const QString &DL)
{
    QString kept;
    // Only CR LF pairs are removed, so "a\r\nb" becomes "ab", while a lone CR or LF stays in the
    // value.
    if (value.contains(u"\r\n")) {
        kept = value.toString();
        kept.remove(CrLf);
        value = kept;
    }
    // A quoted value has each quote doubled, so x,"y" with "," becomes "x,""y""".
    if (containsDelimiter(value, DL) || value.startsWith(u'"')) {
        line += QLatin1Char('"');
        for (const QChar c : value) {
            if (c == u'"')
                line += QLatin1Char('"');
            line += c;
        }
        line += QLatin1Char('"');
    } else {
        line += value;
    }
    line += DL;
}

QString doExport(const Recordset &table, const ColumnMap &columns, const QString &DL)
{
    // At EOF there is no current record to read, so this throws instead of reading one.
    if (table.eof())
        throw AppError(RecordsetError::NoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    QString line;
    for (const ExportColumn &entry : columns)
        appendExportValue(line, table.textView(entry.column), DL);
    return line;
}

QString exportText(LoanBook &book, const ColumnMap &columns, const QString &DL, const QStringList *keys,
                   const std::function<void(int count)> &exported)
{
    Recordset &table = book.loans();
    QString text = exportHeader(columns, DL) + CrLf;
    int count = 0;
    // The exported callback gets the running count after each line, starting at 1.
    const auto writeCurrent = [&] {
        text += doExport(table, columns, DL);
        text += CrLf;
        ++count;
        if (exported)
            exported(count);
    };
    if (!keys) {
        // moveFirst is called only when there are records, so an empty table gives just the header
        // line. The table is left at EOF afterwards.
        if (table.recordCount() > 0)
            table.moveFirst();
        for (; !table.eof(); table.moveNext())
            writeCurrent();
        return text;
    }
    for (const QString &key : *keys) {
        // A key that cannot be found throws, and the lines built so far are dropped. A key given
        // twice is exported twice.
        if (!book.moveTo(key))
            throw AppError(RecordsetError::NoCurrentRecord,
                           QStringLiteral("No current record: no record has the key \"%1\"").arg(key));
        writeCurrent();
    }
    return text;
}
