#include "AtomicFile.h"
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

// The folder that holds the installed program folder; the build names it.
#ifndef QZ_PROGRAM_FILES_DIR
#define QZ_PROGRAM_FILES_DIR "/opt"
#endif

namespace platform {

namespace {

bool hasWildcards(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The stored mode bits only: the "user" bits follow the effective user, and root may write anything.
constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

} // namespace

bool FileExists(const QString &pattern)
{
    const QString path = toLocalPath(pattern);
    if (path.isEmpty())
        return false;
    if (path.endsWith(QLatin1Char('/'))) // a folder named with its trailing separator
        return QFileInfo(path).isDir();
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!hasWildcards(name))
        return info.exists() && !info.isHidden();
    const QDir dir = info.dir();
    if (!dir.exists())
        return false;
    // To Windows a final ".*" also matches names without a dot ("*.*" is everything).
    QStringList filters {name};
    if (name.endsWith(QLatin1String(".*")))
        filters << name.chopped(2);
    const QStringList found
        = dir.entryList(filters, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    return !found.isEmpty();
}

QString GetSpecialFolder(int csidl)
{
    QString folder;
    if (csidl == CSIDL_PERSONAL)
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    else if (csidl == CSIDL_PROGRAM_FILES)
        folder = QStringLiteral(QZ_PROGRAM_FILES_DIR);
    if (folder.isEmpty())
        return QString();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

FileStamp fileStamp(const QString &path)
{
    FileStamp stamp;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(toLocalPath(path)).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

bool isReadOnly(const QString &path)
{
    const QFileInfo info(toLocalPath(path));
    return info.exists() && !(info.permissions() & kAnyWrite);
}

int copyFile(const QString &source, const QString &destination, bool failIfExists, FileAccess access)
{
    QFile in(toLocalPath(source));
    if (!in.exists())
        return FileResult::FileNotFound;
    const QFileInfo dest(toLocalPath(destination));
    if (dest.exists()) {
        if (failIfExists)
            return FileResult::FileExists;
        if (dest.isDir() || isReadOnly(destination))
            return FileResult::AccessDenied;
    }
    if (!dest.dir().exists())
        return FileResult::PathNotFound;
    // A pipe or a device is no file to copy: reading it may wait for ever or never end.
    if (!QFileInfo(in.fileName()).isFile() || !in.open(QIODevice::ReadOnly))
        return FileResult::AccessDenied;
    // A piece at a time, so that a large file is never held whole.
    AtomicFileWriter out(dest.filePath(), access);
    if (!out.open())
        return FileResult::AccessDenied;
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0)
            return FileResult::Failed;
        if (n == 0)
            break;
        if (!out.write(piece.constData(), n))
            return FileResult::AccessDenied;
    }
    if (!out.commit())
        return FileResult::AccessDenied;
    if (access == FileAccess::Shared)
        QFile::setPermissions(dest.filePath(), in.permissions());
    else if (in.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        QFile::setPermissions(dest.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return FileResult::Success;
}

int deleteFile(const QString &path)
{
    const QFileInfo info(toLocalPath(path));
    if (!info.exists() && !info.isSymLink())
        return info.dir().exists() ? FileResult::FileNotFound : FileResult::PathNotFound;
    if (info.isDir() || isReadOnly(path))
        return FileResult::AccessDenied;
    return QFile::remove(info.filePath()) ? FileResult::Success : FileResult::AccessDenied;
}

} // namespace platform
