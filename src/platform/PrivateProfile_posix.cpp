#include "PrivateProfile.h"

#include "AnsiCodec.h"
#include "AtomicFile.h"
#include "FileSystem.h"

#include <QFile>
#include <QStringList>

#include <limits>

namespace platform {

namespace {

struct IniLines
{
    QStringList lines;
    bool endsWithLineEnd = true;
};

// The whole file as lines. Only a regular file is read: a pipe would stop the program. (The settings' own
// helpers refuse a file too long for a settings file before they come here.)
bool readLines(const QString &path, IniLines *out, QString *reason = nullptr)
{
    QByteArray bytes;
    if (!readRegularFile(toLocalPath(path), std::numeric_limits<qint64>::max() - 1, &bytes, reason)) {
        if (reason)
            *reason = QStringLiteral("the file ") + *reason;
        return false;
    }
    const QString text = AnsiCodec::decode(bytes);
    out->lines = text.split(QLatin1Char('\n'));
    out->endsWithLineEnd = text.endsWith(QLatin1Char('\n'));
    if (out->endsWithLineEnd)
        out->lines.removeLast();
    for (QString &line : out->lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return true;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool splitKeyLine(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

// Index range [begin, end) of the body of the first section named section; begin = -1 when missing.
void findSection(const QStringList &lines, const QString &section, qsizetype *begin, qsizetype *end)
{
    *begin = -1;
    *end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines.at(i));
        if (name.isNull())
            continue;
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            *begin = i + 1;
    }
}

qsizetype findKey(const QStringList &lines, qsizetype begin, qsizetype end, const QString &key,
                  QString *value)
{
    for (qsizetype i = begin; i < end; ++i) {
        QString k, v;
        if (splitKeyLine(lines.at(i), &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = v;
            return i;
        }
    }
    return -1;
}

// Like the system call, a value in matching quotes is given without them.
QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

int readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                      QString *result, int size, const QString &path)
{
    QString value = defaultValue;
    IniLines ini;
    if (readLines(path, &ini)) {
        qsizetype begin, end;
        findSection(ini.lines, section, &begin, &end);
        QString found;
        if (begin >= 0 && findKey(ini.lines, begin, end, key, &found) >= 0)
            value = unquote(found);
    }
    const int room = qMax(0, size - 1);
    if (value.size() > room)
        value.truncate(room);
    if (result)
        *result = value;
    return int(value.size());
}

int writeProfileString(const QString &section, const QString &key, const QString &value, const QString &path,
                       QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return 0;
    };
    // A line break would split the entry and read back as something else.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return fail(QStringLiteral("the value holds a line break"));
    if (key.contains(QLatin1Char('=')) || key.trimmed().isEmpty() || section.contains(QLatin1Char(']')))
        return fail(QStringLiteral("the name of the setting cannot be written"));
    IniLines ini;
    QString unread;
    if (!readLines(path, &ini, &unread)) {
        if (QFile::exists(toLocalPath(path)))
            return fail(unread);
        ini = IniLines();
    }
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype begin, end;
    findSection(ini.lines, section, &begin, &end);
    if (begin < 0) {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines.append(QString());
        ini.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        ini.lines.append(entry);
    } else {
        const qsizetype at = findKey(ini.lines, begin, end, key, nullptr);
        if (at >= 0) {
            ini.lines[at] = entry;
        } else {
            // After the section's last entry, before the blank lines that separate it from the next.
            qsizetype insertAt = end;
            while (insertAt > begin && ini.lines.at(insertAt - 1).trimmed().isEmpty())
                --insertAt;
            ini.lines.insert(insertAt, entry);
        }
    }
    bool ok = false;
    QString text = ini.lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    const QByteArray bytes = AnsiCodec::encode(text, &ok);
    if (!ok)
        return fail(QStringLiteral("the value holds a character the code page cannot hold"));
    // The settings files live in the data folder: the user's alone like the rest of it.
    QString written;
    if (!writeFileAtomically(toLocalPath(path), bytes, &written, nullptr, FileAccess::OwnerOnly))
        return fail(written.isEmpty() ? QStringLiteral("the file could not be written") : written);
    return 1;
}

} // namespace platform
