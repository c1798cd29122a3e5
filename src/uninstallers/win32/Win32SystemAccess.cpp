// RegDeleteTreeW needs Windows Vista or later.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0600
#undef _WIN32_WINNT
// Only raised: a target already at 0x0600 or later is kept as set.
#define _WIN32_WINNT 0x0600
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "Win32SystemAccess.h"

#include "PeVersion.h"

#include <vector>

namespace uninstallers {

namespace {

// Any root other than CurrentUser, LocalMachine included, maps to HKEY_LOCAL_MACHINE.
HKEY rootKey(Root root)
{
    return root == Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Closes the key on every way out.
class Key
{
public:
    Key() = default;
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Call at most once per Key: a second open would overwrite the handle without closing it.
    long open(Root root, const std::wstring &path, REGSAM access)
    {
        return RegOpenKeyExW(rootKey(root), path.c_str(), 0, access, &m_key);
    }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

// A probe: the key is opened with the asked rights and closed again at once. A key that exists but
// refuses full access gives ERROR_ACCESS_DENIED.
long Win32SystemAccess::openKey(Root root, const std::wstring &path, bool fullAccess)
{
    Key key;
    return key.open(root, path, fullAccess ? KEY_ALL_ACCESS : KEY_READ);
}

// Creates the key and any missing parents, or opens an existing one; the handle is closed at once,
// so success means only that the key now exists.
long Win32SystemAccess::createKey(Root root, const std::wstring &path)
{
    HKEY key = nullptr;
    const long result = RegCreateKeyExW(rootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    return result;
}

long Win32SystemAccess::deleteKey(Root root, const std::wstring &path)
{
    // An empty path would empty the whole root.
    if (path.empty())
        return ERROR_INVALID_PARAMETER;
    // Removes the key with all its subkeys and values. The Win32 code comes back unchanged, so a
    // missing key gives ERROR_FILE_NOT_FOUND, which removeProvider counts as removed.
    return RegDeleteTreeW(rootKey(root), path.c_str());
}

// The key is reopened on every call; callers walk index 0, 1, 2 and so on until a code other than
// success, which RegEnumKeyExW gives as ERROR_NO_MORE_ITEMS past the last subkey.
long Win32SystemAccess::enumSubkey(Root root, const std::wstring &path, unsigned index, std::wstring *name)
{
    Key key;
    long result = key.open(root, path, KEY_READ);
    if (result != ERROR_SUCCESS)
        return result;
    wchar_t buffer[256]; // the longest key name is 255 characters
    // In characters, with room for the NUL; on success RegEnumKeyExW sets it to the name's length
    // without the NUL, e.g. 3 for "Foo".
    DWORD length = 256;
    result = RegEnumKeyExW(key.get(), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS)
        name->assign(buffer, length);
    return result;
}

long Win32SystemAccess::enumValue(Root root, const std::wstring &path, unsigned index, std::wstring *name)
{
    Key key;
    long result = key.open(root, path, KEY_QUERY_VALUE);
    if (result != ERROR_SUCCESS)
        return result;
    std::wstring buffer(16384, L'\0'); // value names are at most 16,383 characters
    DWORD length = DWORD(buffer.size());
    result = RegEnumValueW(key.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS)
        name->assign(buffer.data(), length);
    return result;
}

long Win32SystemAccess::readValue(Root root, const std::wstring &path, const std::wstring &name,
                                  RawValue *value)
{
    Key key;
    long result = key.open(root, path, KEY_QUERY_VALUE);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // This first call has no buffer and only reports the type and size in bytes.
    result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<unsigned char> data;
    // The value may grow between two calls: ask again until it fits.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        data.resize(size);
        DWORD got = size;
        result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                  data.empty() ? nullptr : data.data(), &got);
        if (result == ERROR_SUCCESS) {
            data.resize(got);
            value->type = type;
            value->data = std::move(data);
            return ERROR_SUCCESS;
        }
        // On ERROR_MORE_DATA, got holds the size needed now: a value reported as 12 bytes that
        // grew to 20 before the second call makes the next pass allocate 20.
        size = got;
    }
    // Any other code, such as ERROR_FILE_NOT_FOUND for a missing value, leaves *value untouched.
    return result;
}

long Win32SystemAccess::writeValue(Root root, const std::wstring &path, const std::wstring &name,
                                   const RawValue &value)
{
    Key key;
    long result = key.open(root, path, KEY_SET_VALUE);
    if (result != ERROR_SUCCESS)
        return result;
    // Empty data goes as a null pointer with size 0, storing an empty value of the given type.
    return RegSetValueExW(key.get(), name.c_str(), 0, value.type,
                          value.data.empty() ? nullptr : value.data.data(), DWORD(value.data.size()));
}

long Win32SystemAccess::readText(Root root, const std::wstring &path, const std::wstring &name,
                                 std::size_t bufferChars, std::wstring *text)
{
    Key key;
    long result = key.open(root, path, KEY_READ);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD type = 0;
    DWORD bytes = 0;
    result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &bytes);
    if (result != ERROR_SUCCESS)
        return result;
    // Only REG_SZ counts as text; REG_EXPAND_SZ and REG_MULTI_SZ are refused rather than returned
    // unexpanded or cut short.
    if (type != REG_SZ)
        return ERROR_UNSUPPORTED_TYPE;
    // One character more than stored, so that a value written without its NUL still ends in one.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    // In bytes: a value of 3 characters stored without NUL (6 bytes) gets a buffer of 4
    // characters, 8 bytes, whose last one stays NUL.
    DWORD size = DWORD(buffer.size() * sizeof(wchar_t));
    result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE *>(buffer.data()), &size);
    if (result != ERROR_SUCCESS)
        return result;
    // Checked again because the value may be rewritten between the two queries.
    if (type != REG_SZ)
        return ERROR_UNSUPPORTED_TYPE;
    std::wstring stored(buffer.data()); // up to the first NUL
    // bufferChars counts the NUL, and 0 means no limit. With 500, a 499-character text fits, while
    // a 500-character one returns ERROR_MORE_DATA and leaves *text unchanged.
    if (bufferChars != 0 && stored.size() + 1 > bufferChars)
        return ERROR_MORE_DATA;
    *text = stored;
    return ERROR_SUCCESS;
}

long Win32SystemAccess::readNumber(Root root, const std::wstring &path, const std::wstring &name,
                                   std::uint32_t *number)
{
    Key key;
    long result = key.open(root, path, KEY_READ);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    result
        = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&value), &size);
    // A value longer than 4 bytes, such as a REG_QWORD, overflows the buffer; that is reported as
    // a wrong type, not as a size to retry with.
    if (result == ERROR_MORE_DATA)
        return ERROR_UNSUPPORTED_TYPE;
    if (result != ERROR_SUCCESS)
        return result;
    // A shorter value, or any type but REG_DWORD (REG_DWORD_BIG_ENDIAN included), is refused too.
    if (type != REG_DWORD || size != sizeof value)
        return ERROR_UNSUPPORTED_TYPE;
    *number = value;
    return ERROR_SUCCESS;
}

