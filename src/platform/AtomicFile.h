#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

// Where a failed atomic write stopped.
enum class WriteFailure {
    None,
    Create, // the temporary file could not be created (folder missing, no permission)
    Write, // writing the contents failed (disk full, file-size limit)
    Replace, // the finished file could not take the place of the old one
};

// Who may read a file the program writes. The data folder's files may hold the password: they are the
// user's alone (mode 0600 on Linux; on Windows the user's profile folders already are).
enum class FileAccess {
    Shared, // as the system makes new files (exports, reports saved where the user chose)
    OwnerOnly,
};

// The temporary file of a write is named path + TemporaryInfix + six letters or digits: a program killed
// in mid-write leaves one of these and nothing else.
inline const QString TemporaryInfix = QStringLiteral(".qztmp.");

// Writes a whole file through a temporary file in the same folder that is renamed over the old one, so a
// failed write leaves the old file as it was. The new contents and the rename reach the disk before it
// returns. Returns false on failure, with the system's reason in error
// ("No space left on device", "File too large", "Permission denied" ...) and the step in failure.
// access: OwnerOnly gives the file (a rewritten one too) to its owner alone before it takes the old one's
// place.
bool writeFileAtomically(const QString &path, const QByteArray &contents, QString *error = nullptr,
                         WriteFailure *failure = nullptr, FileAccess access = FileAccess::Shared);

// The same write, given piece by piece: open(), write() as often as needed, then commit() puts the file in
// place. A writer destroyed before a successful commit() removes its temporary file and leaves the old file
// as it was. After a failure every further call fails; errorString() and failure() tell the first reason.
// On Linux the system is asked to start writing each finished megabyte to the disk at once, so that little
// is left for commit() to wait for.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString &path, FileAccess access = FileAccess::Shared);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    bool open();
    bool write(const char *data, qsizetype size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool commit();

    QString errorString() const { return m_error; }
    WriteFailure failure() const { return m_failure; }

private:
    bool fail(WriteFailure step, const QString &reason);
    void abandon();

    QString m_path;
    FileAccess m_access;
    QString m_temporary;
    QFile m_file;
    qint64 m_written = 0;
    qint64 m_sentToDisk = 0; // bytes the system was asked to write out already
    bool m_committed = false;
    QString m_error;
    WriteFailure m_failure = WriteFailure::None;
};

// Gives an existing file to its owner alone (see FileAccess); false when the system refuses.
bool restrictToOwner(const QString &path);

} // namespace platform
