#pragma once

#include "EditorFields.h"
#include "LoanFields.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class frmAdditional;
}

// "Additional Inputs": taxes, insurance, PMI, loan points and closing costs, each as an amount or a
// percentage, with the currency equivalent of every percentage. Filled from the main window's hidden boxes
// when it opens; OK copies the values back as typed, Cancel changes nothing.
class frmAdditional : public QDialog
{
    Q_OBJECT

public:
    // The size of a loan field ("Tax", "Ins", "PMI", "Points", "Closing") in the loan field table; without it
    // the boxes take 11 characters.
    using FieldSize = std::function<int(const QString &loanField)>;

    explicit frmAdditional(LoanFields &fields, QWidget *parent = nullptr, const FieldSize &fieldSize = {});
    ~frmAdditional() override;

    // Refreshes the five currency equivalents ("($2500.00)") from the boxes and the main window's sales price
    // and loan amount.
    void update_vals();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load(const FieldSize &fieldSize);
    void cmdSave_Click();
    void cmdCancel_Click();

    std::unique_ptr<Ui::frmAdditional> ui;
    LoanFields &m_fields;
};

// The main window's cmdAdditional_Click: shows the dialog modally over parent, then runs the edit check of
// the hidden boxes.
void showAdditionalInputs(QWidget *parent, EditorFields &editor,
                          const frmAdditional::FieldSize &fieldSize = {});
