#include "Process.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

RunResult run(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    RunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // Nobody reads the child's output while we wait: let it go where ours goes instead of filling a pipe.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);

    process.start();
    if (!process.waitForStarted(-1)) {
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
        return result;
    }
    result.started = true;

    // No time limit: the user may spend as long as they like in an installer.
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::CrashExit) {
        result.error = QStringLiteral("\"%1\" crashed: %2").arg(program, process.errorString());
        return result;
    }
    result.exitCode = process.exitCode();
    return result;
}

} // namespace

RunResult RunAndWait(const QString &commandLine, const QString &workingDirectory)
{
    QStringList items = splitCommandLine(commandLine);
    if (items.isEmpty()) {
        RunResult result;
        result.error = QStringLiteral("The command line names no program.");
        return result;
    }
    // Command lines stored by the Windows version use backslashes; keep a path that exists as it is (a
    // backslash is a valid file name character here), otherwise read them as separators.
    QString program = items.takeFirst();
    if (!QFileInfo::exists(program) && program.contains(u'\\'))
        program.replace(u'\\', u'/');
    return run(program, items, workingDirectory);
}

RunResult RunAndWait(const Command &command, const QString &workingDirectory)
{
    QStringList arguments;
    for (const CommandArgument &argument : command.arguments)
        arguments << argument.text;
    return run(command.program, arguments, workingDirectory);
}

} // namespace platform
