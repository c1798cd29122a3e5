#include "Process.h"

namespace platform {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList items;
    const qsizetype n = commandLine.size();
    qsizetype i = 0;

    // CreateProcess skips leading blanks when it looks for the program, so do we.
    while (i < n && isBlank(commandLine[i]))
        ++i;
    if (i == n)
        return items;

    // The program name: quotes only group, backslashes are path separators and stay as they are.
    QString program;
    bool inQuotes = false;
    for (; i < n; ++i) {
        const QChar c = commandLine[i];
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && isBlank(c))
            break;
        else
            program += c;
    }
    items << program;

    // The arguments.
    for (;;) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i == n)
            break;

        QString arg;
        inQuotes = false;
        while (i < n) {
            qsizetype backslashes = 0;
            while (i < n && commandLine[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && commandLine[i] == u'"') {
                arg += QString(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    arg += u'"'; // escaped quote
                } else if (inQuotes && i + 1 < n && commandLine[i + 1] == u'"') {
                    arg += u'"'; // "" inside quotes: a literal quote, still quoted
                    ++i;
                } else {
                    inQuotes = !inQuotes;
                }
                ++i;
                continue;
            }
            // Backslashes not followed by a quote are literal.
            arg += QString(backslashes, u'\\');
            if (i == n || (!inQuotes && isBlank(commandLine[i])))
                break;
            arg += commandLine[i];
            ++i;
        }
        items << arg;
    }
    return items;
}

QString Command::commandLine() const
{
    QString line = QLatin1Char('"') + program + QLatin1Char('"');
    for (const CommandArgument &argument : arguments) {
        line += QLatin1Char(' ');
        line += argument.quoted ? QLatin1Char('"') + argument.text + QLatin1Char('"') : argument.text;
    }
    return line;
}

} // namespace platform
