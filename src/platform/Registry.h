#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {

// Registry access with the Win32 result codes, so callers read the same on every system.
enum class RegRoot { CurrentUser, LocalMachine };

// Stored value types, numbered as in Win32.
enum class RegType : quint32 { None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

enum class RegAccess { Read, Full };

namespace RegResult {
constexpr long Success = 0;
constexpr long FileNotFound = 2; // missing key or missing value
constexpr long AccessDenied = 5;
constexpr long InvalidParameter = 87;
constexpr long NoMoreItems = 259; // enumeration past the last subkey
constexpr long BadDb = 1009; // the store cannot be read; see Registry::lastErrorText()
} // namespace RegResult

// A value as the system stores it. String types (Sz, ExpandSz, MultiSz) hold UTF-16LE bytes including their
// terminating NULs, as the wide Win32 calls return them; Dword holds 4 little-endian bytes.
struct RegValue
{
    RegType type = RegType::None;
    QByteArray data;

    static RegValue fromString(const QString &text, RegType type = RegType::Sz); // adds the terminating NUL
    static RegValue fromMultiString(const QStringList &items); // each item NUL-ended, then a final NUL
    static RegValue fromDword(quint32 value);
    static RegValue fromBinary(const QByteArray &bytes);
    // The text of a string value (Sz, ExpandSz, MultiSz; empty for other types) decoded from UTF-16LE with
    // exactly one trailing NUL removed: a multi-string keeps its items' NULs ("a\0b\0\0" gives "a\0b\0").
    QString text() const;
    // The first 4 bytes as a little-endian number; shorter data counts as padded with zero bytes.
    quint32 dword() const;
};

// Key paths use backslashes ("Software\Orlenquist\Quandrivol"); names are matched without regard to case.
class Registry
{
public:
    virtual ~Registry() = default;

    // Succeeds when the key exists and the access is allowed.
    virtual long openKey(RegRoot root, const QString &path, RegAccess access) = 0;
    // Creates the key and any missing parents; succeeds when the key already exists.
    virtual long createKey(RegRoot root, const QString &path) = 0;
    // Deletes the key with all its subkeys and values.
    virtual long deleteKeyTree(RegRoot root, const QString &path) = 0;
    // The name of the subkey at index (0-based, in the order the store keeps); NoMoreItems past the last.
    virtual long enumSubkey(RegRoot root, const QString &path, int index, QString *name) = 0;
    // The name of the value at index (0-based, in the order the store keeps; "" is the key's default
    // value); NoMoreItems past the last.
    virtual long enumValue(RegRoot root, const QString &path, int index, QString *name) = 0;
    // FileNotFound for a missing key or a missing value: open the key first to tell them apart.
    virtual long queryValue(RegRoot root, const QString &path, const QString &name, RegValue *value) = 0;
    // The key must exist; needs full access.
    virtual long setValue(RegRoot root, const QString &path, const QString &name, const RegValue &value) = 0;
    virtual long deleteValue(RegRoot root, const QString &path, const QString &name) = 0;

    // A readable description of the last failure (for BadDb: the file and line that could not be read).
    virtual QString lastErrorText() const = 0;
};

// The registry of this system: Win32 on Windows; elsewhere the file-backed store in registryDirectory(),
// whose HKEY_LOCAL_MACHINE starts as a copy of <programDir>/installer.reg.
std::unique_ptr<Registry> makeSystemRegistry(const QString &programDir);

// $QUANDRIVOL_REGISTRY_DIR when set, else $XDG_CONFIG_HOME/Orlenquist/registry (~/.config when unset).
QString registryDirectory();

} // namespace platform
