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
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return QString();
    const QString folder = QString::fromWCharArray(buffer);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('\\');
}

bool isReadOnly(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

int copyFile(const QString &source, const QString &destination, bool failIfExists, FileAccess)
{
    if (CopyFileW(wide(source).c_str(), wide(destination).c_str(), failIfExists ? TRUE : FALSE))
        return FileResult::Success;
    return resultOf(GetLastError());
}

int deleteFile(const QString &path)
{
    if (DeleteFileW(wide(path).c_str()))
        return FileResult::Success;
    return resultOf(GetLastError());
}

} // namespace platform