long Win32SystemAccess::writeText(Root root, const std::wstring &path, const std::wstring &name,
                                  const std::wstring &text)
{
    Key key;
    long result = key.open(root, path, KEY_SET_VALUE);
    if (result != ERROR_SUCCESS)
        return result;
    // With 2-byte wchar_t, "abc" is stored as 8 bytes.
    const DWORD bytes = DWORD((text.size() + 1) * sizeof(wchar_t)); // with the terminating NUL
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                          bytes);
}

long Win32SystemAccess::writeNumber(Root root, const std::wstring &path, const std::wstring &name,
                                    std::uint32_t number)
{
    Key key;
    long result = key.open(root, path, KEY_SET_VALUE);
    if (result != ERROR_SUCCESS)
        return result;
    const DWORD value = number;
    // Stored as a 4-byte REG_DWORD, the only form readNumber accepts.
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                          sizeof value);
}

long Win32SystemAccess::deleteFile(const std::wstring &path)
{
    // DeleteFileW fails on a read-only file (ERROR_ACCESS_DENIED) and on a missing one
    // (ERROR_FILE_NOT_FOUND); that error becomes the result.
    return DeleteFileW(path.c_str()) ? ERROR_SUCCESS : long(GetLastError());
}

bool Win32SystemAccess::productVersion(const std::wstring &path, FileVersion *version)
{
    // The system finds the version resource as its version API does (the program mapped as an image
    // resource, then its resource lookup); the bytes found then pass the same checks as our reader applies
    // elsewhere, so both programs judge a file alike.
    HMODULE module
        = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A missing or unloadable file reads as having no version, and *version is left unchanged on
    // every false return.
    if (!module)
        return false;
    std::optional<VersionResource> resource;
    // Resource type 16 is RT_VERSION, the version resource; only the one with id 1 is looked at.
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16))) {
        const DWORD size = SizeofResource(module, found);
        const HGLOBAL loaded = LoadResource(module, found);
        const auto *bytes = loaded ? static_cast<const unsigned char *>(LockResource(loaded)) : nullptr;
        // The bytes live in the loaded module, so they are parsed here, before FreeLibrary unmaps
        // it.
        if (bytes)
            resource = parseVersionBlock(std::span<const unsigned char>(bytes, size), size);
    }
    FreeLibrary(module);
    // A block the parser refuses also yields false.
    if (!resource)
        return false;
    *version = resource->productVersion;
    return true;
}

} // namespace uninstallers
