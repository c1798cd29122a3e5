#pragma once

#include "CdbFormat.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

class Recordset;
namespace CdbFormat {
class RecordLine;
}

// What the loan and preference tables share in loading and saving their database files.
namespace CdbTable {

// The size of the REC_ID and STATUS columns of both tables. The program itself writes identities of 10 and
// statuses of 6 characters, but a value from the file that is not a valid one is kept as it came, however
// long, so that the file gets it back; fixed-length text is not padded, so the size changes nothing else.
constexpr int IdAndStatusSize = std::numeric_limits<int>::max();

// What a load did not take exactly as the file gave it, for the error log: the file, and the line and the
// column of each value.
class LoadReport
{
public:
    // fileName: the file as the program names it.
    explicit LoadReport(const QString &fileName);
    // line: from 1; value: the value's position in the record line, from 0 (-1: the whole line); column: its
    // column name; what: what happened to it.
    void add(int line, int value, const QString &column, const QString &what);
    bool isEmpty() const { return m_count == 0; }
    // The error log's text: one line per value, the first MaxLines of them, then how many more there were.
    QString text() const;

    static constexpr int MaxLines = 100;

private:
    QString m_fileName;
    QStringList m_lines;
    int m_count = 0;
};

// Makes records refuse every text its file could not carry back unchanged; slotOf tells how each column
// sits in a record line. The refusal names the column by its caption: "The Loan Amt cannot be saved
// because it ...".
void refuseWhatTheFileCannotCarry(Recordset &records, std::function<CdbFormat::Slot(int column)> slotOf);

// Adds a record with the values of a record line (in column order), then moves to the first record. REC_ID
// and STATUS are taken without the blanks around them, unless they are not valid even so: then they are
// taken as they stand (CdbFormat::takeAsRead). Every other value is taken as far as its column can hold it:
// a text longer than the column is cut to its size, and a cut text the column refuses (one its file could
// not carry, such as a cut that ends in ",) stays unset, as the tolerant reader leaves any value it cannot
// split off; each of these goes to report, when given. A value as the line gives it needs no check: the
// file carries it back as it was. A number the column cannot hold (beyond the single-precision range, or no
// number) reads as unset and is kept as text for the writer (Recordset::keepNumberText). secretColumn: a
// column whose value (the password) the report names but never shows; -1 for none.
void addRecord(Recordset &records, const CdbFormat::RecordLine &values, LoadReport *report = nullptr,
               int secretColumn = -1);

// The detail a failed load shows below the error: what to try, and the file's full path.
QString loadFailureDetail(const QString &fileName);

// Appends the current record's line (and CR LF) to out, in the file's code page.
using LineWriter = std::function<void(QByteArray &out, Recordset &records)>;

// Writes every record, deleted ones included, in the table's sort order under the header carried over
// from the file now at path (fieldTypes: a type letter per field; typeLetter for description lines the old
// header lacks). The filter is cleared for the walk and restored afterwards. The file is replaced only by a
// complete write: on failure the old file stays whole, and the result is false with the reason in error.
// fileName: path as the program shows it; path: the local path.
// writtenHash: set to the written file's CdbFormat::contentsHash after a complete write.
bool save(Recordset &records, const QString &fileName, const QString &path, const QString &fieldTypes,
          QChar typeLetter, const LineWriter &writeLine, QString *error, size_t *writtenHash = nullptr);

} // namespace CdbTable
