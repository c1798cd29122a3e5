/*
 * Windows versions of the file helpers, built on the wide-character Win32 calls: paths go through
 * wide(), which turns slashes into backslashes, and resultOf turns GetLastError values into
 * FileResult codes.
 */
#include "FileSystem.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace platform {

namespace {

std::wstring wide(const QString &s)
{
    return QDir::toNativeSeparators(s).toStdWString();
}

// Only the five errors that FileResult names map through; any other system error becomes Failed.
int resultOf(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return FileResult::Success;
    case ERROR_FILE_NOT_FOUND:
        return FileResult::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
        return FileResult::PathNotFound;
    case ERROR_ACCESS_DENIED:
        return FileResult::AccessDenied;
    case ERROR_FILE_EXISTS:
        return FileResult::FileExists;
    default:
        return FileResult::Failed;
    }
}

} // namespace

bool FileExists(const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    QString p = pattern;
    if (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('*'); // a folder named with its separator: any entry, "." included, means it exists
    WIN32_FIND_DATAW data;
    // The loop walks the matches until one is neither hidden nor system, so a pattern that matches
    // only hidden files reads as false.
    HANDLE h = FindFirstFileW(wide(p).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    do {
        if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            found = true;
            break;
        }
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return found;
}

QString GetSpecialFolder(int csidl)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // SHGFP_TYPE_CURRENT asks for the folder's present location; on any failure the result is
    // empty.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return QString();
    const QString folder = QString::fromWCharArray(buffer);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('\\');
}

FileStamp fileStamp(const QString &path)
{
    FileStamp stamp;
    // Access 0 with FILE_FLAG_BACKUP_SEMANTICS lets folders open too, and the share flags keep the
    // open from blocking other programs' reads, writes or deletes.
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return stamp;
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileInformationByHandle(file, &info)) {
        stamp.exists = true;
        stamp.device = info.dwVolumeSerialNumber;
        stamp.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // FILETIME counts 100-nanosecond units, so multiplying by 100 gives nanoseconds; for
        // example, 3 units become 300.
        stamp.modified
            = ((qint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime)
            * 100;
    }
    CloseHandle(file);
    return stamp;
}

bool isReadOnly(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // A path whose attributes cannot be read, such as a missing one, counts as not read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

int copyFile(const QString &source, const QString &destination, bool failIfExists, FileAccess)
{
    if (CopyFileW(wide(source).c_str(), wide(destination).c_str(), failIfExists ? TRUE : FALSE))
        return FileResult::Success;
    // GetLastError is read straight after the failing call, before another system call can change
    // it.
    return resultOf(GetLastError());
}

int deleteFile(const QString &path)
{
    if (DeleteFileW(wide(path).c_str()))
        return FileResult::Success;
    return resultOf(GetLastError());
}

} // namespace platform
