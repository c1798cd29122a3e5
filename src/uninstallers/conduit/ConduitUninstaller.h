#pragma once

#include "SystemAccess.h"

#include <string>
#include <vector>

namespace uninstallers {

// Removes the HotSync conduit: deletes the conduit library from the HotSync folder (unless -keepdll),
// asks first (unless -silent), and removes the conduit's entry from the HotSync Manager settings of the
// current user: the key "Application" + name with HotSync 2.0 or later, otherwise its numbered slot, with
// the last slot moved into the gap. args: the command-line items after the program name; caption: the
// program's file name, shown on every message. Returns an ExitCode.
int removeConduit(const std::vector<std::wstring> &args, SystemAccess &system, Messages &messages,
                  const std::wstring &caption);

} // namespace uninstallers
