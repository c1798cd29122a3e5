#include "Process.h"

#include <QDir>

#include <string>

#include <windows.h>

namespace platform {

RunResult RunAndWait(const QString &commandLine, const QString &workingDirectory)
{
    RunResult result;
    const QString program = splitCommandLine(commandLine).value(0);
    if (program.isEmpty()) {
        result.error = QStringLiteral("The command line names no program.");
        return result;
    }

    // CreateProcessW may write into the command line, so it gets its own writable copy.
    std::wstring cmd = commandLine.toStdWString();
    const std::wstring dir = QDir::toNativeSeparators(workingDirectory).toStdWString();

    STARTUPINFOW si = {};
    si.cb = DWORD(sizeof si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        const DWORD code = GetLastError();
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, qt_error_string(int(code)));
        return result;
    }
    result.started = true;
    CloseHandle(pi.hThread);

    // No time limit: the user may spend as long as they like in an installer.
    DWORD exitCode = 0;
    if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0
        && GetExitCodeProcess(pi.hProcess, &exitCode))
        result.exitCode = int(exitCode);
    else
        result.error
            = QStringLiteral("Cannot wait for \"%1\": %2").arg(program, qt_error_string(int(GetLastError())));
    CloseHandle(pi.hProcess);
    return result;
}

RunResult RunAndWait(const Command &command, const QString &workingDirectory)
{
    return RunAndWait(command.commandLine(), workingDirectory);
}

} // namespace platform
