/*
 * Builds a throwaway world for one uninstaller run: a temporary folder holding a file-backed
 * registry store under "registry", a system-access object over that store, and a scripted
 * user-services object wrapped by a message adapter. Tests seed keys through setText and
 * setNumber, call run with an uninstaller function, then inspect the result with keyExists or the
 * raw store bytes from registryFile. Finally, verifyMessagesShown checks that every scripted
 * message was consumed.
 */
#pragma once

#include "FileRegistry.h"
#include "PlatformSystemAccess.h"
#include "ScriptedUserServices.h"
#include "SystemAccess.h"
#include "UninstallerMain.h"
#include "UserServicesMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

// One run's world: a .reg store and a folder for files in a temporary folder, the scripted person behind
// the message boxes.
struct UninstallerRig
{
    // Declared first because registry is initialised from its path; members are built in
    // declaration order, so system and messages can likewise take registry and ui, which come
    // before them.
    QTemporaryDir dir;
    platform::FileRegistry registry {dir.filePath(QStringLiteral("registry"))};
    uninstallers::PlatformSystemAccess system {registry};
    ScriptedUserServices ui;
    uninstallers::UserServicesMessages messages {ui};

    // The store's folder is created here, in the body, after registry was already constructed with
    // its path.
    UninstallerRig() { QDir(dir.path()).mkpath(QStringLiteral("registry")); }

    // A folder inside the temporary folder, created; its local path.
    QString folder(const QString &name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    // Raw bytes of the store file for one root, or an empty array when the file cannot be opened;
    // comparing these before and after a run proves nothing was written.
    QByteArray registryFile(platform::RegRoot root) const
    {
        QFile file(dir.filePath(QStringLiteral("registry/") + platform::FileRegistry::fileName(root)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool keyExists(platform::RegRoot root, const QString &path)
    {
        return registry.openKey(root, path, platform::RegAccess::Read) == platform::RegResult::Success;
    }

    // A failing QCOMPARE returns only from this helper, so the calling test goes on after a failed
    // seed, but the failure is still recorded.
    void setText(platform::RegRoot root, const QString &key, const QString &name, const QString &text)
    {
        QCOMPARE(registry.createKey(root, key), platform::RegResult::Success);
        QCOMPARE(registry.setValue(root, key, name, platform::RegValue::fromString(text)),
                 platform::RegResult::Success);
    }

    void setNumber(platform::RegRoot root, const QString &key, const QString &name, quint32 number)
    {
        QCOMPARE(registry.createKey(root, key), platform::RegResult::Success);
        QCOMPARE(registry.setValue(root, key, name, platform::RegValue::fromDword(number)),
                 platform::RegResult::Success);
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // Succeeds only if the file opens for writing, which truncates earlier content, and every
        // byte is written.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Converts each argument to a wide string in order and calls the uninstaller with the rig's
    // system access, message adapter and caption; its return value is the exit code.
    int run(uninstallers::Uninstaller uninstaller, const QStringList &args, const QString &caption)
    {
        std::vector<std::wstring> items;
        for (const QString &arg : args)
            items.push_back(arg.toStdWString());
        return uninstaller(items, system, messages, caption.toStdWString());
    }

    // Every scripted message was shown.
    void verifyMessagesShown() const
    {
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
    }
};

// Fixtures live under the folder named by QZ_FIXTURES; when the variable is unset the path begins
// at "/uninstallers/".
inline QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("QZ_FIXTURES") + QStringLiteral("/uninstallers/") + name;
}
