#include "TransferCommands.h"

#include "AppError.h"
#include "EditorFields.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "UserServices.h"
#include "frmExport.h"
#include "frmImport.h"

void mnuExport_Click(FeatureContext &context)
{
    try {
        const QString current = context.selection.currentEntry();
        context.editor.setTrackChanges(false);
        {
            frmExport dialog(context, context.window);
            dialog.exec();
        }
        context.editor.setTrackChanges(true);
        // Unsaved changes stay in the editor, in edit mode, to be saved or asked about (records are found by
        // their keys, so the table the export moved needs no showing again).
        if (context.editor.isEditing())
            return;
        context.editor.changeMode(QStringLiteral("Clear"));
        // The export moved the loan table; showing the entry again moves it back to that record.
        context.selection.selectEntry(current);
    } catch (...) {
        ShowError(context.program, QStringLiteral("exporting records"), AppError::current());
    }
}

void mnuImport_Click(FeatureContext &context)
{
    try {
        {
            frmImport dialog(context, context.window);
            dialog.exec();
        }
        context.selection.showRecords();
    } catch (...) {
        ShowError(context.program, QStringLiteral("importing records"), AppError::current());
    }
}
