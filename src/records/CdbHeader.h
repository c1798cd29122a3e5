#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// The header lines ("#...") at the top of a database file.
namespace CdbHeader {
// The lines of a file's header, in order.
inline const QString CdbId = QStringLiteral("#CDBID: ZELK");
inline const QString MajorRevision = QStringLiteral("#MAJREV: 2");
inline const QString MinorRevision = QStringLiteral("#MINREV: 0");
inline const QString SyncMode = QStringLiteral("#SYNCMODE: MERGE");

// The header of a file that has none to carry forward: every line of the data model, with the counts and
// one description line per field (fieldTypes holds a type letter, "S" or "N", per field). No final CR LF.
QString fullHeader(int recordCount, const QString &fieldTypes);

// The header for the file at local path about to be written: BuildHeader over the file's present header,
// or fullHeader when the file cannot be read or holds no header line. typeLetter is the letter of the
// description lines BuildHeader adds.
QString headerForFile(const QString &path, int recordCount, const QString &fieldTypes, QChar typeLetter);
} // namespace CdbHeader

// The header of the file about to be written, carried over from oldFile (the file now on disk): its header
// lines with "#RECCNT:" set to recordCount, "#FLDCNT:" to fieldCount and "#SYNCMODE:" forced to MERGE,
// identical neighbouring lines collapsed, and description lines of typeLetter added for the fields after the
// last one the old header describes. No final CR LF.
QString BuildHeader(const QByteArray &oldFile, int recordCount, int fieldCount, QChar typeLetter);
