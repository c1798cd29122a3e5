#include "Main.h"
#include "ui_Main.h"

#include "ConfigRegistry.h"
#include "EditorFieldTable.h"
#include "ErrorReport.h"
#include "FormPosition.h"
#include "MainEditor.h"
#include "PasswordCheck.h"
#include "Recordset.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "UserServices.h"
#include "WindowFinder.h"
#include "frmPassword.h"
#include "frmSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

// The main window's start-up and shutdown, the session end and the synchronization watch.

void Main::hideMenusForInstallType()
{
    if (m_program.InstallType != QLatin1String("WM")) {
        ui->mnuTransfer->setVisible(false);
        ui->mnuRetrieve->setVisible(false);
    }
    if (m_program.InstallType == QLatin1String("Win")) {
        ui->mnuReinstall->setVisible(false);
        const QList<QAction *> entries = ui->mnuFile->actions();
        const qsizetype at = entries.indexOf(ui->mnuReinstall);
        if (at >= 0 && at + 1 < entries.size() && entries.at(at + 1)->isSeparator())
            entries.at(at + 1)->setVisible(false);
    }
}

void Main::mnuReinstall_Click()
{
    // The installation may move the data folder: what it copies must be what the tables hold.
    if (!saveDataFiles())
        return;
    m_hotsyncTimer.stop();
    const QString oldDataPath = m_program.DataPath;
    SetupEnvironment environment;
    environment.hotsyncWatch = [this](bool on) { on ? m_hotsyncTimer.start() : m_hotsyncTimer.stop(); };
    const bool keepRunning = setup_install_type(m_program, m_program.InstallType, environment);
    if (!keepRunning) {
        // No data folder any more: the program ends at once and writes nothing.
        m_savePending = false;
        hide();
        QCoreApplication::exit(1);
        return;
    }
    // The watch runs whenever the window does, however the installation ended.
    m_hotsyncTimer.start();
    if (m_program.DataPath != oldDataPath) {
        // Every writer follows the data folder from now on.
        m_program.IniPath = m_program.DataPath + Product::Name.toLower() + QStringLiteral("plus.ini");
        m_book.followDataFolder(oldDataPath);
        QString why;
        if (m_book.filesReplaced(&why))
            m_program.ui->messageBox(why + CrLf + CrLf
                                         + QStringLiteral("Nothing will be written to them: restart ")
                                         + Product::AppTitle + QStringLiteral(" to see them."),
                                     Product::AppTitle, MsgButtons::OK, MsgIcon::Exclamation);
    }
}

