#pragma once

#include "LoanFields.h"

#include <QString>

// The record editor as the calculator's handlers and the features see it: the fields by control name
// (LoanFields) and the editor's change tracking — TrackChanges, the SavedValues snapshot and ChangeMode.
// The main window hands out an adapter over its controls; tests use a map.
class EditorFields : public LoanFields
{
public:
    // While off (start-up, a record being shown), changes are not edits.
    virtual bool trackChanges() const = 0;
    virtual void setTrackChanges(bool on) = 0;
    // The field's text as the record was shown, by control name ("cboDown", "txtTaxType", ...).
    virtual QString savedValue(const QString &field) const = 0;
    virtual void setSavedValue(const QString &field, const QString &text) = 0;
    // "Add" or "Edit": the edit state; anything else: the browse state.
    virtual void changeMode(const QString &mode) = 0;
    // The editor holds unsaved changes (its Save button shows).
    virtual bool isEditing() const = 0;
};

// The edit check of a change handler: while changes are tracked and text differs from the field's saved
// text, the window goes into edit mode (ChangeMode "Edit").
void editCheck(EditorFields &editor, const QString &field, const QString &text);

// The edit check after the additional inputs dialog (cmdAdditional_Click), over the nine hidden boxes in the
// order txtClosingType, txtTaxType, txtInsType, txtPMIType, txtPoints, txtClosing, txtTax, txtIns, txtPMI:
// it covers the boxes that have no change handler of their own.
void editCheckAfterAdditional(EditorFields &editor);
