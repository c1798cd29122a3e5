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

// Writes a whole file through a temporary file in the same folder that is renamed over the old one, so a
// failed write leaves the old file as it was. Returns false on failure, with the system's reason in error
// ("No space left on device", "File too large", "Permission denied" ...) and the step in failure.
bool writeFileAtomically(const QString &path, const QByteArray &contents, QString *error = nullptr,
                         WriteFailure *failure = nullptr);

} // namespace platform