bool Main::Form_Load()
{
    if (m_instance && !m_instance->tryAcquire()) {
        m_program.ui->messageBox(Product::Name + QStringLiteral(" is already running"),
                                 QStringLiteral("Already Running"), MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    std::unique_ptr<frmSplash> splash; // closed however the loading ends
    try {
        if (m_program.AppPath.isEmpty())
            m_program.AppPath = QApplication::applicationDirPath() + QLatin1Char('/');
        QString configFailure;
        try {
            if (!config_registry(m_program))
                return false; // told the person: no data folder
        } catch (const ContextError &error) {
            configFailure = error.description();
            if (!m_program.DataPath.isEmpty()) {
                ShowError(m_program, error); // reported; the start-up goes on
                // A data folder that could not be made holds no data files: the loaders' failure would only
                // bury this true cause under a misleading message.
                if (!QFileInfo(m_program.DataPath).isDir())
                    return false;
            }
        }
        if (m_program.DataPath.isEmpty()) {
            // Without a data folder nothing may be read or written: not in the working folder either.
            m_program.ui->messageBox(
                QStringLiteral("Unable to locate the data folder.") + CrLf + CrLf
                    + (configFailure.isEmpty() ? QString() : configFailure + CrLf + CrLf)
                    + QStringLiteral("Run the full installer again.") + CrLf + CrLf
                    + QStringLiteral("Contact technical support if the problem persists."),
                QStringLiteral("Initialization Error"), MsgButtons::OK, MsgIcon::Critical);
            return false;
        }

        // Up while the rest loads; closed once loaded and its display time is over.
        splash = std::make_unique<frmSplash>(m_program, m_program.SplashTime);
        splash->showWhileLoading();

        m_editor->setTrackChanges(false);
        m_hotsyncDetected = false;
        m_suppressListClick = false;
        m_program.RetrieveDone = false;

        m_program.IniPath = m_program.DataPath + Product::Name.toLower() + QStringLiteral("plus.ini");
        m_program.BackupPath
            = ReadBackupPath(m_program, m_program.DataPath + QStringLiteral("Backup") + QLatin1Char('/'));
        LoadSupportSettings(m_program);
        hideMenusForInstallType();

        try {
            m_book.load();
        } catch (const ContextError &error) {
            splash.reset(); // the error is what the person needs to see
            ShowError(m_program, error);
            return false;
        }
        for (const QString &notice : m_book.loadNotices())
            m_program.ui->messageBox(notice, Product::AppTitle, MsgButtons::OK, MsgIcon::Exclamation);
        bool havePassword = false;
        const QString password = m_book.pref(QStringLiteral("password"), QString(), &havePassword);
        if (havePassword)
            m_program.CurrentPassword = password;
        m_savePending = true;

        setBusy(true);
        m_book.KillDupes();
        setBusy(false);
        ShowRecords();
        lstAll_Click();
        m_editor->setTrackChanges(true);
        splash->waitAndClose();
        splash.reset();

        ui->cmdNewSave->setVisible(true);
        ui->cmdNewCancel->setVisible(true);
        QList<QWidget *> scaled;
        for (QWidget *w : m_editor->controls()) {
            const EditorField *field = editorField(w->objectName());
            if (!(field && field->hidden) && w != ui->lstKeys)
                scaled << w;
        }
        m_layout.record(ui->centralwidget, scaled);
        ChangeMode(QString());
        // No records: a blank record with New's units, in the browse state, ready for a first loan.
        if (m_book.loans().recordCount() == 0)
            showBlankRecord();
        m_hotsyncTimer.start();
        RestoreFormPosition(m_program, this);
        for (QWidget *w : m_editor->controls())
            w->setVisible(scaled.contains(w));
        ui->cmdNewSave->setVisible(false);
        ui->cmdNewCancel->setVisible(false);
    } catch (...) {
        splash.reset();
        ShowError(m_program, QStringLiteral("loading"), AppError::current());
    }
    // Last of all: a protected program goes no further without its password, and writes nothing. The watch
    // runs meanwhile: a synchronization ends the program then, with nothing to save.
    m_passwordPending = true;
    const bool passed = StartupPasswordCheck(
        m_program,
        [this]() -> std::optional<QString> {
            if (m_hotsyncDuringPrompt)
                return std::nullopt;
            return askPassword(this);
        },
        [this] { return m_hotsyncDuringPrompt; });
    m_passwordPending = false;
    if (m_hotsyncDuringPrompt) {
        m_savePending = false;
        m_hotsyncTimer.stop();
        m_program.ui->messageBox(
            Product::Name + QStringLiteral(" Zuza on the PC must be closed during the hotsync operation.")
                + CrLf + CrLf
                + QStringLiteral("A hotsync operation has been detected before the password was entered. "
                                 "Nothing had been changed, so nothing was saved.")
                + CrLf + CrLf
                + QStringLiteral("You may restart the software when the hotsync operation is complete."),
            QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::None);
        return false;
    }
    if (!passed) {
        m_savePending = false;
        return false;
    }
    if (m_book.isLoaded())
        m_book.startSucceeded();
    return true;
}

void Main::saveBeforeQuit(bool last)
{
    if (!m_savePending || m_book.filesReplaced())
        return;
    // Nobody may be there to answer: an edit in progress is saved as Save would save it, the files are
    // written without questions, and a failed write leaves the old files whole.
    if (isEditing()) {
        try {
            const SaveOutcome outcome = m_book.saveRecord(editorRecord());
            if (outcome.refusal.isEmpty()) {
                const UntrackedChanges untracked(*m_editor);
                SaveOldVars();
                ChangeMode(QStringLiteral("Clear"));
            } else {
                WriteErrorLog(m_program,
                              QStringLiteral("The record being edited when the program was ended "
                                             "could not be saved: ")
                                  + outcome.refusal);
            }
        } catch (...) {
            WriteErrorLog(m_program,
                          QStringLiteral("The record being edited when the program was ended could "
                                         "not be saved: ")
                              + AppError::current().description());
        }
    }
    m_book.SaveDBs();
    if (last) {
        m_savePending = false;
        m_book.removeEmptyFiles();
    }
}

void Main::closeMain()
{
    close();
}

void Main::endWithoutSaving()
{
    // The tables still hold what the files held before they were replaced: nothing may write them now,
    // neither the closing nor the end of the session.
    m_savePending = false;
    m_hotsyncTimer.stop();
    hide();
    QCoreApplication::exit(0);
}

void Main::setBusy(bool busy)
{
    m_program.ui->setBusy(busy);
    // The window takes no input while busy; pending events still run so that it repaints. Disabling it takes
    // the focus away, so the control that had it gets it back (the list keeps its arrow keys).
    if (busy) {
        if (m_busyDepth++ == 0) {
            m_focusBeforeBusy = QApplication::focusWidget();
            setEnabled(false);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else if (m_busyDepth > 0 && --m_busyDepth == 0) {
        setEnabled(true);
        if (m_focusBeforeBusy && m_focusBeforeBusy->isEnabled() && m_focusBeforeBusy->isVisible())
            m_focusBeforeBusy->setFocus();
    }
}

bool Main::closeWithoutSaving(const QString &error)
{
    // The old files are still whole; the person decides whether the changes since the last save may go.
    const QString message = QStringLiteral("The data files could not be saved.") + CrLf + CrLf + error;
    const bool close
        = m_program.ui->messageBox(
              message + CrLf + CrLf
                  + QStringLiteral("Close anyway? The changes since the last save will be lost."),
              Product::AppTitle, MsgButtons::YesNo, MsgIcon::Exclamation, MsgDefault::Second)
        == MsgAnswer::Yes;
    if (!close && m_hotsyncDetected) {
        m_hotsyncDetected = false;
        m_hotsyncDeclined = true;
        m_program.ui->messageBox(
            Product::Name + QStringLiteral(" Zuza stays open.") + CrLf + CrLf
                + QStringLiteral(
                    "The hotsync operation will not see the changes since the last save, because "
                    "the data files could not be saved."),
            QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::Exclamation);
    }
    return close;
}

bool Main::settleEditForHotsync()
{
    const MsgAnswer answer = m_program.ui->messageBox(
        QStringLiteral("A hotsync operation has been detected: ") + Product::AppTitle
            + QStringLiteral(" on the PC must be closed during the hotsync operation.") + CrLf + CrLf
            + QStringLiteral("You have made changes that have not been saved.") + CrLf + CrLf
            + QStringLiteral("Do you want to save them before the program closes?"),
        QStringLiteral("Changes Not Saved"), MsgButtons::YesNo, MsgIcon::None, MsgDefault::First);
    if (answer != MsgAnswer::Yes || saveEditorRecord())
        return true;
    // The save was refused (the person has been told why): the edit stays, and so does the program.
    m_hotsyncDetected = false;
    m_hotsyncDeclined = true;
    m_program.ui->messageBox(
        Product::Name + QStringLiteral(" Zuza stays open.") + CrLf + CrLf
            + QStringLiteral("The hotsync operation will not see the changes that have not been saved."),
        QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

void Main::closeEvent(QCloseEvent *event)
{
    if (m_passwordPending) {
        // Nothing has been shown or edited yet: the start-up ends without writing.
        event->accept();
        return;
    }
    if (isEditing()) {
        const bool close = m_hotsyncDetected ? settleEditForHotsync() : !goBackToEdit();
        if (!close) {
            if (!m_hotsyncTimer.isActive())
                m_hotsyncTimer.start();
            event->ignore();
            return;
        }
    }
    try {
        SaveFormPosition(m_program, this);
    } catch (...) {
        // The window's position is no reason to skip the data files' own question.
    }
    m_hotsyncTimer.stop();
    setBusy(true);
    const bool loaded = m_book.isLoaded();
    QString saveError;
    // Files on disk newer than the tables are kept; every write refused since was told when it happened.
    if (loaded && !m_book.filesReplaced() && !m_book.SaveDBs(&saveError)) {
        setBusy(false);
        if (!closeWithoutSaving(saveError)) {
            m_hotsyncTimer.start();
            event->ignore();
            return;
        }
        setBusy(true);
    }
    if (loaded)
        m_book.removeEmptyFiles();
    setBusy(false);
    if (m_hotsyncDetected) {
        m_program.ui->messageBox(
            Product::Name + QStringLiteral(" Zuza on the PC must be closed during the hotsync operation.")
                + CrLf + CrLf
                + (saveError.isEmpty()
                       ? QStringLiteral("A hotsync operation has been detected and your data has been saved.")
                       : QStringLiteral("A hotsync operation has been detected. Your data could not be "
                                        "saved: the changes since the last save are lost."))
                + CrLf + CrLf
                + QStringLiteral("You may restart the software when the hotsync operation is complete."),
            QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::None);
    }
    m_savePending = false;
    event->accept();
}
