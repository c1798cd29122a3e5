#pragma once

#include "CdbFormat.h"

#include <QChar>
#include <QString>

#include <functional>

class Recordset;
namespace CdbFormat {
class RecordLine;
}

// What the loan and preference tables share in loading and saving their database files.
namespace CdbTable {

// Makes records refuse every text its file could not carry back unchanged; slotOf tells how each column
// sits in a record line. The refusal names the column by its caption: "The Loan Amt cannot be saved
// because it ...".
void refuseWhatTheFileCannotCarry(Recordset &records, std::function<CdbFormat::Slot(int column)> slotOf);

// Adds a record with the values of a record line (in column order), then moves to the first record. Each
// value is taken as far as its column can hold it: a text longer than the column is cut to its size, a value
// the column refuses (a number that is not one, a text its file could not carry) stays unset, as the
// tolerant reader leaves any value it cannot split off.
void addRecord(Recordset &records, const CdbFormat::RecordLine &values);

// The detail a failed load shows below the error: what to try, and the file's full path.
QString loadFailureDetail(const QString &fileName);

// Appends the current record's line (and CR LF) to out.
using LineWriter = std::function<void(QString &out, Recordset &records)>;

// Writes every record, deleted ones included, in the table's sort order under the header carried over
// from the file now at path (fieldTypes: a type letter per field; typeLetter for description lines the old
// header lacks). The filter is cleared for the walk and restored afterwards. The file is replaced only by a
// complete write: on failure the old file stays whole, and the result is false with the reason in error.
// fileName: path as the program shows it; path: the local path.
bool save(Recordset &records, const QString &fileName, const QString &path, const QString &fieldTypes,
          QChar typeLetter, const LineWriter &writeLine, QString *error);

} // namespace CdbTable
