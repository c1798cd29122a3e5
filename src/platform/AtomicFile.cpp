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

AtomicFileWriter::AtomicFileWriter(const QString &path, FileAccess access)
    : m_path(path)
    , m_access(access)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!m_committed)
        abandon();
}

bool AtomicFileWriter::fail(WriteFailure step, const QString &reason)
{
    if (m_failure == WriteFailure::None) {
        m_failure = step;
        m_error = reason;
    }
    abandon();
    return false;
}

void AtomicFileWriter::abandon()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

bool AtomicFileWriter::open()
{
    if (m_failure != WriteFailure::None || m_file.isOpen() || m_committed)
        return false;
    // A temporary file of our own name in the same folder, so that the start-up can tell the program's own
    // leftovers of a killed write from anything else there.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temporary = temporaryNameFor(m_path);
        m_file.setFileName(temporary);
        // Unbuffered, so that each write reaches the system at once and a failure comes back with the
        // system's reason, rather than as a flush that fails without one.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_temporary = temporary;
            return true;
        }
        if (QFileInfo::exists(temporary))
            continue;
        return fail(WriteFailure::Create, m_file.errorString());
    }
    return fail(WriteFailure::Create, m_file.errorString());
}

bool AtomicFileWriter::write(const char *data, qsizetype size)
{
    if (!m_file.isOpen())
        return false;
    // A write may stop short where the disk or the size limit is reached; the next attempt then fails and
    // says why.
    qsizetype done = 0;
    while (done < size) {
        const qint64 n = m_file.write(data + done, size - done);
        if (n <= 0)
            return fail(WriteFailure::Write, m_file.errorString());
        done += n;
    }
    m_written += size;
#ifdef Q_OS_LINUX
    // The disk writes the finished part while the rest is being made; commit() then waits for little.
    constexpr qint64 Stretch = 1024 * 1024;
    if (m_written - m_sentToDisk >= Stretch) {
        ::sync_file_range(m_file.handle(), m_sentToDisk, m_written - m_sentToDisk, SYNC_FILE_RANGE_WRITE);
        m_sentToDisk = m_written;
    }
#endif
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!m_file.isOpen())
        return false;
#ifndef Q_OS_WIN
    if (::fsync(m_file.handle()) != 0)
        return fail(WriteFailure::Write, QString::fromLocal8Bit(std::strerror(errno)));
    // The new file takes the old one's mode (or its owner's alone) before its contents can be seen by name.
    const QFileInfo old(m_path);
    const bool modeSet = m_access == FileAccess::OwnerOnly
        ? m_file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        : !old.exists() || m_file.setPermissions(old.permissions());
    if (!modeSet)
        return fail(WriteFailure::Create, m_file.errorString());
#endif
    m_file.close();
    std::error_code renameFailure;
    std::filesystem::rename(fsPath(m_temporary), fsPath(m_path), renameFailure);
    if (renameFailure)
        return fail(WriteFailure::Replace, QString::fromLocal8Bit(renameFailure.message()));
    m_temporary.clear();
    m_committed = true;
#ifndef Q_OS_WIN
    // The rename itself reaches the disk too.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &contents, QString *error,
                         WriteFailure *failure, FileAccess access)
{
    AtomicFileWriter file(path, access);
    const bool written = file.open() && file.write(contents) && file.commit();
    if (error && !written)
        *error = file.errorString();
    if (failure)
        *failure = file.failure();
    return written;
}

} // namespace platform
