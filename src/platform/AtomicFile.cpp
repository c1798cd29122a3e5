#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

QString temporaryNameFor(const QString &path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + TemporaryInfix;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return name;
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

bool restrictToOwner(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

bool writeFileAtomically(const QString &path, const QByteArray &contents, QString *error,
                         WriteFailure *failure, FileAccess access)
{
    if (failure)
        *failure = WriteFailure::None;
    const auto fail = [&](WriteFailure step, const QString &reason) {
        if (error)
            *error = reason;
        if (failure)
            *failure = step;
        return false;
    };
    // A temporary file of our own name in the same folder, so that the start-up can tell the program's own
    // leftovers of a killed write from anything else there.
    QFile file;
    QString temporary;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryNameFor(path);
        file.setFileName(temporary);
        // Unbuffered, so that each write reaches the system at once and a failure comes back with the
        // system's reason, rather than as a flush that fails without one.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (QFileInfo::exists(temporary))
            continue;
        return fail(WriteFailure::Create, file.errorString());
    }
    if (!file.isOpen())
        return fail(WriteFailure::Create, file.errorString());
    const auto abandon = [&](WriteFailure step, const QString &reason) {
        file.close();
        QFile::remove(temporary);
        return fail(step, reason);
    };
    // A write may stop short where the disk or the size limit is reached; the next attempt then fails and
    // says why.
    qint64 written = 0;
    while (written < contents.size()) {
        const qint64 n = file.write(contents.constData() + written, contents.size() - written);
        if (n <= 0)
            return abandon(WriteFailure::Write, file.errorString());
        written += n;
    }
#ifndef Q_OS_WIN
    if (::fsync(file.handle()) != 0)
        return abandon(WriteFailure::Write, QString::fromLocal8Bit(std::strerror(errno)));
    // The new file takes the old one's mode (or its owner's alone) before its contents can be seen by name.
    const QFileInfo old(path);
    const bool modeSet = access == FileAccess::OwnerOnly
        ? file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        : !old.exists() || file.setPermissions(old.permissions());
    if (!modeSet)
        return abandon(WriteFailure::Create, file.errorString());
#else
    Q_UNUSED(access);
#endif
    file.close();
    std::error_code renameFailure;
    std::filesystem::rename(fsPath(temporary), fsPath(path), renameFailure);
    if (renameFailure) {
        QFile::remove(temporary);
        return fail(WriteFailure::Replace, QString::fromLocal8Bit(renameFailure.message()));
    }
#ifndef Q_OS_WIN
    // The rename itself reaches the disk too.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    return true;
}

} // namespace platform
