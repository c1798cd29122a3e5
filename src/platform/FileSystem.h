#pragma once

#include "AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Win32-style error codes of the file operations.
namespace FileResult {
constexpr int Success = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int FileExists = 80;
constexpr int Failed = 1627;
} // namespace FileResult

// The path as this system's file calls take it: the program builds paths with the system's own separator,
// and a backslash off Windows is an ordinary character of a name (a folder "a\\b" is not "a/b"), so the
// path is returned as it is.
QString toLocalPath(const QString &path);

// folder ending with a separator: as it is when it ends with one of this system's separators ("/", and on
// Windows "\\" too; elsewhere a final backslash belongs to the folder's name), otherwise with separator
// added.
QString withSeparator(QString folder, QChar separator = u'/');

// Whether folder is an absolute path of this system: "/..." off Windows; a drive ("C:\\", "C:/") or a
// network share ("\\\\server\\...") on Windows. A relative one would depend on the working folder.
bool isAbsoluteFolder(const QString &folder);

// True when a listing of pattern (a path whose last part may hold the wildcards * and ?) finds at least
// one file or folder; hidden files do not count. Never fails: any error reads as false.
bool FileExists(const QString &pattern);

// True when path (no wildcards) names an existing file or folder, hidden or not, or a symbolic link even
// when it leads nowhere: the test before asking whether to replace one named file.
bool pathExists(const QString &path);

// Shell folders the program asks for.
constexpr int CSIDL_PERSONAL = 5; // the user's documents folder
constexpr int CSIDL_PROGRAM_FILES = 38; // program files (elsewhere the folder holding the program folder)
// The folder (not created) with a trailing separator; empty when it cannot be resolved.
QString GetSpecialFolder(int csidl);

// Copies source over destination (unless failIfExists). The destination is replaced atomically, and a
// read-only destination, or a source that is no regular file (a pipe, a device), is refused with
// AccessDenied; a large file is copied a piece at a time. The copy keeps the source's permissions, or with
// OwnerOnly is its owner's alone (read and write, and run where the source could be run). Returns a
// FileResult code.
int copyFile(const QString &source, const QString &destination, bool failIfExists = false,
             FileAccess access = FileAccess::Shared);

// Deletes a file. A read-only file (on Windows the attribute; elsewhere a file without any write
// permission bit) is refused with AccessDenied, whoever runs the program. Returns a FileResult code.
int deleteFile(const QString &path);

// True for a file that counts as read-only (see deleteFile).
bool isReadOnly(const QString &path);

// The system's text of a FileResult code ("Access is denied." ...).
QString fileResultText(int code);

// What tells one version of a file from another without reading it: a file replaced by a rename or
// rewritten has another identity, size or modification time.
struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0; // the file's index on Windows
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds on the system's clock, as precise as it keeps them
    bool operator==(const FileStamp &) const = default;
};
FileStamp fileStamp(const QString &path);

// Reads a regular file whole into bytes. Anything else (a folder, a pipe, a device, which could block the
// program or never end) is refused before it is opened, and so is a file of more than maxBytes bytes. On
// refusal or failure the result is false and reason (when given) completes "The file ... ": "is not a
// regular file (a folder, a pipe or a device)", "is N bytes long, more than ...", or the system's reason.
// path is a local path.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *reason = nullptr);
// The checks readRegularFile makes before it opens the file: false, with the same reasons, for a file that is
// missing, no regular file or longer than maxBytes.
bool mayReadWhole(const QString &path, qint64 maxBytes, QString *reason = nullptr);

} // namespace platform
