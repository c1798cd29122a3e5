#pragma once

#include <QString>

struct ProgramValues;

// The Help menu's web links and the helper that opens a web address in the user's browser.

// Opens address (a host name and path without a scheme; "https://" is put before it) in the user's default
// browser. Tells the person "Could not find a browser" when the desktop has none and "Web Page not Opened"
// when it does not start. ownerWindow: the native window the browser's start belongs to (0 for none).
void OpenWebPage(ProgramValues &program, quintptr ownerWindow, const QString &address);

// "&Website..." and "Download &Update...": the maker's site (the support address) and the product's pages on
// it.
QString WebsiteAddress(const ProgramValues &program);
QString DownloadUpdateAddress(const ProgramValues &program);
