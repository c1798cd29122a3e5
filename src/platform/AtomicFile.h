#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes a whole file through a temporary file in the same folder that is renamed over the old one, so a
// failed write leaves the old file as it was. Returns false with a description in error on failure.
bool writeFileAtomically(const QString &path, const QByteArray &contents, QString *error = nullptr);

} // namespace platform
