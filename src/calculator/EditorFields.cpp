/*
 * Applies the same edit checks through the EditorFields interface, which carries both the fields
 * and the change tracking.
 */
#include "EditorFields.h"

void editCheck(EditorFields &editor, const QString &field, const QString &text)
{
    if (editor.trackChanges() && text != editor.savedValue(field))
        editor.changeMode(QStringLiteral("Edit"));
}

void editCheckAfterAdditional(EditorFields &editor)
{
    for (const char *box : {"txtClosingType", "txtTaxType", "txtInsType", "txtPMIType", "txtPoints",
                            "txtClosing", "txtTax", "txtIns", "txtPMI"}) {
        const QString field = QString::fromLatin1(box);
        // Each box's current text is compared with its saved text; changeMode may run once for
        // each box that differs.
        editCheck(editor, field, editor.text(field));
    }
}
