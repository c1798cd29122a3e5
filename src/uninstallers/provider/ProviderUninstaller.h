#pragma once

#include "SystemAccess.h"

#include <string>
#include <vector>

namespace uninstallers {

// Removes the ActiveSync synchronization provider: asks first (unless -silent), then deletes the icon file
// its registration names, its object key, the vendor's key for it and its entry under every device
// partnership. A missing key or file is passed over; a key that cannot be deleted (access denied) is
// reported with an error after every other step, instead of the success message. args: the command-line items
// after the program name; caption: the program's file name, shown on every message. Returns an ExitCode.
int removeProvider(const std::vector<std::wstring> &args, SystemAccess &system, Messages &messages,
                   const std::wstring &caption);

} // namespace uninstallers
