#include "FileSystem.h"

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
    default:
        return QStringLiteral("Function failed during execution.");
    }
}

} // namespace platform
