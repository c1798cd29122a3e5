/*
 * Reads and writes one key of an INI-style profile file through the wide Win32 profile calls, with
 * the path turned into native separators first. The read returns the number of characters copied.
 * The write returns 1 or 0, and on 0 gives the system's error text.
 */
#include "PrivateProfile.h"

#include <QDir>

#include <vector>
#include <windows.h>

namespace platform {

int readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                      QString *result, int size, const QString &path)
{
    // A size of zero or less still gets one character of room, so the call has space for its
    // terminating NUL and copies an empty result.
    std::vector<wchar_t> buffer(size_t(qMax(size, 1)), L'\0');
    const DWORD copied = GetPrivateProfileStringW(
        section.toStdWString().c_str(), key.toStdWString().c_str(), defaultValue.toStdWString().c_str(),
        buffer.data(), DWORD(buffer.size()), QDir::toNativeSeparators(path).toStdWString().c_str());
    if (result)
        *result = QString::fromWCharArray(buffer.data(), int(copied));
    return int(copied);
}

int writeProfileString(const QString &section, const QString &key, const QString &value, const QString &path,
                       QString *reason)
{
    if (WritePrivateProfileStringW(section.toStdWString().c_str(), key.toStdWString().c_str(),
                                   value.toStdWString().c_str(),
                                   QDir::toNativeSeparators(path).toStdWString().c_str()))
        return 1;
    // The reason is written only when the write failed and the caller passed somewhere to put it.
    if (reason)
        *reason = qt_error_string(int(GetLastError()));
    return 0;
}

} // namespace platform
