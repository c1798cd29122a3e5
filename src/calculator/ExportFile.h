#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class UserServices;
}

// The steps the two delimited exports (the schedule's and the records') share around their file.

// A custom delimiter the ANSI code page cannot hold is refused with "Invalid Delimiter": true when refused.
bool refuseDelimiter(platform::UserServices &services, const QString &delimiter);

// "File Exists" for a file that is there, hidden ones too; Enter keeps it. True when the export may go on.
bool mayReplace(platform::UserServices &services, const QString &path);

// Writes the export atomically (a failure part-way leaves an older file as it was). A file that cannot be
// created there (a folder of that name, a read-only file, a missing or closed folder) gets "File Open Error"
// and false; any other failure throws AppError with the system's reason.
bool writeExportFile(platform::UserServices &services, const QString &path, const QByteArray &bytes);
// The same check before anything is computed: false after "File Open Error".
bool checkExportFile(platform::UserServices &services, const QString &path);
