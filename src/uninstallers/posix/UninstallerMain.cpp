#include "UninstallerMain.h"

#include "PlatformSystemAccess.h"
#include "QtUserServices.h"
#include "Registry.h"
#include "StreamMessages.h"
#include "UserServicesMessages.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace uninstallers {

namespace {

// The offscreen and minimal platforms show nothing to anyone.
bool isHeadless(const QString &platformName)
{
    return platformName.startsWith(QLatin1String("offscreen"))
        || platformName.startsWith(QLatin1String("minimal"));
}

// A display is named and Qt is not told to show nothing; whether it can be reached is another matter.
bool displayNamed()
{
    if (isHeadless(qEnvironmentVariable("QT_QPA_PLATFORM")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt ends the program when no platform it tries reaches a display (DISPLAY left set under sudo or ssh, a
// display that has gone): offscreen is tried last, and the messages then go to standard error.
void fallBackToOffscreen()
{
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        platforms = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;wayland" : "wayland;xcb";
    qputenv("QT_QPA_PLATFORM", platforms + ";offscreen");
    // The platforms that could not connect are no news to the person reading the messages.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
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
    if (displayNamed()) {
        fallBackToOffscreen();
        QApplication app(argc, argv);
        if (!isHeadless(QGuiApplication::platformName())) {
            platform::QtUserServices ui;
            UserServicesMessages messages(ui);
            return run(uninstaller, messages);
        }
        StreamMessages messages(stderr, isatty(STDIN_FILENO) ? stdin : nullptr);
        return run(uninstaller, messages);
    }
    QCoreApplication app(argc, argv);
    StreamMessages messages(stderr, isatty(STDIN_FILENO) ? stdin : nullptr);
    return run(uninstaller, messages);
}

} // namespace uninstallers
