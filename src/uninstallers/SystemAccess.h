#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace uninstallers {

// Win32 result codes: the adapters of every system answer with these.
namespace Result {
constexpr long Success = 0;
constexpr long FileNotFound = 2; // missing key, value or file
constexpr long AccessDenied = 5;
constexpr long MoreData = 234; // a text longer than the caller's buffer
constexpr long NoMoreItems = 259; // enumeration past the last subkey
constexpr long UnsupportedType = 1630; // the value exists with another type
} // namespace Result

enum class Root { CurrentUser, LocalMachine };

// The separator of file paths on the system the program runs on (key paths always use backslashes).
#ifdef _WIN32
constexpr wchar_t kPathSeparator = L'\\';
#else
constexpr wchar_t kPathSeparator = L'/';
#endif

// The product version of a file, as its version resource states it.
struct FileVersion
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;
};

// A registry value as stored: its type (REG_SZ = 1, REG_DWORD = 4, ...; any number) and its bytes.
struct RawValue
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
};

// The registry and the files, as little of them as the uninstallers use. Key paths use backslashes; key
// and value names match without regard to case. Every call returns a Result code.
class SystemAccess
{
public:
    virtual ~SystemAccess() = default;

    // Succeeds when the key exists and the access is allowed.
    virtual long openKey(Root root, const std::wstring &path, bool fullAccess) = 0;
    // Creates the key and any missing parents; succeeds when it exists already.
    virtual long createKey(Root root, const std::wstring &path) = 0;
    // Deletes the key with its subkeys and values.
    virtual long deleteKey(Root root, const std::wstring &path) = 0;
    // The name of the subkey at index (from 0); NoMoreItems past the last.
    virtual long enumSubkey(Root root, const std::wstring &path, unsigned index, std::wstring *name) = 0;
    // The name of the value at index (from 0; "" is the default value); NoMoreItems past the last.
    virtual long enumValue(Root root, const std::wstring &path, unsigned index, std::wstring *name) = 0;
    // Any value, with its type and bytes as stored.
    virtual long readValue(Root root, const std::wstring &path, const std::wstring &name, RawValue *value)
        = 0;
    // Writes a value with the type and bytes given; the key must exist.
    virtual long writeValue(Root root, const std::wstring &path, const std::wstring &name,
                            const RawValue &value)
        = 0;
    // A REG_SZ value. bufferChars counts the terminating NUL (0: any length); a longer text gives MoreData.
    virtual long readText(Root root, const std::wstring &path, const std::wstring &name,
                          std::size_t bufferChars, std::wstring *text)
        = 0;
    // A REG_DWORD value.
    virtual long readNumber(Root root, const std::wstring &path, const std::wstring &name,
                            std::uint32_t *number)
        = 0;
    // Writes a REG_SZ value with its terminating NUL; the key must exist.
    virtual long writeText(Root root, const std::wstring &path, const std::wstring &name,
                           const std::wstring &text)
        = 0;
    // Writes a 4-byte REG_DWORD value; the key must exist.
    virtual long writeNumber(Root root, const std::wstring &path, const std::wstring &name,
                             std::uint32_t number)
        = 0;

    // Deletes a file; a read-only file gives AccessDenied.
    virtual long deleteFile(const std::wstring &path) = 0;
    // False when the file is missing or has no readable version resource.
    virtual bool productVersion(const std::wstring &path, FileVersion *version) = 0;
};

enum class MessageKind {
    Error, // OK button, stop icon
    Information, // OK button, information icon
    Question, // Yes and No buttons, question icon
};

// Message boxes. Texts use CR LF (or CR, LF, LF) between lines, as the programs write them.
class Messages
{
public:
    virtual ~Messages() = default;
    // Shows text with caption; true when a question was answered Yes.
    virtual bool show(MessageKind kind, const std::wstring &text, const std::wstring &caption) = 0;
};

// What the exit code tells an installer script.
namespace ExitCode {
constexpr int Done = 0; // the work was done, or there was nothing to remove
constexpr int Failed = 1; // an error message was shown
constexpr int Declined = 2; // the person answered No
} // namespace ExitCode

} // namespace uninstallers
