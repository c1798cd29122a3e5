/*
 * Runs the change-password dialog. OK first checks the current password against the one the
 * program holds. It then checks that both new entries agree, and refuses text with control
 * characters or text the preferences format cannot carry. Only then does it write the new password
 * to the preferences. Each refusal shows a message, clears the boxes at fault and keeps the dialog
 * open. Only a successful save closes the dialog, and an empty new password is saved as it is and
 * reported as cleared.
 */
#include "frmChangePassword.h"
#include "ui_frmChangePassword.h"

#include "AppError.h"
#include "CdbFormat.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "frmPassword.h"

#include <algorithm>

using platform::MsgButtons;
using platform::MsgIcon;

frmChangePassword::frmChangePassword(FeatureContext &context, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmChangePassword>())
    , m_context(context)
{
    ui->setupUi(this);
    for (QLineEdit *box : {ui->txtCurrPW, ui->txtNewPW0, ui->txtNewPW1})
        maskWithStars(box);
    connect(ui->cmdPasswordOK, &QPushButton::clicked, this, &frmChangePassword::cmdPasswordOK_Click);
}

frmChangePassword::~frmChangePassword() = default;

void frmChangePassword::cmdPasswordOK_Click()
{
    ProgramValues &program = m_context.program;
    platform::UserServices &services = *program.ui;
    // When no password is set, CurrentPassword is empty and only an empty box matches.
    if (ui->txtCurrPW->text() != program.CurrentPassword) {
        services.messageBox(QStringLiteral("The Current Password is not correct. Please try again."),
                            QStringLiteral("Password Mismatch"), MsgButtons::OK, MsgIcon::None);
        ui->txtCurrPW->clear();
        ui->txtCurrPW->setFocus();
        return;
    }
    // Both boxes must match, so either could supply the new password taken below.
    if (ui->txtNewPW0->text() != ui->txtNewPW1->text()) {
        services.messageBox(QStringLiteral("New Password and Confirm New do not match. Please try again."),
                            QStringLiteral("Password Mismatch"), MsgButtons::OK, MsgIcon::None);
        ui->txtNewPW0->clear();
        ui->txtNewPW1->clear();
        ui->txtNewPW0->setFocus();
        return;
    }
    const QString password = ui->txtNewPW1->text();
    // A password the start-up prompt could not take, or the preferences file could not carry, would lock
    // the person out or come back as another one: it is refused, saying which characters are not allowed.
    QString problem;
    // For example, a password containing a tab stops here; otherwise the rule for a quoted
    // preferences value decides, and an empty result means the password is accepted.
    if (std::any_of(password.begin(), password.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        problem = QStringLiteral("contains a control character (such as a tab), which cannot be typed at the "
                                 "password prompt");
    else
        problem = CdbFormat::slotProblem(CdbFormat::Slot::PrefsQuoted, password);
    if (!problem.isEmpty()) {
        services.messageBox(
            QStringLiteral("The new password cannot be used because it ") + problem
                + QStringLiteral(".\r\n\r\nPlease enter a password without these characters."),
            QStringLiteral("Invalid Password"), MsgButtons::OK, MsgIcon::Exclamation);
        ui->txtNewPW0->clear();
        ui->txtNewPW1->clear();
        ui->txtNewPW0->setFocus();
        return;
    }
    try {
        m_context.book.WritePref(QStringLiteral("password"), password);
    } catch (const AppError &error) {
        // The reason may quote the value: the report names the setting, never the password.
        ShowError(
            program, QStringLiteral("saving the password"),
            AppError(error.number(),
                     QStringLiteral("The password holds characters the preferences file cannot carry")));
        // The dialog stays open, so the person can enter a different password.
        return;
    }
    if (password.isEmpty())
        services.messageBox(QStringLiteral("The password has been CLEARED."),
                            QStringLiteral("Password Cleared"), MsgButtons::OK, MsgIcon::None);
    else
        services.messageBox(QStringLiteral("The new password has been saved."),
                            QStringLiteral("Password Saved"), MsgButtons::OK, MsgIcon::None);
    accept();
}

void mnuPassword_Click(FeatureContext &context)
{
    // The dialog is modal and lives on the stack, so it is destroyed when exec returns.
    frmChangePassword dialog(context, context.window);
    dialog.exec();
}
