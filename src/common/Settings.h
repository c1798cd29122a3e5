#pragma once

#include "ProgramValues.h"

#include <QString>

// The settings file (IniPath) and its helpers. Values are text; a value reads back at most 254 characters.

// The value of key in section, or defaultValue when the file or key is missing.
QString ReadIni(ProgramValues &program, const QString &section, const QString &key,
                const QString &defaultValue, const QString &path);

// Writes key = value; returns 1 when written. Any other result has been reported to the user.
int WriteIni(ProgramValues &program, const QString &section, const QString &key, const QString &value,
             const QString &path);

// Takes the support web site and e-mail address from the settings file, when it names them.
void LoadSupportSettings(ProgramValues &program);
