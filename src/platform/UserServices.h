#pragma once

#include <QString>

namespace platform {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore };
// The button that Enter presses, counted in the order of MsgButtons' names (as Windows' MB_DEFBUTTON1 to 3):
// Second is No for YesNo, Cancel for OKCancel. A number beyond the box's buttons means the first.
enum class MsgDefault { First, Second, Third };

// Everything that talks to the person: message boxes, file and folder choosers, the clipboard and the busy
// pointer. Texts may hold CR LF line ends, as the program writes them.
class UserServices
{
public:
    virtual ~UserServices() = default;

    // A question without Cancel (YesNo, AbortRetryIgnore) has no answer for Escape or the close box: the
    // person must choose one of its buttons.
    virtual MsgAnswer messageBox(const QString &text, const QString &title,
                                 MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                                 MsgDefault defaultButton = MsgDefault::First)
        = 0;
    // filter as in Windows dialogs: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*". Empty result = cancelled.
    virtual QString getOpenFileName(const QString &title, const QString &initialPath, const QString &filter)
        = 0;
    virtual QString getSaveFileName(const QString &title, const QString &initialPath, const QString &filter)
        = 0;
    virtual QString getExistingDirectory(const QString &title, const QString &initialPath) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // Nested: the pointer is busy while any caller has it on.
    virtual void setBusy(bool busy) = 0;
};

// Shows the busy pointer for the lifetime of the object.
class BusyPointer
{
public:
    explicit BusyPointer(UserServices &ui)
        : m_ui(ui)
    {
        m_ui.setBusy(true);
    }
    ~BusyPointer() { m_ui.setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    UserServices &m_ui;
};

QString toString(MsgButtons buttons);
QString toString(MsgIcon icon);
QString toString(MsgAnswer answer);
QString toString(MsgDefault defaultButton);

} // namespace platform
