#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class QIODevice;

// An import file's lines: the bytes decoded from the ANSI code page; a line ends at a CR or a CR LF, while
// a lone LF stays part of its line.
class ImportFile
{
public:
    explicit ImportFile(const QByteArray &bytes);
    // Reads the device to its end.
    static ImportFile read(QIODevice &device);

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next line without its end; valid until the file goes. Empty at the end.
    QStringView nextLine();
    // The number (from 1) of the line nextLine returned last.
    int lineNumber() const { return m_lineNumber; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    int m_lineNumber = 0;
};

// The first line of the file's bytes, decoded (the sample line of the import dialog).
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

// Reads the next line of file and splits it (splitImportLine).
bool ReadImportLine(ImportFile &file, QStringList &values, int n, QChar DL);
