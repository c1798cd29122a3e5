#pragma once

#include <QString>

#include <functional>

// The main window's change tracking, as the calculator's handlers need it: TrackChanges, the SavedValues
// snapshot (by control name: "cboDown", "txtTaxType", ...) and ChangeMode.
struct EditTracking
{
    std::function<bool()> trackChanges;
    std::function<QString(const QString &field)> savedValue;
    std::function<void(const QString &field, const QString &text)> setSavedValue;
    std::function<void(const QString &mode)> changeMode;
};

// The edit check of a change handler: while changes are tracked and text differs from the field's saved
// text, the window goes into edit mode (ChangeMode "Edit").
void editCheck(const EditTracking &tracking, const QString &field, const QString &text);

class LoanFields;

// The edit check after the additional inputs dialog (cmdAdditional_Click), over the nine hidden boxes in the
// order txtClosingType, txtTaxType, txtInsType, txtPMIType, txtPoints, txtClosing, txtTax, txtIns, txtPMI:
// it covers the boxes that have no change handler of their own.
void editCheckAfterAdditional(const LoanFields &fields, const EditTracking &tracking);
