/*
 * On Windows the browser is the program the shell associates with the given page file. It is
 * started through the shell's open verb, with the address as its whole parameter string and the
 * given window as owner.
 */
#include "WebBrowser.h"

#include <QDir>

#include <shellapi.h>
#include <windows.h>

// Windows names the browser through the program registered for an .html file, and starts it with the
// address as its parameter.

namespace platform {

bool browserFoundThroughPageFile()
{
    return true;
}

QString FindWebBrowser(const QString &pageFile)
{
    // Zeroed and one longer than MAX_PATH, so the found path always ends with a terminating zero.
    wchar_t found[MAX_PATH + 1] = {};
    const std::wstring file = QDir::toNativeSeparators(pageFile).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(FindExecutableW(file.c_str(), nullptr, found));
    // FindExecutableW returns a value above 32 on success; 32 or below is an error code.
    if (result <= 32)
        return {};
    return QString::fromWCharArray(found);
}

bool StartWebBrowser(const QString &browser, const QString &address, const QString &workingFolder,
                     quintptr ownerWindow, QString *why)
{
    const std::wstring program = QDir::toNativeSeparators(browser).toStdWString();
    const std::wstring parameters = address.toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(workingFolder).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open",
                                                                program.c_str(), parameters.c_str(),
                                                                folder.c_str(), SW_SHOWNORMAL));
    // As with FindExecutableW, 32 or below is an error code, which the message reports.
    if (result <= 32) {
        if (why)
            *why = QStringLiteral("Cannot start \"%1\" (error %2).").arg(browser).arg(qint64(result));
        return false;
    }
    return true;
}

} // namespace platform
