#pragma once

#include <QString>
#include <QStringList>

#include <limits>

namespace platform {
class Registry;
class UserServices;
} // namespace platform

// The product's names, as every message and file uses them.
namespace Product {
inline const QString Name = QStringLiteral("Quandrivol");
inline const QString Version = QStringLiteral("5.0.1");
// The caption of the program's own message boxes and main window.
inline const QString AppTitle = QStringLiteral("Quandrivol Zuza");
inline const QString DefaultWebSite = QStringLiteral("www.orlenquist.example");
inline const QString DefaultSupportEmail = QStringLiteral("support@orlenquist.example");
} // namespace Product

// The values that exist once for the whole run, created by main and passed by reference (each test builds
// its own). Folders end with a separator.
struct ProgramValues
{
    QString DataPath;
    QString AppPath;
    QString IniPath;
    QString BackupPath;
    QString InstallType; // "Palm", "WM", "BB" or "Win"
    QString CurrentPassword;
    bool RestoreDone = false;
    bool RetrieveDone = false;
    bool CopyPending = false;
    int PrintRange = 0;
    int PrintFormat = 1;
    bool PrintNewPage = false;
    // The most bytes a file read whole may hold (LoanBook::LargestFile); 0 until the loan book sets it.
    qint64 LargestFile = 0;
    // LargestFile, or no limit before the loan book has set it.
    qint64 readLimit() const { return LargestFile > 0 ? LargestFile : std::numeric_limits<qint64>::max(); }
    // Messages of failures that every read would meet again (an unreadable settings file): told once a run.
    QStringList FailuresTold;
    // How long the splash window stays at least while the program starts, in milliseconds.
    int SplashTime = 1500;

    // Where the error message sends the user for help; settings "SupportWebSite" and "SupportEmail" of the
    // settings file's "Main" section override them (LoadSupportSettings).
    QString SupportWebSite = Product::DefaultWebSite;
    QString SupportEmail = Product::DefaultSupportEmail;

    platform::UserServices *ui = nullptr;
    platform::Registry *registry = nullptr;
};
