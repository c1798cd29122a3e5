#pragma once

#include <QString>

struct ProgramValues;

// The operating system as the platform reports it.
struct OsVersion
{
    enum Family { Windows9x, WindowsNT, Other };
    Family family = Other;
    int major = 0;
    int minor = 0;
    int build = 0;
    QString otherName; // the system's own name, for a family other than Windows
};

// The name of a Windows version ("Windows 95" ... "Windows 11"; "Unknown 1" / "Unknown 2" for a version
// the table does not know) or, off Windows, the system's own name ("Failed" when it has none).
QString OsName(const OsVersion &version);
// OsName of the system this program runs on.
QString GetOSName();

// The About box's information text: application, version, platform, OS, folders and the installation's
// registry values ("na" for a missing key, nothing for a missing value), each line ended by CR LF.
QString AboutInfoText(ProgramValues &program, const QString &osName);
