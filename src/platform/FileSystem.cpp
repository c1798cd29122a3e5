/*
 * Portable helpers shared by both platforms: path checks, the text of FileResult codes, and the
 * guarded whole-file read. readRegularFile first runs the mayReadWhole checks, then reads with its
 * own size limit, so a file that grew after the check is still refused.
 */
#include "FileSystem.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

QString toLocalPath(const QString &path)
{
    return path;
}

QString withSeparator(QString folder, QChar separator)
{
#ifdef Q_OS_WIN
    const bool ended = folder.endsWith(u'/') || folder.endsWith(u'\\');
#else
    const bool ended = folder.endsWith(u'/');
#endif
    if (!ended)
        folder += separator;
    return folder;
}

bool pathExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(toLocalPath(path));
    // exists() follows a link, so only isSymLink() catches a link that leads nowhere.
    return info.exists() || info.isSymLink();
}

QString fileResultText(int code)
{
    switch (code) {
    case FileResult::Success:
        return QStringLiteral("The operation completed successfully.");
    case FileResult::FileNotFound:
        return QStringLiteral("The system cannot find the file specified.");
    case FileResult::PathNotFound:
        return QStringLiteral("The system cannot find the path specified.");
    case FileResult::AccessDenied:
        return QStringLiteral("Access is denied.");
    case FileResult::FileExists:
        return QStringLiteral("The file exists.");
    // Failed and any code not listed above share this text.
    default:
        return QStringLiteral("Function failed during execution.");
    }
}

bool isAbsoluteFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    const auto isSeparator = [](QChar c) { return c == u'\\' || c == u'/'; };
    // A drive path needs an ASCII letter, a colon and a separator, as in "C:/x"; "C:x" fails the
    // third test.
    if (folder.size() >= 3 && folder.at(0).isLetter() && folder.at(0).unicode() < 128 && folder.at(1) == u':'
        && isSeparator(folder.at(2)))
        return true;
    // A share needs two separators and then a name: "\\server" passes, "\\\" does not.
    return folder.size() >= 3 && isSeparator(folder.at(0)) && isSeparator(folder.at(1))
        && !isSeparator(folder.at(2));
#else
    return folder.startsWith(u'/');
#endif
}

namespace {

// Stores why when the caller asked for a reason and returns false, so each check ends in one
// return.
bool refused(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

QString tooLong(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("is %1 bytes long, more than the largest file the program reads (%2 bytes)")
        .arg(size)
        .arg(maxBytes);
}

} // namespace

bool mayReadWhole(const QString &path, qint64 maxBytes, QString *reason)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refused(reason, QStringLiteral("does not exist"));
    // isFile() holds for regular files (or links to one) only: a pipe would block the open, a device
    // would never end.
    if (!info.isFile())
        return refused(reason, QStringLiteral("is not a regular file (a folder, a pipe or a device)"));
    if (info.size() > maxBytes)
        return refused(reason, tooLong(info.size(), maxBytes));
    return true;
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *reason)
{
    if (!mayReadWhole(path, maxBytes, reason))
        return false;
    const auto refuse = [reason](const QString &why) { return refused(reason, why); };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be opened: ") + file.errorString());
    // The file may have grown since it was looked at: never more than one byte past the limit is read.
    QByteArray read;
    read.reserve(qsizetype(qMin(file.size(), maxBytes) + 1));
    // Example: with maxBytes 10 and a file grown to 12 bytes, the first read asks for 11,
    // read.size() becomes 11, the loop stops and the check below refuses it.
    while (read.size() <= maxBytes) {
        // (maxBytes - size, not maxBytes + 1 - size: a limit of the largest qint64 must not overflow.)
        const qint64 left = maxBytes - read.size();
        // With under 1 MiB left, one byte past the limit is asked for so that an overlong file
        // shows; otherwise reads go in 1 MiB pieces.
        const QByteArray chunk = file.read(left < (1 << 20) ? left + 1 : qint64(1 << 20));
        if (file.error() != QFileDevice::NoError)
            return refuse(QStringLiteral("cannot be read: ") + file.errorString());
        // An empty piece with no error is the end of the file.
        if (chunk.isEmpty())
            break;
        read += chunk;
    }
    if (read.size() > maxBytes)
        return refuse(tooLong(read.size(), maxBytes));
    if (bytes)
        *bytes = std::move(read);
    return true;
}

} // namespace platform
