/*
 * Turns the platform's reported version into a display name and builds the About box text.
 * GetOSName fills an OsVersion: on Windows from the kernel version's major, minor and build parts,
 * elsewhere from the system's product name. OsName maps that through a table of known versions.
 * AboutInfoText joins the program's values, that name and five registry reads into CR LF lines.
 */
#include "AboutInfo.h"

#include "ConfigRegistry.h"
#include "ProgramValues.h"
#include "RegistryValues.h"

#include <QSysInfo>

QString OsName(const OsVersion &v)
{
    switch (v.family) {
    case OsVersion::Windows9x:
        // Only the minor number tells the 9x versions apart; major is never read in this family.
        switch (v.minor) {
        case 0:
            return QStringLiteral("Windows 95");
        case 10:
            return QStringLiteral("Windows 98");
        case 90:
            return QStringLiteral("Windows Millennium");
        default:
            return QStringLiteral("Unknown 1");
        }
    case OsVersion::WindowsNT:
        switch (v.major) {
        case 3:
            return QStringLiteral("Windows NT 3.51");
        case 4:
            return QStringLiteral("Windows NT 4.0");
        case 5:
            // 5.0 is Windows 2000; any other minor of 5, such as 5.1 or 5.2, gives XP.
            return v.minor == 0 ? QStringLiteral("Windows 2000") : QStringLiteral("Windows XP");
        case 6:
            // 6.1 to 6.3 are Windows 7, 8 and 8.1, which report version 6 too.
            switch (v.minor) {
            case 1:
                return QStringLiteral("Windows 7");
            case 2:
                return QStringLiteral("Windows 8");
            case 3:
                return QStringLiteral("Windows 8.1");
            default:
                // 6.0, and any minor above 3, gives Vista.
                return QStringLiteral("Windows Vista");
            }
        case 7:
            return QStringLiteral("Windows 7");
        case 10:
            // Windows 11 still reports 10.0; its builds start at 22000.
            return v.build >= 22000 ? QStringLiteral("Windows 11") : QStringLiteral("Windows 10");
        default:
            return QStringLiteral("Unknown 2");
        }
    case OsVersion::Other:
        break;
    }
    // Reached for the Other family: the system's own name, or "Failed" when it is empty.
    return v.otherName.isEmpty() ? QStringLiteral("Failed") : v.otherName;
}

QString GetOSName()
{
    OsVersion version;
#ifdef Q_OS_WIN
    // On Windows the family is always NT. A missing part reads as an empty string, so toInt gives
    // 0. For example, "10.0.22631" gives 10, 0 and 22631, which is "Windows 11", and "6.1" gives
    // build 0, which is "Windows 7".
    version.family = OsVersion::WindowsNT;
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    version.major = parts.value(0).toInt();
    version.minor = parts.value(1).toInt();
    version.build = parts.value(2).toInt();
#else
    // Off Windows the family stays Other, so only the product name counts.
    version.otherName = QSysInfo::prettyProductName();
#endif
    return OsName(version);
}

QString AboutInfoText(ProgramValues &program, const QString &osName)
{
    const QString crlf = QStringLiteral("\r\n");
    // Each lookup reads one value under the product key, with "na" as the default passed in.
    const auto registry = [&](platform::RegRoot root, const QString &name) {
        return ReadRegistryValue(program, root, ProductRegistryKey, name, QStringLiteral("na")).toString();
    };
    const QString &type = program.InstallType;
    // Any other install type, the empty one included, is shown as "Unknown".
    const QString platformName = type == QLatin1String("Palm") ? QStringLiteral("Windows PC and Palm OS")
        : type == QLatin1String("WM")  ? QStringLiteral("Windows PC and Windows Mobile")
        : type == QLatin1String("BB")  ? QStringLiteral("Windows PC and Blackberry")
        : type == QLatin1String("Win") ? QStringLiteral("Windows PC Only")
                                       : QStringLiteral("Unknown");
    using platform::RegRoot;
    // A blank line (two CR LFs) separates the program group, the folders and the registry values,
    // and the text itself ends with one.
    return QStringLiteral("Application: ") + Product::AppTitle + crlf + QStringLiteral("Version: ")
        + Product::Version + crlf + QStringLiteral("Platform: ") + platformName + crlf
        + QStringLiteral("OS: ") + osName + crlf + crlf + QStringLiteral("Data Path: ") + program.DataPath
        + crlf + QStringLiteral("Program Path: ") + program.AppPath + crlf + crlf
        + QStringLiteral("HKLM\\app_path: ") + registry(RegRoot::LocalMachine, QStringLiteral("app_path"))
        + crlf + QStringLiteral("HKLM\\install_date: ")
        + registry(RegRoot::LocalMachine, QStringLiteral("install_date")) + crlf
        + QStringLiteral("HKLM\\install_type: ")
        + registry(RegRoot::LocalMachine, QStringLiteral("install_type")) + crlf
        + QStringLiteral("HKCU\\install_date: ")
        + registry(RegRoot::CurrentUser, QStringLiteral("install_date")) + crlf
        + QStringLiteral("HKCU\\install_type: ")
        + registry(RegRoot::CurrentUser, QStringLiteral("install_type")) + crlf + crlf;
}
