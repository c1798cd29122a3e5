#pragma once

#include "Registry.h"

namespace platform {

// The portable registry: one ".reg" text file ("Windows Registry Editor Version 5.00") per root,
// HKEY_CURRENT_USER.reg and HKEY_LOCAL_MACHINE.reg in a folder. Each change rewrites its file atomically;
// each call sees changes that other programs made to the files. A root whose file has no write permission
// is read-only: full access, creation, deletion and writes are refused with AccessDenied.
class FileRegistry : public Registry
{
public:
    // hklmSeed: the file copied to HKEY_LOCAL_MACHINE.reg when the folder has none (may be empty).
    explicit FileRegistry(const QString &directory, const QString &hklmSeed = QString());
    ~FileRegistry() override;

    long openKey(RegRoot root, const QString &path, RegAccess access) override;
    long createKey(RegRoot root, const QString &path) override;
    long deleteKeyTree(RegRoot root, const QString &path) override;
    long enumSubkey(RegRoot root, const QString &path, int index, QString *name) override;
    long enumValue(RegRoot root, const QString &path, int index, QString *name) override;
    long queryValue(RegRoot root, const QString &path, const QString &name, RegValue *value) override;
    long setValue(RegRoot root, const QString &path, const QString &name, const RegValue &value) override;
    long deleteValue(RegRoot root, const QString &path, const QString &name) override;
    QString lastErrorText() const override;

    static QString fileName(RegRoot root); // "HKEY_CURRENT_USER.reg" / "HKEY_LOCAL_MACHINE.reg"

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
