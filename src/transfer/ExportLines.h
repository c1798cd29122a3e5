#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class FieldDefs;
class LoanBook;
class Recordset;

// One chosen column of an export: its caption as chosen, the loan column's internal name and its position in
// the loan table.
struct ExportColumn
{
    QString caption;
    QString name;
    int column = -1;
};

// The chosen columns in order.
using ColumnMap = QList<ExportColumn>;

// The most columns an export takes (a field may be chosen more than once).
constexpr int ColumnMapSize = 100;

// The columns for the chosen captions: each caption names the first field-table row (0..20) with exactly
// that caption. Throws AppError for more than ColumnMapSize captions or a caption that names no loan column.
ColumnMap BuildColumnMap(const FieldDefs &fieldDefs, const Recordset &table, const QStringList &captions);

// The header line: every caption followed by DL, never quoted; without the line end.
QString exportHeader(const ColumnMap &columns, const QString &DL);

// Appends one value and DL to line. CR LF pairs are removed; a value that contains DL (letter case
// ignored; an empty DL counts as contained in every non-empty value) or begins with a double quote is
// written between double quotes with each of its double quotes doubled, so that the import and
// spreadsheets read it back as it was.
void appendExportValue(QString &line, QStringView value, const QString &DL);

// The export line of the table's current record for columns, with DL after every value, without the line
// end. Throws AppError when the table has no current record.
QString doExport(const Recordset &table, const ColumnMap &columns, const QString &DL);

// The whole export file as text: the header line and one line per record, each ending with CR LF. keys:
// the records to export in this order (each found by LoanBook::moveTo), or null for every record the loan
// table shows, in its order. exported(count) runs after each record line. Throws AppError when a key names
// no record.
QString exportText(LoanBook &book, const ColumnMap &columns, const QString &DL, const QStringList *keys,
                   const std::function<void(int count)> &exported = {});
