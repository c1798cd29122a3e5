#pragma once

#include <QDialog>

#include <memory>

struct FeatureContext;

namespace Ui {
class frmChangePassword;
}

// "Change Password...": sets, changes or clears the password. The current password must be the one the
// program started with; the new one protects the program from its next start.
class frmChangePassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmChangePassword(FeatureContext &context, QWidget *parent = nullptr);
    ~frmChangePassword() override;

private:
    void cmdPasswordOK_Click();

    std::unique_ptr<Ui::frmChangePassword> ui;
    FeatureContext &m_context;
};

// The main window's "Change &Password...".
void mnuPassword_Click(FeatureContext &context);
