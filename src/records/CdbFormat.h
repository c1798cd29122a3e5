#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <QVariant>

#include <functional>
#include <span>

// The record lines of the two database files shared with the handheld synchronization, "QuandrivolDB.cdb"
// (loans) and "QuandrivolPrefs.cdb" (preferences). The text is single-byte ANSI; every line written ends
// with CR LF. The reader is tolerant: a value it cannot split off stays empty.
//
// A loan line: REC_ID "," STATUS "," then the other values in double quotes separated by "," (quotes
// doubled inside, a CR LF written as \n). A preference line: REC_ID "," STATUS "," then PrefsKey,
// PrefsStr1, PrefsStr2, PrefsStr3 in double quotes without escapes, written and read as they are, then the
// three numbers bare.
namespace CdbFormat {

// How a value sits in a record line; it decides what the value may hold.
enum class Slot {
    RecordId, // bare, up to the first ","
    Status, // bare, up to the following ,"
    Quoted, // loan: quoted, quotes doubled, up to ","; no line break
    Note, // as Quoted, and a CR LF line break is written as \n
    PrefsQuoted, // preferences: quoted, written and read as it is, up to ","
    PrefsLastQuoted, // preferences: the last quoted value, up to ",
};

// Why value would not read back exactly as written in slot (or could not be written in the ANSI code
// page): a phrase that completes "The <column> cannot be saved because it ...", or empty when it would.
// A Note that holds a backslash followed by "n" is refused: it would read back with a line break there.
QString slotProblem(Slot slot, QStringView value);

// A valid REC_ID: "0x" and eight hexadecimal digits. A valid STATUS: exactly one of the four statuses
// "0x0000", "0x0002", "0x0004" and "0x0008".
bool isValidRecordId(QStringView text);
bool isValidStatus(QStringView text);
// REC_ID or STATUS (slot RecordId or Status) as the reader takes it from a line: blanks around it are not
// part of it. A text that is not valid even without them is taken as it stands, blanks and all, so that the
// file gets it back unchanged; valid (when given) then becomes false. An empty text stays empty and valid.
QStringView takeAsRead(Slot slot, QStringView text, bool *valid = nullptr);

// Calls lineFound(View) for each line of text (a QStringView or a QByteArrayView) until it returns false; a
// line ends with CR LF, LF or CR.
template<typename View, typename F> void forEachLine(View text, F &&lineFound)
{
    const qsizetype size = text.size();
    qsizetype lineFeed = -1;
    for (qsizetype pos = 0; pos < size;) {
        // Line feeds are found by a vectorised search, each once; a carriage return can end a line earlier.
        if (lineFeed < pos) {
            lineFeed = text.indexOf('\n', pos);
            if (lineFeed < 0)
                lineFeed = size;
        }
        qsizetype end = lineFeed;
        qsizetype next = lineFeed < size ? lineFeed + 1 : size;
        const qsizetype cr = text.sliced(pos, end - pos).indexOf('\r');
        if (cr >= 0) {
            if (pos + cr + 1 < end)
                next = pos + cr + 1;
            end = pos + cr;
        }
        if (!lineFound(text.sliced(pos, end - pos)))
            return;
        pos = next;
    }
}

// A line that carries a record: it does not begin with "#" and has at least 4 characters.
inline bool isRecordLine(QStringView line)
{
    return line.size() >= 4 && line.front() != u'#';
}

// What a data file's lines are, before anything reads them as records.
struct FileShape
{
    bool hasHeader = false; // the first line that is not blank begins with "#"
    bool hasText = false; // the file holds more than blanks and line ends
    int records = 0; // lines that give REC_ID, STATUS and the key by their separators
    int others = 0; // lines of 4 characters or more that are neither header lines at the top nor records
};
FileShape shapeOf(QByteArrayView file);
// Whether a line (not a header line, at least 4 characters) gives REC_ID, STATUS and the key by their
// separators, as RecordLine::hasKey tells of a split line: a line that does not is no record.
bool givesKey(QByteArrayView line);

// The values of one record line: views into the line, or into text of their own where unescaping changed
// them. Valid while the line is. A value the line could not give is empty.
class RecordLine
{
public:
    qsizetype size() const { return m_values.size(); }
    QStringView value(qsizetype i) const { return m_values.at(i); }
    QStringList toStringList() const;
    // The line's number in its file, from 1 (0 for a line split on its own); set by the file readers.
    int lineNumber() const { return m_lineNumber; }
    void setLineNumber(int line) { m_lineNumber = line; }
    // Whether the line gave REC_ID, STATUS and the key (Key or PrefsKey, empty or not) by their separators:
    // a line that did not is no record, however tolerant the reader is with the values after the key.
    bool hasKey() const { return m_hasKey; }

private:
    friend void splitLoanLine(QStringView line, int valueCount, int noteValue, RecordLine &values);
    friend void splitPrefsLine(QStringView line, RecordLine &values);
    void reset(qsizetype count);
    void setOwn(qsizetype i, QString text);

