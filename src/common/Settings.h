#pragma once

#include "ProgramValues.h"

#include <QString>

#include <initializer_list>
#include <utility>

// The settings file (IniPath) and its helpers. Values are text; a value reads back at most 254 characters.

// The value of key in section, or defaultValue when the file or key is missing.
QString ReadIni(ProgramValues &program, const QString &section, const QString &key,
                const QString &defaultValue, const QString &path);

// Writes key = value; returns 1 when written. Any other result has been reported to the user, with the file
// and the reason.
int WriteIni(ProgramValues &program, const QString &section, const QString &key, const QString &value,
             const QString &path);
// Writes the values in order and stops at the first that fails, so that one failure is told once; 1 when
// all were written.
int WriteIni(ProgramValues &program, const QString &section,
             std::initializer_list<std::pair<QString, QString>> values, const QString &path);

// The backup folder the settings file names (BackupPath), or defaultFolder when it names none. A stored
// folder that is not an absolute path of this system (empty, "Backup", "../x/", "C:\\x\\" off Windows)
// would put the backups wherever the program happens to run: it is logged and defaultFolder used.
QString ReadBackupPath(ProgramValues &program, const QString &defaultFolder);

// Takes the support web site and e-mail address from the settings file, when it names them.
void LoadSupportSettings(ProgramValues &program);
