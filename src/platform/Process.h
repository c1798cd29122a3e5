#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Splits a Windows command line into the program and its arguments by the Windows rules (those of the C
// runtime's argv parsing): blanks separate, double quotes group, 2n backslashes before a quote give n
// backslashes and open/close the quote, 2n+1 give n backslashes and a literal quote, "" inside quotes is a
// literal quote. The program name (first item) ends at the first blank outside quotes; backslashes in it
// are kept as they are.
QStringList splitCommandLine(const QString &commandLine);

struct RunResult
{
    bool started = false;
    int exitCode = -1;
    QString error; // why it did not start or did not end normally
};

// Starts the program of the command line without a shell, with the arguments as split above, and waits
// until it ends. workingDirectory may be empty (the current one).
RunResult RunAndWait(const QString &commandLine, const QString &workingDirectory = QString());

// One argument of a Command, and whether the Windows command line puts it in double quotes.
struct CommandArgument
{
    QString text;
    bool quoted = false;
};

// A program and its arguments. On Windows it runs as commandLine() writes it, with the quoting as given;
// elsewhere the arguments reach the program exactly as they are, never through a joined command line, so a
// path may hold any character (a double quote, a backslash).
struct Command
{
    QString program;
    QList<CommandArgument> arguments;

    // The program in double quotes, then each argument after a blank, quoted where asked: the log's form
    // and the Windows command line.
    QString commandLine() const;
};
RunResult RunAndWait(const Command &command, const QString &workingDirectory = QString());

} // namespace platform
