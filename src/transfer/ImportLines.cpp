#include "ImportLines.h"

#include "AnsiCodec.h"
#include "AppError.h"

#include <QIODevice>

ImportFile::ImportFile(const QByteArray &bytes)
    : m_text(platform::AnsiCodec::decode(bytes))
{
}

ImportFile ImportFile::read(QIODevice &device)
{
    return ImportFile(device.readAll());
}

QStringView ImportFile::nextLine()
{
    ++m_lineNumber;
    if (atEnd())
        return QStringView();
    const qsizetype start = m_pos;
    qsizetype end = m_text.indexOf(QLatin1Char('\r'), start);
    if (end < 0)
        end = m_text.size();
    m_pos = end + 1;
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\n'))
        ++m_pos;
    return QStringView(m_text).sliced(start, end - start);
}

QString firstImportLine(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\r');
    return platform::AnsiCodec::decode(end < 0 ? bytes : bytes.left(end));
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
                    throw AppError(ErrorNumber::InvalidProcedureCall,
                                   QStringLiteral("Line %1: the double quote that opens value %2 is never "
                                                  "closed by a double quote followed by the delimiter")
                                       .arg(lineNumber)
                                       .arg(i + 1));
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
    const QStringView line = file.nextLine();
    return splitImportLine(line, values, n, DL, file.lineNumber());
}
