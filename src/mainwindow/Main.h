#pragma once

#include "AmortSchedule.h"
#include "EditTracking.h"
#include "FieldDefs.h"
#include "LoanFields.h"
#include "LoanTerms.h"
#include "ProgramValues.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class DataSource1;
class DataSourcePrefs1;
class Recordset;

namespace platform {
class SingleInstance;
class WindowFinder;
} // namespace platform

namespace Ui {
class Main;
}

// The main window: the program. It loads the two tables at start-up, lists the loan scenarios, edits one
// at a time in the calculator's fields, watches for a handheld synchronization and saves the data files
// when it closes.
class Main
    : public QMainWindow
    , public LoanFields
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

    // LoanFields: the editor's controls by name.
    QString text(const QString &field) const override;
    void setText(const QString &field, const QString &text) override;
    void setFocus(const QString &field) override;

    // The window states and the record list.
    void ChangeMode(const QString &mode);
    void ShowRecords();
    void ShowFields();
    void clearFields();
    void SaveOldVars();
    void KillDupes();
    static void RemoveEmptyDataFile(const QString &path);
    // Writes the tables when the program ends without its window being closed (the session ends); last:
    // the program is quitting now, so nothing is written after this. Does nothing once the window closed.
    void saveBeforeQuit(bool last);

    // Record operations.
    void cmdNew_Click();
    void cmdNewSave_Click();
    void cmdNewCancel_Click();
    void cmdDelete_Click();
    void cmdDupe_Click();
    void mnuSaveAll_Click();
    void lstAll_Click();
    void mnuSelectAll_Click();
    // A name that no visible record's key has yet (for the import).
    QString UniqueName(const QString &name);

    // The synchronization watch, run by the timer once a second.
    void Timer1_Timer();

    // The calculator area.
    void cmdAdditional_Click();
    void cmdAmort_Click();
    const LoanTerms &loanTerms() const { return m_loanTerms; }

    DataSource1 *LoanData() const { return m_loanData.get(); }
    DataSourcePrefs1 *PrefsData() const { return m_prefsData.get(); }
    const FieldDefs &fieldDefs() const { return m_fieldDefs; }
    QString EditMode() const { return m_editMode; }
    bool TrackChanges() const { return m_trackChanges; }
    bool HotsyncDetected() const { return m_hotsyncDetected; }
    bool isEditing() const; // the Save button is visible: the editor holds unsaved changes
    QString statusPanelText(int panel) const; // 1: record count, 2: mode
    QString loanFilePath() const { return m_loanFile; }
    QString prefsFilePath() const { return m_prefsFile; }
    QSize designSize() const { return m_designSize; }
    // For tests: the records the list shows, by name.
    QStringList listedNames() const;

    // The record limit of the synchronization.
    static constexpr int MaxRecords = 15999;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void connectCalculator();
    void setMaxLength(const QString &field, int length);
    void setUpStatusBar();
    void updateClockAndLocks();
    void recordLayout();
    void applyLayout();
    void editCheck(const QString &field);
    void selectListEntry(int index);
    Recordset &loans() const;
    QWidget *control(const QString &name) const;
    void setBusy(bool busy);
    void hideMenusForInstallType();
    // SaveDBs, telling the person when a file could not be written. Closing: true when the window may close.
    bool saveDataFiles(bool closing);
    void removeEmptyDataFiles();

    std::unique_ptr<Ui::Main> ui;
    ProgramValues &m_program;
    platform::WindowFinder &m_windowFinder;
    platform::SingleInstance *m_instance;

    std::unique_ptr<DataSource1> m_loanData;
    std::unique_ptr<DataSourcePrefs1> m_prefsData;
    FieldDefs m_fieldDefs;
    LoanTerms m_loanTerms;
    AmortRow m_amortRow;
    EditTracking m_tracking;
    QString m_loanFile;
    QString m_prefsFile;

    QString m_editMode;
    bool m_trackChanges = false;
    bool m_hotsyncDetected = false;
    bool m_suppressListClick = false;
    bool m_loaded = false;
    bool m_savePending = false; // loaded, and the shutdown has not written the files yet
    QHash<QString, QString> m_savedValues;
    QHash<QString, QWidget *> m_controls;

    QTimer m_hotsyncTimer;
    QTimer m_clockTimer;
    bool m_insertMode = true;
    QLabel *m_panels[7] = {};

    // The start-up geometry of each scaled control, in pixels, and the inner size it was taken at.
    QHash<QWidget *, QRect> m_designGeometry;
    QSize m_designSize;
};
