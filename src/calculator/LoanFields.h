#pragma once

#include <QString>

// The loan's fields as the calculator sees them: the main window's controls by their own names
// ("txtPrice", "cboDown", "txtTaxType", "chkIntOnly", ...). The main window implements it with its real
// widgets, so that setText raises the field's change handling exactly as typing does; tests use a plain
// map.
//
// Lists ("cboDown", "cboAPR", "cboLength", "cboPmt") read as the text of the chosen entry, and setText
// chooses the entry with that text. The check box "chkIntOnly" reads "1" when ticked and "0" otherwise.
class LoanFields
{
public:
    virtual ~LoanFields() = default;
    virtual QString text(const QString &field) const = 0;
    virtual void setText(const QString &field, const QString &text) = 0;
    // Gives the field the keyboard focus (validators put the user back on a refused field).
    virtual void setFocus(const QString &field) { Q_UNUSED(field); }
};
