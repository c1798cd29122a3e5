#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class frmPassword;
}

// "Input Password": the start-up prompt of a protected program.
class frmPassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmPassword(QWidget *parent = nullptr);
    ~frmPassword() override;

private:
    friend std::optional<QString> askPassword(QWidget *parent);
    std::unique_ptr<Ui::frmPassword> ui;
};

// Shows the prompt modally over parent: the typed text when OK (or Enter) closed it, nothing when it was
// closed any other way.
std::optional<QString> askPassword(QWidget *parent);

// Password boxes show a "*" for every character typed.
void maskWithStars(QLineEdit *box);
