#include "AtomicFile.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

namespace {

bool failed(const QSaveFile &file, WriteFailure step, QString *error, WriteFailure *failure)
{
    if (error)
        *error = file.errorString();
    if (failure)
        *failure = step;
    return false;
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
    QSaveFile file(path);
    // Unbuffered, so that each write reaches the system at once and a failure comes back with the system's
    // reason, rather than as a flush or commit that fails without one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file, WriteFailure::Create, error, failure);
    // A write may stop short where the disk or the size limit is reached; the next attempt then fails and
    // says why.
    qint64 written = 0;
    while (written < contents.size()) {
        const qint64 n = file.write(contents.constData() + written, contents.size() - written);
        if (n <= 0) {
            failed(file, WriteFailure::Write, error, failure);
            file.cancelWriting();
            return false;
        }
        written += n;
    }
#ifndef Q_OS_WIN
    // The temporary file takes the old one's mode; set it before the new contents can be seen by name.
    if (access == FileAccess::OwnerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        failed(file, WriteFailure::Create, error, failure);
        file.cancelWriting();
        return false;
    }
#else
    Q_UNUSED(access);
#endif
    if (!file.commit())
        return failed(file, WriteFailure::Replace, error, failure);
    return true;
}

} // namespace platform
