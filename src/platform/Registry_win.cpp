// RegDeleteTreeW needs Windows Vista or later.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0601
#undef _WIN32_WINNT
// Raised to 0x0601 only when undefined or lower, so a higher target set by the build is kept.
#define _WIN32_WINNT 0x0601
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "Registry.h"

#include <iterator>
#include <string>

namespace platform {

namespace {

// Any root other than CurrentUser maps to HKEY_LOCAL_MACHINE.
HKEY rootKey(RegRoot root)
{
    return root == RegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// On Windows, wchar_t is 16 bits, so the UTF-16 units pass through unchanged.
std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// Closes the key when it goes out of scope, whatever path the call takes.
class KeyHandle
{
public:
    KeyHandle() = default;
    // Not copyable, so each open key is closed exactly once.
    KeyHandle(const KeyHandle &) = delete;
    KeyHandle &operator=(const KeyHandle &) = delete;
    ~KeyHandle()
    {
        if (m_key)
            RegCloseKey(m_key);
    }

    // Lets a Reg*Ex call store the opened key directly into this holder.
    HKEY *out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Each method opens its key afresh and closes it on return, so no handle outlives a call. Every
// result passes through report, which returns the Win32 code unchanged; these codes match the
// RegResult constants.
class WinRegistry : public Registry
{
public:
    // Opens the key only to test existence and access; the handle is closed again immediately.
    long openKey(RegRoot root, const QString &path, RegAccess access) override
    {
        KeyHandle key;
        const REGSAM sam = access == RegAccess::Full ? KEY_ALL_ACCESS : KEY_READ;
        return report(RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, sam, key.out()), root, path);
    }

    long createKey(RegRoot root, const QString &path) override
    {
        KeyHandle key;
        // Non-volatile, so the key persists after a restart; whether it was created or already
        // existed is not asked.
        return report(RegCreateKeyExW(rootKey(root), wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
                      root, path);
    }

    long deleteKeyTree(RegRoot root, const QString &path) override
    {
        // An empty path would empty the whole root rather than delete one key.
        if (path.isEmpty())
            return report(ERROR_INVALID_PARAMETER, root, path);
        return report(RegDeleteTreeW(rootKey(root), wide(path).c_str()), root, path);
    }

    long enumSubkey(RegRoot root, const QString &path, int index, QString *name) override
    {
        // A null name or a negative index gives InvalidParameter (87) without touching the
        // registry.
        if (!name || index < 0)
            return report(ERROR_INVALID_PARAMETER, root, path);
        KeyHandle key;
        LONG result = RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, key.out());
        if (result != ERROR_SUCCESS)
            return report(result, root, path);
        // The extra character leaves room for the NUL; on return, length counts the characters
        // without it.
        wchar_t buffer[256]; // key names are at most 255 characters
        DWORD length = DWORD(std::size(buffer));
        result = RegEnumKeyExW(key.get(), DWORD(index), buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_SUCCESS)
            *name = QString::fromWCharArray(buffer, int(length));
        return report(result, root, path);
    }

    long enumValue(RegRoot root, const QString &path, int index, QString *name) override
    {
        if (!name || index < 0)
            return report(ERROR_INVALID_PARAMETER, root, path);
        KeyHandle key;
        LONG result = RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, KEY_QUERY_VALUE, key.out());
        if (result != ERROR_SUCCESS)
            return report(result, root, path);
        // Sized for the longest value name plus its NUL.
        std::wstring buffer(16384, L'\0'); // value names are at most 16,383 characters
        DWORD length = DWORD(buffer.size());
        result = RegEnumValueW(key.get(), DWORD(index), buffer.data(), &length, nullptr, nullptr, nullptr,
                               nullptr);
        if (result == ERROR_SUCCESS)
            *name = QString::fromWCharArray(buffer.data(), int(length));
        return report(result, root, path);
    }

    long queryValue(RegRoot root, const QString &path, const QString &name, RegValue *value) override
    {
        KeyHandle key;
        LONG result = RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, KEY_QUERY_VALUE, key.out());
        if (result != ERROR_SUCCESS)
            return report(result, root, path);
        const std::wstring valueName = wide(name);
        // Most values fit in the first 1024 bytes; only larger ones need the retry below.
        QByteArray data(1024, Qt::Uninitialized);
        DWORD type = REG_NONE;
        DWORD size = DWORD(data.size());
        result = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE *>(data.data()), &size);
        // The value may grow between the two calls, so ask again until it fits.
        while (result == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA, size holds the number of bytes the value needs right now.
            data.resize(qsizetype(size));
            result = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE *>(data.data()), &size);
        }
        // With a null value the call only tells whether the value exists.
        if (result == ERROR_SUCCESS && value) {
            // Cuts the buffer to the bytes actually stored: "ab" as Sz leaves 6 bytes.
            data.resize(qsizetype(size));
            // Any Win32 type number is kept as it is, including ones RegType does not name.
            value->type = RegType(type);
            value->data = data;
        }
        return report(result, root, path);
    }

    long setValue(RegRoot root, const QString &path, const QString &name, const RegValue &value) override
    {
        KeyHandle key;
        // The key is opened, not created, so a missing key gives FileNotFound.
        LONG result = RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, KEY_SET_VALUE, key.out());
        if (result != ERROR_SUCCESS)
            return report(result, root, path);
        result = RegSetValueExW(key.get(), wide(name).c_str(), 0, DWORD(value.type),
                                reinterpret_cast<const BYTE *>(value.data.constData()),
                                DWORD(value.data.size()));
        return report(result, root, path);
    }

    long deleteValue(RegRoot root, const QString &path, const QString &name) override
    {
        KeyHandle key;
        // A missing value gives FileNotFound from RegDeleteValueW.
        LONG result = RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, KEY_SET_VALUE, key.out());
        if (result != ERROR_SUCCESS)
            return report(result, root, path);
        return report(RegDeleteValueW(key.get(), wide(name).c_str()), root, path);
    }

    // A successful call does not clear this text, so it always describes the most recent failure.
    QString lastErrorText() const override { return m_lastError; }

private:
    // Keeps the system's own description of a failure for lastErrorText().
    long report(LONG result, RegRoot root, const QString &path)
    {
        // On success, m_lastError keeps the previous failure's text.
        if (result == ERROR_SUCCESS)
            return RegResult::Success;
        wchar_t *message = nullptr;
        // With the allocate flag, the system allocates the buffer itself and stores its address
        // through the pointer passed, hence the cast; LocalFree releases it below.
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, DWORD(result), 0, reinterpret_cast<wchar_t *>(&message), 0, nullptr);
        // trimmed() removes the line break that system messages end with; when there is no message
        // text, this gives "Error 5" for code 5.
        const QString text = length ? QString::fromWCharArray(message, int(length)).trimmed()
                                    : QStringLiteral("Error %1").arg(result);
        if (message)
            LocalFree(message);
        // The result reads like "HKEY_LOCAL_MACHINE\Software\X: " followed by the system's text.
        const QString keyName = (root == RegRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER\\")
                                                              : QStringLiteral("HKEY_LOCAL_MACHINE\\"))
            + path;
        m_lastError = QStringLiteral("%1: %2").arg(keyName, text);
        return long(result);
    }

    QString m_lastError;
};

} // namespace

std::unique_ptr<Registry> makeSystemRegistry(const QString &programDir)
{
    Q_UNUSED(programDir); // the system registry needs no seed: the installer wrote HKEY_LOCAL_MACHINE
    // The Windows registry holds no state of its own in this object; each call opens its key
    // afresh.
    return std::make_unique<WinRegistry>();
}

} // namespace platform
