#include "UninstallerMain.h"

#include "PlatformSystemAccess.h"
#include "QtUserServices.h"
#include "Registry.h"
#include "StreamMessages.h"
#include "UserServicesMessages.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace uninstallers {

namespace {

// A display Qt can show message boxes on; the offscreen and minimal platforms show nothing to anyone.
bool displayAvailable()
{
    const QString platformName = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platformName.startsWith(QLatin1String("offscreen"))
        || platformName.startsWith(QLatin1String("minimal")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int run(Uninstaller uninstaller, Messages &messages)
{
    std::vector<std::wstring> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments.at(i).toStdWString());
    const std::wstring caption
        = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdWString();
    const std::unique_ptr<platform::Registry> registry
        = platform::makeSystemRegistry(QCoreApplication::applicationDirPath());
    PlatformSystemAccess system(*registry);
    return uninstaller(args, system, messages, caption);
}

} // namespace

int runUninstaller(int argc, char **argv, Uninstaller uninstaller)
{
    if (displayAvailable()) {
        QApplication app(argc, argv);
        platform::QtUserServices ui;
        UserServicesMessages messages(ui);
        return run(uninstaller, messages);
    }
    QCoreApplication app(argc, argv);
    StreamMessages messages(stderr, isatty(STDIN_FILENO) ? stdin : nullptr);
    return run(uninstaller, messages);
}

} // namespace uninstallers
