#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "UninstallerMain.h"

#include "Win32Messages.h"
#include "Win32SystemAccess.h"

namespace uninstallers {

namespace {

// The program's file name without its folder and extension.
std::wstring programName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace

int runUninstaller(int, char **, Uninstaller uninstaller)
{
    // The wide command line, split by the system's own rules; argv would hold it in the ANSI code page.
    std::vector<std::wstring> args;
    int count = 0;
    if (wchar_t **items = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.emplace_back(items[i]);
        LocalFree(items);
    }
    Win32SystemAccess system;
    Win32Messages messages;
    return uninstaller(args, system, messages, programName());
}

} // namespace uninstallers
