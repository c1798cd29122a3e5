#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class QIODevice;

// The character set an import file's bytes are read in.
enum class ImportEncoding {
    CodePage, // the ANSI code page (also any file of ASCII only)
    Utf8, // a UTF-8 byte-order mark, or valid UTF-8 holding characters beyond ASCII
};

// The import file's bytes as text: UTF-8 (its byte-order mark dropped) when they begin with the mark or are
// valid UTF-8 holding characters beyond ASCII, else the code page. partial: bytes is only the start of the
// file, so a character cut at its end is no reason to doubt UTF-8.
QString decodeImportText(const QByteArray &bytes, ImportEncoding *encoding = nullptr, bool partial = false);

// Why bytes cannot be an import file (a spreadsheet's archive, NUL characters), for a message; empty for
// text.
QString notTextReason(const QByteArray &bytes);

// An import file's lines. A line ends at an LF, a CR LF or a lone CR, so files from Windows, Linux and old
// Macs read alike.
class ImportFile
{
public:
    explicit ImportFile(const QByteArray &bytes);
    // Reads the device to its end.
    static ImportFile read(QIODevice &device);

    ImportEncoding encoding() const { return m_encoding; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next line without its end; valid until the next read. Empty at the end.
    QStringView nextLine();
    // The next record for delimiter DL: the next line, joined with the lines after it while a double-quoted
    // value (splitImportLine) runs on past the line's end, as a spreadsheet writes a cell of several lines;
    // each line end inside the value becomes CR LF. Valid until the next read. A value still open at the end
    // of the file throws AppError naming the line where it opened (the file is read to its end then).
    QStringView nextRecord(QChar DL);
    // The number (from 1) of the first line of what nextLine or nextRecord returned last.
    int lineNumber() const { return m_firstLine; }

private:
    // The line from m_pos, its end, and where the next one starts; sawQuote when it holds a double quote.
    qsizetype lineEnd(bool *sawQuote) const;

    QString m_text;
    ImportEncoding m_encoding = ImportEncoding::CodePage;
    qsizetype m_pos = 0;
    int m_lineNumber = 0; // of the last line read
    int m_firstLine = 0; // of the last record read
    QString m_joined; // a record of several lines
};

// The bytes a sample line is looked for in: enough for any record, little enough to read at once.
constexpr qsizetype SampleBytes = 4096;

// The first line of bytes (the start of a file), decoded as decodeImportText does (the sample line of the
// import dialog).
QString firstImportLine(const QByteArray &bytes);

// True for a line that is empty or only blanks (spaces; a tab is a value separator, not a blank).
bool isBlankImportLine(QStringView line);

// Splits line into values 0 to n - 1 (values is resized to n): false, with values unchanged, for a blank
// line. DL: ',' or a tab. A value that begins with a double quote runs to the next double quote that is
// followed by DL or ends the line; inside it two double quotes stand for one, and a lone double quote
// followed by anything else is kept. Other values run to the next DL. Values beyond n are ignored, missing
// ones are empty; blanks around values are kept. Throws AppError, naming lineNumber, when a quoted value
// never ends.
bool splitImportLine(QStringView line, QStringList &values, int n, QChar DL, int lineNumber);

// Reads the next record of file and splits it (splitImportLine).
bool ReadImportLine(ImportFile &file, QStringList &values, int n, QChar DL);
