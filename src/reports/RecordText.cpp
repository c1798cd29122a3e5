/*
 * Turns the loan table's current record into plain text and puts it on the clipboard for the copy
 * command. RecordText only reads named columns of the current record; mnuCopy_Click first checks
 * that the table has records, then moves the table to the key the editor's selection shows, builds
 * the text, replaces the clipboard and confirms with the name from the editor's txtName field.
 * Anything thrown within that path, including the NoCurrentRecord raised for an unsaved record,
 * ends in one error report.
 */
#include "RecordText.h"

#include "AppError.h"
#include "EditorFields.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "Recordset.h"
#include "UserServices.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

QString RecordText(const Recordset &loans)
{
    // Each value is the column's stored text, so units and formatting appear exactly as saved.
    const auto column = [&loans](const char *name) { return loans.text(QLatin1String(name)); };
    QString text;
    text += Product::Name + QStringLiteral(": ") + column("Name") + CrLf + CrLf;
    text += QStringLiteral("Sales Price: ") + column("Price") + CrLf;
    text
        += QStringLiteral("Amount Down ") + column("DownType") + QStringLiteral(": ") + column("Down") + CrLf;
    text += QStringLiteral("Loan Amount: ") + column("Prin") + CrLf;
    text += QStringLiteral("Int Rate (APR) %: ") + column("APR") + QLatin1Char('(') + column("USCAN")
        + QLatin1Char(')') + CrLf;
    text += QStringLiteral("Length ") + column("LengthType") + QStringLiteral(": ") + column("Length") + CrLf;
    text += QStringLiteral("Payment - PITI ") + column("PmtType") + QStringLiteral(": ") + column("Pmt")
        + CrLf;
    text += QStringLiteral("Balloon: ") + column("Balloon") + CrLf;
    text += QStringLiteral("Start Date: ") + column("Date") + CrLf;
    text += QStringLiteral("Closing Fees ") + column("ClosingType") + QStringLiteral(": ") + column("Closing")
        + CrLf;
    text += QStringLiteral("Tax/yr: ") + column("Tax") + CrLf;
    text += QStringLiteral("Ins/yr: ") + column("Ins") + CrLf + CrLf;
    // The note and its blank line are left out altogether when the note is empty.
    const QString note = column("Note");
    if (!note.isEmpty())
        text += QStringLiteral("Notes: ") + note + CrLf + CrLf;
    return text;
}

void mnuCopy_Click(FeatureContext &context)
{
    platform::UserServices &ui = *context.program.ui;
    try {
        // Nothing saved at all: no failure, just nothing to copy.
        if (context.book.loans().recordCount() == 0) {
            ui.messageBox(QStringLiteral("There is no record to copy.") + CrLf + CrLf
                              + QStringLiteral("Save a loan scenario first, then copy it to the clipboard."),
                          QStringLiteral("No Record"), platform::MsgButtons::OK,
                          platform::MsgIcon::Exclamation);
            return;
        }
        // The record the editor shows; one being added is not in the table yet.
        if (!context.selection.showsSavedRecord() || !context.book.moveTo(context.selection.currentKey()))
            throw AppError(RecordsetError::NoCurrentRecord,
                           QStringLiteral("No current record: the record shown has not been saved"));
        // moveTo above made the shown record current, and RecordText reads whichever record is
        // current.
        const QString text = RecordText(context.book.loans());
        // The clipboard is emptied before the new text is set.
        ui.setClipboardText(QString());
        ui.setClipboardText(text);
        ui.messageBox(
            QStringLiteral("The record (") + context.editor.text(QStringLiteral("txtName"))
                + QStringLiteral(") has been copied to the clipboard.") + CrLf + CrLf
                + QStringLiteral("You can now open your word processor or email software and paste the "
                                 "record."),
            QStringLiteral("Copy Complete"), platform::MsgButtons::OK, platform::MsgIcon::None);
    } catch (...) {
        // Every exception from the steps above, the clipboard's included, is reported here and not
        // passed on to the caller.
        ShowError(context.program, QStringLiteral("copying a record to the clipboard"), AppError::current());
    }
}
