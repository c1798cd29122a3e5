/*
 * Turns each message kind into one of the platform's message boxes; only a question can return
 * true, and only when the person answers Yes.
 */
#include "UserServicesMessages.h"

#include "UserServices.h"

namespace uninstallers {

bool UserServicesMessages::show(MessageKind kind, const std::wstring &text, const std::wstring &caption)
{
    using namespace platform;
    const QString shown = QString::fromStdWString(text);
    const QString title = QString::fromStdWString(caption);
    switch (kind) {
    case MessageKind::Error:
        m_ui.messageBox(shown, title, MsgButtons::OK, MsgIcon::Critical);
        return false;
    case MessageKind::Information:
        m_ui.messageBox(shown, title, MsgButtons::OK, MsgIcon::Information);
        return false;
    case MessageKind::Question:
        return m_ui.messageBox(shown, title, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
    }
    // A kind outside the switch shows nothing and counts as No.
    return false;
}

} // namespace uninstallers
