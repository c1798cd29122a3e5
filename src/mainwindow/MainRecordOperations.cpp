#include "Main.h"
#include "ui_Main.h"

#include "EditorFieldTable.h"
#include "ErrorReport.h"
#include "MainEditor.h"
#include "SyncStatus.h"
#include "UserServices.h"

#include <QSignalBlocker>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using namespace SyncStatus;

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Record operations: the window's side; the record rules are the loan book's.

void Main::cmdNew_Click()
{
    m_editor->setTrackChanges(false);
    try {
        if (m_book.atRecordLimit()) {
            m_program.ui->messageBox(QStringLiteral("You may not have more than ")
                                         + QString::number(LoanBook::MaxRecords)
                                         + QStringLiteral(" records.  This is a synchronization limit."),
                                     QStringLiteral("Database Limit"), MsgButtons::OK, MsgIcon::None);
            m_editor->setTrackChanges(true);
            return;
        }
        ui->txtID->setText(NewRecordId);
        ui->txtStatus->setText(StatusAdded);
        ui->txtKey->clear();
        if (m_program.CopyPending) {
            ui->txtName->setText(ui->txtName->text() + QStringLiteral(" - Copy"));
            m_editor->forgetSavedValues();
        } else {
            clearFields();
            SaveOldVars();
            newRecordUnits(true);
        }
        m_program.CopyPending = false;
        ChangeMode(QStringLiteral("Add"));
        m_editMode = QStringLiteral("Add");
        ui->txtName->setFocus();
    } catch (...) {
        ShowError(m_program, QStringLiteral("adding a new record"), AppError::current());
    }
    m_editor->setTrackChanges(true);
}

void Main::cmdNewSave_Click()
{
    if (saveEditorRecord())
        writeDataFiles();
}

RecordEdit Main::editorRecord() const
{
    RecordEdit edit;
    edit.columns = recordFromEditor(*m_editor);
    edit.savedName = m_editor->savedValue(QStringLiteral("txtName"));
    edit.savedKey = m_editor->savedValue(QStringLiteral("txtKey"));
    edit.adding = m_editMode == QLatin1String("Add");
    return edit;
}

bool Main::saveEditorRecord()
{
    bool saved = false;
    m_editor->setTrackChanges(false);
    try {
        const RecordEdit edit = editorRecord();
        const SaveOutcome outcome = m_book.saveRecord(edit);
        if (!outcome.refusal.isEmpty()) {
            // The window stays in the edit state with everything typed.
            m_program.ui->messageBox(outcome.refusal, Product::AppTitle, MsgButtons::OK, MsgIcon::None);
            m_editor->setTrackChanges(true);
            return false;
        }
        saved = true;
        if (outcome.added) {
            m_editMode = QStringLiteral("Add");
            ShowRecords();
        }
        {
            // The saved record by its key: another record may have the same name.
            const QSignalBlocker block(ui->lstAll);
            for (int i = 0; i < ui->lstKeys->count(); ++i) {
                if (ui->lstKeys->item(i)->text() == outcome.key) {
                    ui->lstAll->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                    break;
                }
            }
        }
        ChangeMode(QStringLiteral("Clear"));
        m_editMode.clear();
        ShowFields();
        lstAll_Click();
    } catch (...) {
        ShowError(m_program, QStringLiteral("saving a record"), AppError::current());
    }
    m_editor->setTrackChanges(true);
    return saved;
}

