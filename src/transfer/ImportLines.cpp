#include "ImportLines.h"

#include "AnsiCodec.h"
#include "AppError.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QString CrLf = QStringLiteral("\r\n");

AppError unclosedQuote(int lineNumber, int value)
{
    return AppError(
        ErrorNumber::InvalidProcedureCall,
        QStringLiteral("Line %1: the double quote that opens value %2 is never closed by a double "
                       "quote followed by the delimiter or a line end")
            .arg(lineNumber)
            .arg(value + 1));
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString decodeImportText(const QByteArray &bytes, ImportEncoding *encoding, bool partial)
{
    const bool marked = bytes.startsWith(Utf8Mark);
    if (marked || !isAscii(bytes)) {
        // Bytes that are no UTF-8 flag an error; a whole file cut inside a character is none either, while
        // the start of a file may end inside one.
        QStringConverter::Flags flags = QStringConverter::Flag::ConvertInitialBom;
        if (!partial)
            flags |= QStringConverter::Flag::Stateless;
        QStringDecoder utf8(QStringConverter::Utf8, flags);
        const QString text = utf8.decode(marked ? bytes.sliced(Utf8Mark.size()) : bytes);
        if (marked || !utf8.hasError()) {
            if (encoding)
                *encoding = ImportEncoding::Utf8;
            return text;
        }
    }
    if (encoding)
        *encoding = ImportEncoding::CodePage;
    return platform::AnsiCodec::decode(bytes);
}

QString notTextReason(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06"))
        return QStringLiteral(
            "it is a compressed archive, as a spreadsheet's own file (.ods, .xlsx) is.  Save "
            "the sheet as text (CSV) and import that file");
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return QStringLiteral("it holds NUL characters, which a text file in UTF-8 or the code page never "
                              "holds");
    return QString();
}

ImportFile::ImportFile(const QByteArray &bytes)
{
    m_text = decodeImportText(bytes, &m_encoding);
}

ImportFile ImportFile::read(QIODevice &device)
{
    return ImportFile(device.readAll());
}

qsizetype ImportFile::lineEnd(bool *sawQuote) const
{
    const QChar *data = m_text.constData();
    const qsizetype size = m_text.size();
    bool quote = false;
    qsizetype i = m_pos;
    for (; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\r' || c == u'\n')
            break;
        if (c == u'"')
            quote = true;
    }
    if (sawQuote)
        *sawQuote = quote;
    return i;
}

QStringView ImportFile::nextLine()
{
    ++m_lineNumber;
    m_firstLine = m_lineNumber;
    if (atEnd())
        return QStringView();
    const qsizetype start = m_pos;
    const qsizetype end = lineEnd(nullptr);
    m_pos = end + 1;
    if (end < m_text.size() && m_text.at(end) == u'\r' && m_pos < m_text.size() && m_text.at(m_pos) == u'\n')
        ++m_pos;
    return QStringView(m_text).sliced(start, end - start);
}

namespace {

// Follows a line's values under the splitting rule of splitImportLine. inQuote: the line begins inside a
// double-quoted value (one begun on an earlier line), and on return ends inside one; value: the index
// (from 0) of the value the line begins in, and on return the one it ends in.
void followValues(QStringView line, QChar DL, bool &inQuote, int &value)
{
    const qsizetype size = line.size();
    qsizetype pos = 0;
    for (;;) {
        if (!inQuote) {
            // At the start of a value.
            if (pos < size && line[pos] == u'"') {
                inQuote = true;
                ++pos;
                continue;
            }
            const qsizetype end = line.indexOf(DL, pos);
            if (end < 0)
                return;
            pos = end + 1;
            ++value;
            continue;
        }
        const qsizetype quote = line.indexOf(u'"', pos);
        if (quote < 0)
            return;
        if (quote + 1 == size) {
            inQuote = false;
            return;
        }
        const QChar next = line[quote + 1];
        if (next == DL) {
            inQuote = false;
            pos = quote + 2;
            ++value;
        } else {
            pos = next == u'"' ? quote + 2 : quote + 1;
        }
    }
}

} // namespace

QStringView ImportFile::nextRecord(QChar DL)
{
    QStringView line = nextLine();
    // Only a line with a double quote can run on.
    if (line.indexOf(u'"') < 0)
        return line;
    bool inQuote = false;
    int value = 0;
    followValues(line, DL, inQuote, value);
    if (!inQuote)
        return line;
    const int first = m_lineNumber;
    m_joined = line.toString();
    while (inQuote && !atEnd()) {
        const QStringView more = nextLine();
        m_joined += CrLf;
        m_joined += more;
        followValues(more, DL, inQuote, value);
    }
    m_firstLine = first;
    // Also in a value beyond those imported: the rest of the file would vanish in it unseen.
    if (inQuote)
        throw unclosedQuote(first, value);
    return m_joined;
}

QString firstImportLine(const QByteArray &bytes)
{
    const QString text = decodeImportText(bytes, nullptr, true);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    return text.left(end);
}

bool isBlankImportLine(QStringView line)
{
    for (const QChar c : line) {
        if (c != u' ')
            return false;
    }
    return true;
}

bool splitImportLine(QStringView line, QStringList &values, int n, QChar DL, int lineNumber)
{
    if (isBlankImportLine(line))
        return false;
    values.resize(n);
    const qsizetype size = line.size();
    qsizetype pos = 0;
    bool ended = false; // the line has no more values
    for (int i = 0; i < n; ++i) {
        if (ended) {
            values[i].clear();
            continue;
        }
        if (pos < size && line[pos] == u'"') {
            QString value;
            qsizetype from = pos + 1;
            for (;;) {
                const qsizetype quote = line.indexOf(u'"', from);
                if (quote < 0)
                    throw unclosedQuote(lineNumber, i);
                value += line.sliced(from, quote - from);
                if (quote + 1 == size) {
                    ended = true;
                    break;
                }
                const QChar next = line[quote + 1];
                if (next == DL) {
                    pos = quote + 2;
                    break;
                }
                // A doubled quote is one quote of the value; a lone one that ends nothing is kept.
                value += QLatin1Char('"');
                from = next == u'"' ? quote + 2 : quote + 1;
            }
            values[i] = value;
            continue;
        }
        const qsizetype end = line.indexOf(DL, pos, Qt::CaseInsensitive);
        if (end < 0) {
            values[i] = line.sliced(pos).toString();
            ended = true;
        } else {
            values[i] = line.sliced(pos, end - pos).toString();
            pos = end + 1;
        }
    }
    return true;
}

bool ReadImportLine(ImportFile &file, QStringList &values, int n, QChar DL)
{
    const QStringView line = file.nextRecord(DL);
    return splitImportLine(line, values, n, DL, file.lineNumber());
}
