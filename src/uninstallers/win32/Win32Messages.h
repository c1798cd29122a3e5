#pragma once

#include "SystemAccess.h"

namespace uninstallers {

// Message boxes through MessageBoxW. When the box cannot be shown (no interactive desktop), the message
// goes to standard error instead, and a question is answered No.
class Win32Messages : public Messages
{
public:
    bool show(MessageKind kind, const std::wstring &text, const std::wstring &caption) override;
};

} // namespace uninstallers
