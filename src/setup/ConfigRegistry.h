#pragma once

#include "ProgramValues.h"

// The installation's registry key, under both roots.
inline const QString ProductRegistryKey = QStringLiteral("Software\\Orlenquist\\") + Product::Name;

// Settles DataPath (the registry value "data_path" of HKEY_CURRENT_USER, else the documents folder +
// "Quandrivol" + separator, created when missing) and InstallType ("install_type"). A data folder without
// its data files gets the initial ones shipped in the program folder, so the tables always have files to
// load. A failure throws the ContextError to report ("in config_registry").
void config_registry(ProgramValues &program);
