/*
 * Produces the "#" header text written at the top of a database file, either built fresh from the
 * fixed header constants or carried over from the header now on disk. headerForFile reads the
 * present file's header lines and hands them to BuildHeader, which walks only the leading "#"
 * lines. BuildHeader rewrites the record count, field count and sync mode lines, drops a line
 * equal to the one before it, then adds description lines for fields the old header does not
 * cover. Any read failure, or a file that does not begin with "#", falls back to fullHeader.
 * Neither result ends with CR LF.
 */
#include "CdbHeader.h"

#include "AnsiCodec.h"
#include "CdbFormat.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString fieldLine(int number, QChar typeLetter)
{
    return QStringLiteral("#FLDNUM:%1 TYPE:%2 SIZE:0").arg(number).arg(typeLetter);
}

// The number a final "#FLDNUM:" line gives in its 9th and 10th characters, read by their leading digits.
int describedFields(const QString &lastLine)
{
    int number = 0;
    for (const QChar c : QStringView(lastLine).mid(8, 2)) {
        // The ASCII bound keeps digitValue at 0 to 9, since isDigit also accepts other Unicode
        // digits.
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        number = number * 10 + c.digitValue();
    }
    return number;
}

} // namespace

QString BuildHeader(const QByteArray &oldFile, int recordCount, int fieldCount, QChar typeLetter)
{
    QString header;
    QString previous;
    bool first = true;
    // Only the header lines are decoded: the records after them may be megabytes.
    CdbFormat::forEachLine(QByteArrayView(oldFile), [&](QByteArrayView line) {
        if (!line.startsWith('#'))
            return false;
        QString handled;
        if (line.startsWith("#RECCNT:"))
            handled = QStringLiteral("#RECCNT: %1").arg(recordCount);
        else if (line.startsWith("#SYNCMODE:"))
            handled = CdbHeader::SyncMode;
        else if (line.startsWith("#FLDCNT:"))
            handled = QStringLiteral("#FLDCNT: %1").arg(fieldCount);
        else
            handled = platform::AnsiCodec::decode(line.toByteArray());
        // Only neighbouring repeats are dropped; equal lines further apart both stay.
        if (first || handled != previous)
            header += handled + CrLf;
        previous = handled;
        first = false;
        return true;
    });
    for (int number = describedFields(previous) + 1; number <= fieldCount; ++number)
        header += fieldLine(number, typeLetter) + CrLf;
    if (header.endsWith(CrLf))
        header.chop(2);
    return header;
}

namespace CdbHeader {

QString fullHeader(int recordCount, const QString &fieldTypes)
{
    QStringList lines {CdbId,
                       MajorRevision,
                       MinorRevision,
                       QStringLiteral("#FLDCNT: %1").arg(fieldTypes.size()),
                       QStringLiteral("#RECCNT: %1").arg(recordCount),
                       SyncMode};
    for (qsizetype i = 0; i < fieldTypes.size(); ++i)
        lines.append(fieldLine(int(i + 1), fieldTypes.at(i)));
    return lines.join(CrLf);
}

QString headerForFile(const QString &path, int recordCount, const QString &fieldTypes, QChar typeLetter)
{
    QByteArray old;
    try {
        old = CdbFormat::readHeaderLines(path);
    } catch (...) {
        return fullHeader(recordCount, fieldTypes);
    }
    // Without a header line there is nothing to carry forward; the handheld tools need the whole header.
    if (!old.startsWith('#'))
        return fullHeader(recordCount, fieldTypes);
    return BuildHeader(old, recordCount, int(fieldTypes.size()), typeLetter);
}

} // namespace CdbHeader
