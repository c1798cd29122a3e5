#pragma once

#include "SystemAccess.h"

namespace platform {
class UserServices;
}

namespace uninstallers {

// The uninstallers' messages as the platform's message boxes: errors with the stop icon, information with
// the information icon, questions with Yes and No and the question icon.
class UserServicesMessages : public Messages
{
public:
    explicit UserServicesMessages(platform::UserServices &ui)
        : m_ui(ui)
    {
    }

    bool show(MessageKind kind, const std::wstring &text, const std::wstring &caption) override;

private:
    platform::UserServices &m_ui;
};

} // namespace uninstallers
