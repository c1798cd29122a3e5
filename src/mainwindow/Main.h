#pragma once

#include "AmortSchedule.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "LoanTerms.h"
#include "MainCommands.h"
#include "ProgramValues.h"
#include "ProportionalLayout.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class MainEditor;
class QKeyEvent;
class StatusPanels;

namespace platform {
class SingleInstance;
class WindowFinder;
} // namespace platform

namespace Ui {
class Main;
}

// The main window: the program. It loads the loan book at start-up, lists the loan scenarios, edits one at
// a time in the calculator's fields, watches for a handheld synchronization and saves the data files when
// it closes. The record rules are the loan book's; the window shows and wires.
class Main
    : public QMainWindow
    , public MainCommands
{
    Q_OBJECT
public:
    // instance: the single-copy lock of this user (may be null in tests that do not start a copy);
    // windowFinder: looks for the synchronization's progress window once a second.
    Main(ProgramValues &program, platform::WindowFinder &windowFinder, platform::SingleInstance *instance,
         QWidget *parent = nullptr);
    ~Main() override;

    // The start-up sequence. False when the program must end now (another copy runs, a table could not
    // be loaded, the password was wrong twice); the window is then not to be shown.
    bool Form_Load();

    // What the features are handed: the program values, the loan book, the editor, the list's selection.
    FeatureContext context();
    EditorFields &editor();
    LoanBook &book() { return m_book; }

    // The window states and the record list.
    void ChangeMode(const QString &mode);
    void ShowRecords();
    void ShowFields();
    void clearFields();
    void SaveOldVars();
    // Writes the tables when the program ends without its window being closed (the session ends); last:
    // the program is quitting now, so nothing is written after this. Does nothing once the window closed.
    void saveBeforeQuit(bool last);

    // How a command that reloads, replaces or re-shows the tables settles a pending edit or a record being
    // typed before it runs.
    enum class PendingEdit {
        Keep, // the command runs; the edit stays in the editor, in edit mode, as it was
        Ask, // "Changes Not Saved": Yes (the default) goes back to the edit and the command does not run; No
             // drops the edit, then the command runs
    };
    // The one way such commands run from the menus.
    void runCommand(PendingEdit how, const std::function<void()> &command);

    // For the maintenance commands (backup, restore, handheld transfer).
    bool saveAll() override;
    void closeMain() override;
    void endWithoutSaving() override;

    // Record operations.
    void cmdNew_Click();
    void cmdNewSave_Click();
    void cmdNewCancel_Click();
    void cmdDelete_Click();
    void cmdDupe_Click();
    void mnuSaveAll_Click();
    void lstAll_Click();
    void mnuSelectAll_Click();

    // The synchronization watch, run by the timer once a second.
    void Timer1_Timer();
    // "Reinstall &Handheld Software": the handheld installation again, the watch off while it runs.
    void mnuReinstall_Click();

    // The calculator area.
    void cmdAdditional_Click();
    void cmdAmort_Click();
    const LoanTerms &loanTerms() const { return m_loanTerms; }

    QString EditMode() const { return m_editMode; }
    bool TrackChanges() const;
    bool HotsyncDetected() const { return m_hotsyncDetected; }
    bool hotsyncWatchOn() const { return m_hotsyncTimer.isActive(); }
    bool isEditing() const; // the Save button is visible: the editor holds unsaved changes
    QString statusPanelText(int panel) const; // 1: record count, 2: mode
    QSize designSize() const { return m_layout.designSize(); }
    // For tests: the records the list shows, by name.
    QStringList listedNames() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ListSelection;

    // A key press of Alt with a character that no mnemonic or shortcut took: swallowed, in every window.
    static bool isUnboundAltKey(const QKeyEvent &key);
    void connectHandlers();
    void connectCalculator();
    void editCheck(const QString &field);
    void selectListEntry(int index);
    void showRecordCount(int count);
    void setBusy(bool busy);
    void hideMenusForInstallType();
    // SaveDBs, telling the person when a file could not be written; false then.
    bool saveDataFiles();
    // Writes the files after a committed record operation (not after a restore or a retrieve).
    void writeDataFiles();
    // The close could not save: asks whether to close anyway (No is the default). True: close.
    bool closeWithoutSaving(const QString &error);
    // Saves the editor's record into the loan book; false when it was refused or failed.
    bool saveEditorRecord();
    // The editor's record as the loan book's save takes it.
    RecordEdit editorRecord() const;
    // "Changes Not Saved … go back and save changes?": true when the person goes back (Yes, the default).
    bool goBackToEdit();
    // A synchronization started while the editor holds unsaved changes: saves them when the person wants
    // (the default); false when the program must stay open for them.
    bool settleEditForHotsync();
    // A blank record with New's units, in the browse state: typing a name starts adding it.
    void showBlankRecord();
    // New's units in the editor: amount down in "$", length in years, monthly payments, the additional
    // inputs as amounts; the rate's basis "US" unless keepRate and a rate is shown (it keeps its basis).
    // Without keepRate the rate goes too.
    void newRecordUnits(bool keepRate);
    // Keeps the note within its column's size as the person types.
    void limitNote();

    std::unique_ptr<Ui::Main> ui;
    ProgramValues &m_program;
    platform::WindowFinder &m_windowFinder;
    platform::SingleInstance *m_instance;

    LoanBook m_book;
    std::unique_ptr<MainEditor> m_editor;
    std::unique_ptr<ListSelection> m_selection;
    LoanTerms m_loanTerms;
    AmortRow m_amortRow;

    QString m_editMode;
    bool m_hotsyncDetected = false;
    bool m_suppressListClick = false;
    bool m_savePending = false; // loaded, and the shutdown has not written the files yet
    bool m_hotsyncDeclined = false; // the person stayed open for the running synchronization
    bool m_passwordPending = false; // the start-up password prompt is up: nothing can have been edited
    bool m_hotsyncDuringPrompt = false; // a synchronization started while the password was asked for
    int m_busyDepth = 0;
    QPointer<QWidget> m_focusBeforeBusy;

    QTimer m_hotsyncTimer;
    StatusPanels *m_status = nullptr;
    ProportionalLayout m_layout;
};
