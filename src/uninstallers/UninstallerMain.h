#pragma once

#include "SystemAccess.h"

#include <string>
#include <vector>

namespace uninstallers {

using Uninstaller = int (*)(const std::vector<std::wstring> &args, SystemAccess &system, Messages &messages,
                            const std::wstring &caption);

// The whole program around an uninstaller: the command line, the system's registry and files, message boxes
// captioned with the program's file name. On Windows the Win32 API; elsewhere the platform layer's ".reg"
// store and Qt message boxes, or standard error when no display is available. Returns the exit code.
int runUninstaller(int argc, char **argv, Uninstaller uninstaller);

} // namespace uninstallers