void Main::cmdNewCancel_Click()
{
    try {
        const int index = ui->lstAll->currentRow();
        ChangeMode(QStringLiteral("Clear"));
        m_editMode.clear();
        if (index >= 0) {
            // The entry shown again is the selected one, the first too: Delete must delete what it shows.
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
        if (ui->lstAll->count() == 0) {
            // Nothing to go back to: the editor starts a blank record again, with New's units.
            showBlankRecord();
            return;
        }
        lstAll_Click();
    } catch (...) {
        ShowError(m_program, QStringLiteral("cancelling the changes"), AppError::current());
    }
}

void Main::cmdDelete_Click()
{
    if (ui->lstAll->count() == 0)
        return;
    try {
        // The record shown is what a person deletes when no entry is selected.
        if (ui->lstAll->selectedItems().isEmpty() && ui->lstAll->currentItem()) {
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->currentItem()->setSelected(true);
        }
        const int selected = int(ui->lstAll->selectedItems().size());
        const QString question = selected > 1 ? QString::number(selected)
                + QStringLiteral(" records have been selected. Do you want to delete ALL selected records?")
                                              : QStringLiteral("Do you really want to delete this record?");
        // Enter keeps the records.
        if (m_program.ui->messageBox(question, QStringLiteral("Confirm Delete"), MsgButtons::YesNo,
                                     MsgIcon::Question, platform::MsgDefault::Second)
            != MsgAnswer::Yes)
            return;
        m_editor->setTrackChanges(false);
        setBusy(true);
        int handled = 0;
        int lastIndex = -1;
        QStringList keptNames, keptKeys;
        for (int i = 0; i < ui->lstAll->count(); ++i) {
            if (handled < selected && ui->lstAll->item(i)->isSelected()) {
                lastIndex = i;
                m_book.deleteByKey(ui->lstKeys->item(i)->text());
                ++handled;
                continue;
            }
            keptNames << ui->lstAll->item(i)->text();
            keptKeys << ui->lstKeys->item(i)->text();
        }
        {
            // Refilled in one go: removing thousands of entries one by one is slow.
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->clear();
            ui->lstKeys->clear();
            ui->lstAll->addItems(keptNames);
            ui->lstKeys->addItems(keptKeys);
        }
        ChangeMode(QStringLiteral("Clear"));
        m_editMode.clear();
        showRecordCount(ui->lstAll->count());
        m_editor->setTrackChanges(true);
        if (ui->lstAll->count() > 0) {
            int next = lastIndex - selected + 1;
            if (next < 0 || next >= ui->lstAll->count())
                next = ui->lstAll->count() - 1;
            selectListEntry(next);
            ShowFields();
        } else {
            showBlankRecord();
        }
        setBusy(false);
    } catch (...) {
        setBusy(false);
        m_editor->setTrackChanges(true);
        ShowError(m_program, QStringLiteral("deleting records"), AppError::current());
    }
    writeDataFiles();
}

void Main::cmdDupe_Click()
{
    if (isEditing()) {
        // A refused save keeps the edit: no copy is made of it.
        if (!saveEditorRecord())
            return;
        writeDataFiles();
    }
    m_program.CopyPending = true;
    cmdNew_Click();
    m_program.CopyPending = false;
    m_program.ui->messageBox(
        QStringLiteral(
            "A copy of the record has been made.  Please make any desired changes and click Save."),
        QStringLiteral("Record Copied"), MsgButtons::OK, MsgIcon::Information);
}

void Main::mnuSaveAll_Click()
{
    saveAll();
}

bool Main::saveAll()
{
    setBusy(true);
    if (isEditing() && !saveEditorRecord()) {
        // The refused edit stays in the editor; nothing is written.
        setBusy(false);
        return false;
    }
    const bool saved = saveDataFiles();
    setBusy(false);
    lstAll_Click();
    return saved;
}

void Main::writeDataFiles()
{
    // A committed record goes to the files at once. Once the files on disk are newer than the tables (a
    // restore, a retrieve, a synchronization) the loan book refuses, and the person is told.
    saveDataFiles();
}

bool Main::saveDataFiles()
{
    QString error;
    if (m_book.SaveDBs(&error))
        return true;
    // The old files are still whole.
    m_program.ui->messageBox(QStringLiteral("The data files could not be saved.") + CrLf + CrLf + error,
                             Product::AppTitle, MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}
