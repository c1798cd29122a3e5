#pragma once

#include "ProgramValues.h"

#include <QString>
#include <QStringList>

#include <functional>

// Where the installation steps look, and what they may switch in the main window. Empty folders mean the
// system's own; tests name temporary folders instead. Folders end with a separator.
struct SetupEnvironment
{
    QString documentsFolder; // shell folder 5
    QString programFilesFolder; // shell folder 38
    // The roots searched for the Palm installer's log: the system drive and the program folder's drive. Off
    // Windows both are the root folder.
    QString systemDriveRoot;
    QString programDriveRoot;
    // Switches the main window's HotSync watch off (false) and on (true); may be empty (start-up, before the
    // watch runs).
    std::function<void(bool)> hotsyncWatch;

    QString documents() const;
    QString programFiles() const;
    QString systemRoot() const;
    QString programRoot(const QString &appPath) const;
    void setHotsyncWatch(bool on) const;
};

// The caption of an install type code, as messages and logs show it.
QString InstallTypeCaption(const QString &installType);

// Now as the setup log writes it: "MMM d, yyyy HH:MM" with English month names whatever the locale.
QString setupLogNow();

// The "*.cdb" names of a folder, at most 40; more raise AppError naming the folder and the count.
QStringList dataFileNames(const QString &folder);

// Copies source to destination, overwriting; a failure raises AppError naming both and the reason.
void copyOrThrow(const QString &source, const QString &destination);

// The warning before the Windows Mobile installation, with OK and Cancel: true when the person goes on.
bool confirmWindowsMobileInstall(ProgramValues &program);

// Installs the handheld side for installType ("Palm", "WM", "BB"; anything else only logs). Unexpected
// failures are reported here (ShowError, "setting up the install type") and end the procedure. Returns false
// only when the data folder could not be determined at all: the "Initialization Error" message has been
// shown and the program must end now, without saving. windowsMobileConfirmed: the caller has asked
// confirmWindowsMobileInstall already, so it is not asked again.
bool setup_install_type(ProgramValues &program, const QString &installType,
                        const SetupEnvironment &environment = {}, bool windowsMobileConfirmed = false);

// Reads the HotSync user's folder from the Palm installer's log "ZELKcopy.log" (looked for in the data
// folder, then the roots of the system drive and of the program folder's drive) and makes it DataPath and
// the registry's "data_path". Returns false, after the "Initialization Error" message, when DataPath is
// empty: the program must end.
bool LocateHandheldDataPath(ProgramValues &program, const SetupEnvironment &environment = {});
