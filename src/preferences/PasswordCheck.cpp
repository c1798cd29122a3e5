/*
 * Runs the start-up password check through a caller-supplied prompt, with at most two tries and a
 * message box after each wrong answer.
 */
#include "PasswordCheck.h"

#include "ProgramValues.h"
#include "UserServices.h"

bool StartupPasswordCheck(const ProgramValues &program, const PasswordPrompt &prompt,
                          const std::function<bool()> &abandoned)
{
    const auto gone = [&abandoned] { return abandoned && abandoned(); };
    const QString &password = program.CurrentPassword;
    if (password.isEmpty())
        return true;
    QString entered;
    // entered keeps the last text confirmed with OK, so a second prompt that is cancelled compares
    // the first wrong answer again and fails.
    const auto ask = [&] {
        if (const std::optional<QString> answer = prompt())
            entered = *answer;
        return entered == password;
    };
    if (ask())
        return true;
    // Checked before the message box, so a program that is already ending is not held up by a
    // dialog.
    if (gone())
        return false;
    program.ui->messageBox(QStringLiteral("Password incorrect. Try again."),
                           QStringLiteral("Password Incorrect"), platform::MsgButtons::OK,
                           platform::MsgIcon::None);
    if (ask())
        return true;
    if (gone())
        return false;
    program.ui->messageBox(QStringLiteral("Password incorrect."), QStringLiteral("Password Incorrect"),
                           platform::MsgButtons::OK, platform::MsgIcon::None);
    return false;
}