    QVarLengthArray<QStringView, 32> m_values;
    QList<QString> m_own; // unescaped values; moving a QString keeps its text where it is
    int m_lineNumber = 0;
    bool m_hasKey = false;
};

// Loan record lines. valueCount: REC_ID, STATUS, Key, the loan fields, Other2 and Other3 (25);
// noteValue: the position of the Note among them, or -1.
void splitLoanLine(QStringView line, int valueCount, int noteValue, RecordLine &values);
QStringList splitLoanLine(QStringView line, int valueCount, int noteValue);
// Appends the line and CR LF. Throws AppError when a value cannot be carried (see slotProblem).
// The line in the file's code page, as the data file holds it.
void appendLoanLine(QByteArray &out, std::span<const QStringView> values, int noteValue);
void appendLoanLine(QString &out, std::span<const QStringView> values, int noteValue);
void appendLoanLine(QString &out, const QStringList &values, int noteValue);

// Preference record lines: nine values, PrefsNum1..3 as the text found in the line.
constexpr int PrefsValueCount = 9;
void splitPrefsLine(QStringView line, RecordLine &values);
QStringList splitPrefsLine(QStringView line);
// values: REC_ID, STATUS, the four strings, then the three numbers (float, or invalid when unset: written
// empty). Each number is rounded to a whole number (half away from zero) and written without decimals; a
// number given as a QString (a file's text the table could not hold as a number) is written as it is.
// Appends the line and CR LF. Throws AppError when a value cannot be carried.
void appendPrefsLine(QString &out, const QVariantList &values);
QString formatPrefsNumber(const QVariant &number);

// Calls recordFound for each record line of a file, split; header lines and short lines are skipped.
using RecordFound = std::function<void(const RecordLine &values)>;
void forEachLoanRecord(const QByteArray &file, int valueCount, int noteValue, const RecordFound &recordFound);
void forEachPrefsRecord(const QByteArray &file, const RecordFound &recordFound);

// The whole file, or AppError: 53 "File not found" when it is missing, 75 "Path/File access error" (and
// why) when it cannot be read, is no regular file or is longer than maxBytes (see
// platform::readRegularFile). path is a local path.
QByteArray readFile(const QString &path, qint64 maxBytes);
// The leading header lines of the file (at least; a little more may follow), or the AppError of readFile.
QByteArray readHeaderLines(const QString &path);
// A hash of a file's contents, taken ContentBlock bytes at a time: the reader takes it of the whole file it
// read, the writer of the blocks it wrote, and both come to the same value. It tells a data file touched or
// written again with the same contents from one another program changed.
constexpr qsizetype ContentBlock = 64 * 1024;
class ContentHash
{
public:
    // block: the file's next ContentBlock bytes, or its last (shorter) part.
    void add(QByteArrayView block);
    size_t value() const { return m_value; }

private:
    size_t m_value = 0;
};
size_t contentsHash(QByteArrayView file);

// Text in the ANSI code page; throws AppError naming the first character the code page cannot hold.
QByteArray encode(const QString &text);

} // namespace CdbFormat
