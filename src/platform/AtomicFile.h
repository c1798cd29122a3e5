#pragma once

#include <QByteArray>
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

// Gives an existing file to its owner alone (see FileAccess); false when the system refuses.
bool restrictToOwner(const QString &path);

} // namespace platform
