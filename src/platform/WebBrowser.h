#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The user's web browser, as the desktop names it.

// True where the desktop finds the browser through the type of a page on disk (Windows): the caller then
// writes such a page and passes it to FindWebBrowser.
bool browserFoundThroughPageFile();

// The program that opens web pages: on Windows the program registered for the page file, elsewhere the
// freedesktop.org desktop entry registered for https addresses (or else for HTML pages). Empty when the
// desktop has none.
QString FindWebBrowser(const QString &pageFile);

// Starts browser (as FindWebBrowser named it) on address, in workingFolder, without a shell. ownerWindow is
// the native window the browser's start belongs to (0 for none). False, with the reason, when it did not
// start.
bool StartWebBrowser(const QString &browser, const QString &address, const QString &workingFolder,
                     quintptr ownerWindow, QString *why = nullptr);

// A desktop entry's Exec line made into the program and its arguments for one address (the desktop entry
// rules: "\s" and the other value escapes, double-quoted arguments with \" \` \$ \\, the field codes %u %U
// %f %F for the address, %i %c %k, "%%"; deprecated codes dropped; the address added last when the line has
// no code for it). Empty when the line is malformed (an unclosed quote, no program).
QStringList desktopExecCommand(const QString &exec, const QString &address, const QString &name = QString(),
                               const QString &icon = QString(), const QString &entryFile = QString());

} // namespace platform
