/*
 * Applies the window's change tracking, handed in as callbacks, to decide when a field's text
 * switches the window into edit mode.
 */
#include "EditTracking.h"

#include "LoanFields.h"

void editCheck(const EditTracking &tracking, const QString &field, const QString &text)
{
    if (tracking.trackChanges() && text != tracking.savedValue(field))
        tracking.changeMode(QStringLiteral("Edit"));
}

void editCheckAfterAdditional(const LoanFields &fields, const EditTracking &tracking)
{
    // A mode switch is requested for each box that differs, so it may repeat.
    for (const char *box : {"txtClosingType", "txtTaxType", "txtInsType", "txtPMIType", "txtPoints",
                            "txtClosing", "txtTax", "txtIns", "txtPMI"}) {
        const QString field = QString::fromLatin1(box);
        editCheck(tracking, field, fields.text(field));
    }
}
