#pragma once

#include "HandheldInstall.h"
#include "ProgramValues.h"

// The installation's registry key, under both roots.
inline const QString ProductRegistryKey = QStringLiteral("Software\\Orlenquist\\") + Product::Name;

// The start-up configuration. Settles DataPath (the registry's "data_path" of HKEY_CURRENT_USER while its
// loan file exists; otherwise a first run: the documents folder + "Quandrivol", filled from the program
// folder) and InstallType; compares the user's install type and date with the installer's, asks whether to
// convert when both changed, and installs the handheld software (setup_install_type) on a first run or an
// update. Every step is traced in the setup log. A failure throws the ContextError to report ("in
// config_registry"); the steps done so far remain. Returns false only when the program must end now (the
// handheld installation found no data folder and said so).
bool config_registry(ProgramValues &program, const SetupEnvironment &environment = {});
