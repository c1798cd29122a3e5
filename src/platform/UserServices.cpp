/*
 * Turns each message-box enum value (buttons, icon, answer, default button) into the exact
 * spelling of its enumerator's name, e.g. MsgButtons::YesNoCancel gives "YesNoCancel" and
 * MsgDefault::Second gives "Second".
 */
#include "UserServices.h"

namespace platform {

QString toString(MsgButtons buttons)
{
    // No default label, so compilers that warn about unhandled enumerators can point at a value
    // added to the enum without its text here.
    switch (buttons) {
    case MsgButtons::OK:
        return QStringLiteral("OK");
    case MsgButtons::OKCancel:
        return QStringLiteral("OKCancel");
    case MsgButtons::YesNo:
        return QStringLiteral("YesNo");
    case MsgButtons::YesNoCancel:
        return QStringLiteral("YesNoCancel");
    case MsgButtons::RetryCancel:
        return QStringLiteral("RetryCancel");
    case MsgButtons::AbortRetryIgnore:
        return QStringLiteral("AbortRetryIgnore");
    }
    // Reached only for a value outside the named enumerators, such as one cast from an integer; it
    // gives an empty string rather than a guessed name.
    return QString();
}

QString toString(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QStringLiteral("None");
    case MsgIcon::Critical:
        return QStringLiteral("Critical");
    case MsgIcon::Question:
        return QStringLiteral("Question");
    case MsgIcon::Exclamation:
        return QStringLiteral("Exclamation");
    case MsgIcon::Information:
        return QStringLiteral("Information");
    }
    // As above, an out-of-range icon value gives an empty string.
    return QString();
}

QString toString(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK:
        return QStringLiteral("OK");
    case MsgAnswer::Cancel:
        return QStringLiteral("Cancel");
    case MsgAnswer::Yes:
        return QStringLiteral("Yes");
    case MsgAnswer::No:
        return QStringLiteral("No");
    case MsgAnswer::Retry:
        return QStringLiteral("Retry");
    case MsgAnswer::Abort:
        return QStringLiteral("Abort");
    case MsgAnswer::Ignore:
        return QStringLiteral("Ignore");
    }
    return QString();
}

// Names the position, not the button: for YesNo, Second stands for No, and the text stays
// "Second".
QString toString(MsgDefault defaultButton)
{
    switch (defaultButton) {
    case MsgDefault::First:
        return QStringLiteral("First");
    case MsgDefault::Second:
        return QStringLiteral("Second");
    case MsgDefault::Third:
        return QStringLiteral("Third");
    }
    return QString();
}

} // namespace platform
