#include "Main.h"
#include "ui_Main.h"

#include "BackupRestore.h"
#include "CompareCommand.h"
#include "ConfigRegistry.h"
#include "EditorFieldTable.h"
#include "ErrorReport.h"
#include "FormPosition.h"
#include "HandheldTransfer.h"
#include "KeyFilter.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"
#include "MainEditor.h"
#include "NullableDateEdit.h"
#include "RecordText.h"
#include "Recordset.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StatusPanels.h"
#include "SyncStatus.h"
#include "TransferCommands.h"
#include "UserServices.h"
#include "WebLinks.h"
#include "WindowFinder.h"
#include "frmAbout.h"
#include "frmAdditional.h"
#include "frmAmort.h"
#include "frmChangePassword.h"
#include "frmHelp.h"
#include "frmPreferences.h"
#include "frmPrint.h"
#include "frmPrintOptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QTextCursor>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using namespace SyncStatus;

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// The record list as the features see it.
class Main::ListSelection : public RecordSelection
{
public:
    explicit ListSelection(Main &main)
        : m_main(main)
    {
    }
    QStringList selectedKeys() const override
    {
        QStringList keys;
        for (int i = 0; i < m_main.ui->lstAll->count(); ++i) {
            if (m_main.ui->lstAll->item(i)->isSelected())
                keys << m_main.ui->lstKeys->item(i)->text();
        }
        return keys;
    }
    QString currentKey() const override { return m_main.m_editor->text(QStringLiteral("txtKey")); }
    bool showsSavedRecord() const override { return m_main.m_editMode != QLatin1String("Add"); }
    void showRecords() override { m_main.ShowRecords(); }
    QString currentEntry() const override
    {
        const QListWidgetItem *item = m_main.ui->lstAll->currentItem();
        return item ? item->text() : QString();
    }
    void selectEntry(const QString &text) override
    {
        const QList<QListWidgetItem *> found = m_main.ui->lstAll->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        {
            const QSignalBlocker block(m_main.ui->lstAll);
            m_main.ui->lstAll->setCurrentItem(found.first(), QItemSelectionModel::Select);
        }
        m_main.lstAll_Click();
    }

private:
    Main &m_main;
};

Main::Main(ProgramValues &program, platform::WindowFinder &windowFinder, platform::SingleInstance *instance,
           QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::Main>())
    , m_program(program)
    , m_windowFinder(windowFinder)
    , m_instance(instance)
    , m_book(program)
{
    ui->setupUi(this);
    m_editor = std::make_unique<MainEditor>(ui->centralwidget);
    m_editor->onChangeMode = [this](const QString &mode) { ChangeMode(mode); };
    m_editor->editing = [this] { return isEditing(); };
    m_editor->applyTypingLimits();
    m_selection = std::make_unique<ListSelection>(*this);
    // Enter presses the focused button, as in every window of the program.
    for (QPushButton *button : ui->centralwidget->findChildren<QPushButton *>())
        button->setAutoDefault(true);
    m_status = new StatusPanels(ui->StatusBar1);
    connectHandlers();
    connectCalculator();
    m_hotsyncTimer.setInterval(1000);
    connect(&m_hotsyncTimer, &QTimer::timeout, this, &Main::Timer1_Timer);
    // The installation may move the data folder: an edit is settled before it.
    connect(ui->mnuReinstall, &QAction::triggered, this,
            [this] { runCommand(PendingEdit::Ask, [this] { mnuReinstall_Click(); }); });
    qApp->installEventFilter(this);
    // The system may end the program without closing its window (the session ends): the tables still reach
    // their files.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { saveBeforeQuit(false); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { saveBeforeQuit(true); });
}

Main::~Main()
{
    qApp->removeEventFilter(this);
}

FeatureContext Main::context()
{
    return FeatureContext {m_program, m_book, *m_editor, *m_selection, m_loanTerms, m_amortRow, this};
}

EditorFields &Main::editor()
{
    return *m_editor;
}

bool Main::TrackChanges() const
{
    return m_editor->trackChanges();
}

// ---------------------------------------------------------------------------------------------------------
// Wiring

void Main::editCheck(const QString &field)
{
    ::editCheck(*m_editor, field, m_editor->text(field));
}

void Main::connectHandlers()
{
    // Every editor field with a change handler makes the edit check; writing a field from code raises it too.
    for (const char *name : {"txtName", "txtPrice", "txtDown", "txtAPR", "txtLength", "txtPmt", "txtBalloon",
                             "txtTax", "txtIns", "txtClosing"}) {
        const QString field = QLatin1String(name);
        auto *edit = qobject_cast<QLineEdit *>(m_editor->control(field));
        // The loan amount follows the price and the amount down.
        const bool prinChanges = field == QLatin1String("txtPrice") || field == QLatin1String("txtDown");
        connect(edit, &QLineEdit::textChanged, this, [this, field, prinChanges] {
            if (prinChanges)
                updatePrin(*m_editor, m_loanTerms);
            editCheck(field);
        });
    }
    // The unit of the amount down has its own handler, which converts the amount (connectCalculator).
    for (QComboBox *combo : {ui->cboAPR, ui->cboLength, ui->cboPmt}) {
        const QString field = combo->objectName();
        connect(combo, &QComboBox::currentIndexChanged, this, [this, field] { editCheck(field); });
    }
    connect(ui->txtNote, &QPlainTextEdit::textChanged, this, [this] {
        limitNote();
        editCheck(QStringLiteral("txtNote"));
    });
    connect(ui->dtDate0, &NullableDateEdit::dateChanged, this, [this] {
        // Any change of the date while tracking is an edit, even back to the shown date.
        editCheck(QStringLiteral("dtDate0"));
        if (m_editor->trackChanges())
            ChangeMode(QStringLiteral("Edit"));
    });

    connect(ui->lstAll, &QListWidget::itemSelectionChanged, this, &Main::lstAll_Click);
    connect(ui->cmdNew, &QPushButton::clicked, this, &Main::cmdNew_Click);
    connect(ui->cmdNewSave, &QPushButton::clicked, this, &Main::cmdNewSave_Click);
    connect(ui->cmdNewCancel, &QPushButton::clicked, this, &Main::cmdNewCancel_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this,
            [this] { runCommand(PendingEdit::Ask, [this] { cmdDelete_Click(); }); });
    connect(ui->cmdDupe, &QPushButton::clicked, this, &Main::cmdDupe_Click);
    connect(ui->mnuAddNew, &QAction::triggered, this, &Main::cmdNew_Click);
    connect(ui->mnuDuplicate, &QAction::triggered, this, &Main::cmdDupe_Click);
    connect(ui->mnuSaveAll, &QAction::triggered, this, &Main::mnuSaveAll_Click);
    connect(ui->mnuSelectAll, &QAction::triggered, this, &Main::mnuSelectAll_Click);
    connect(ui->mnuCopy, &QAction::triggered, this, [this] {
        FeatureContext features = context();
        mnuCopy_Click(features);
    });
    // The commands that reload, replace or re-show the tables settle a pending edit first (runCommand).
    connect(ui->mnuPrint, &QAction::triggered, this, [this] {
        runCommand(PendingEdit::Keep, [this] {
            FeatureContext features = context();
            mnuPrint_Click(features, reportPreviewOpener(features));
        });
    });
    connect(ui->mnuExport, &QAction::triggered, this, [this] {
        runCommand(PendingEdit::Keep, [this] {
            FeatureContext features = context();
            mnuExport_Click(features);
        });
    });
    connect(ui->mnuImport, &QAction::triggered, this, [this] {
        runCommand(PendingEdit::Keep, [this] {
            FeatureContext features = context();
            mnuImport_Click(features);
        });
    });
    // The comparison reads the saved records, leaving an edit in the editor as it is.
    connect(ui->mnuCompare, &QAction::triggered, this, [this] {
        const QStringList keys = m_selection->selectedKeys();
        runCommand(PendingEdit::Keep, [this, keys] {
            FeatureContext features = context();
            mnuCompare_Click(features, keys);
        });
    });
    connect(ui->mnuPassword, &QAction::triggered, this, [this] {
        FeatureContext features = context();
        mnuPassword_Click(features);
    });
    connect(ui->mnuPreferences, &QAction::triggered, this, [this] {
        FeatureContext features = context();
        mnuPreferences_Click(features);
    });
    // The files on disk are replaced: an edit would be lost with the tables, so the person decides first.
    connect(ui->mnuRetrieve, &QAction::triggered, this,
            [this] { runCommand(PendingEdit::Ask, [this] { RetrieveFromHandheld(m_program, *this); }); });
    connect(ui->mnuRestore, &QAction::triggered, this,
            [this] { runCommand(PendingEdit::Ask, [this] { mnuRestore_Click(m_program, *this); }); });
    // These two begin with Save All, which saves the edit (or keeps it and stops them when it is refused).
    connect(ui->mnuTransfer, &QAction::triggered, this, [this] { TransferToHandheld(m_program, *this); });
    connect(ui->mnuBackup, &QAction::triggered, this, [this] { mnuBackup_Click(m_program, *this); });
    connect(ui->mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(m_program, this); });
    connect(ui->mnuHelpFile, &QAction::triggered, this, [this] { mnuHelpFile_Click(m_program, this); });
    connect(ui->mnuWebsite, &QAction::triggered, this,
            [this] { OpenWebPage(m_program, winId(), WebsiteAddress(m_program)); });
    connect(ui->mnuDownloadUpdate, &QAction::triggered, this,
            [this] { OpenWebPage(m_program, winId(), DownloadUpdateAddress(m_program)); });
    connect(ui->mnuExit, &QAction::triggered, this, &QWidget::close);
}

void Main::runCommand(PendingEdit how, const std::function<void()> &command)
{
    if (!isEditing()) {
        command();
        return;
    }
    if (how == PendingEdit::Ask) {
        if (goBackToEdit())
            return;
        cmdNewCancel_Click();
        command();
        return;
    }
    // The command may show the tables again; whatever it shows, the edit comes back as it was.
    const MainEditor::State edit = m_editor->state();
    const QString editMode = m_editMode;
    command();
    if (!m_book.isLoaded() || !m_savePending || (isEditing() && m_editor->state() == edit))
        return;
    {
        const UntrackedChanges untracked(*m_editor);
        m_editor->setState(edit);
    }
    ChangeMode(editMode == QLatin1String("Add") ? editMode : QStringLiteral("Edit"));
    m_editMode = editMode;
    // The list points at the record being edited (none for a new one).
    const QString key = m_editor->savedValue(QStringLiteral("txtKey"));
    const QSignalBlocker block(ui->lstAll);
    ui->lstAll->clearSelection();
    for (int i = 0; i < ui->lstKeys->count(); ++i) {
        if (editMode != QLatin1String("Add") && ui->lstKeys->item(i)->text() == key) {
            ui->lstAll->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            break;
        }
    }
}

bool Main::goBackToEdit()
{
    return m_program.ui->messageBox(QStringLiteral("You have made changes that have not been saved.") + CrLf
                                        + CrLf + QStringLiteral("Do you want to go back and save changes?"),
                                    QStringLiteral("Changes Not Saved"), MsgButtons::YesNo, MsgIcon::None,
                                    platform::MsgDefault::First)
        == MsgAnswer::Yes;
}

void Main::connectCalculator()
{
    platform::UserServices &services = *m_program.ui;
    const std::pair<QPushButton *, LoanTerm> solvers[] = {
        {ui->cmdPmtCalc, LoanTerm::Pmt},       {ui->cmdPriceCalc, LoanTerm::Price},
        {ui->cmdDownCalc, LoanTerm::Down},     {ui->cmdAPRCalc, LoanTerm::APR},
        {ui->cmdLengthCalc, LoanTerm::Length}, {ui->cmdBalloonCalc, LoanTerm::Balloon},
    };
    for (const auto &[button, term] : solvers) {
        connect(button, &QPushButton::clicked, this, [this, &services, term = term] {
            acceptAll(*m_editor, services, solveTerm(term, *m_editor, m_loanTerms));
        });
    }
    connect(ui->cboDown, &QComboBox::currentIndexChanged, this,
            [this, &services] { cboDown_Change(*m_editor, m_loanTerms, services); });
    connect(ui->chkIntOnly, &QCheckBox::toggled, this,
            [this] { ui->cmdLengthCalc->setVisible(chkIntOnly_Click(*m_editor)); });
    connect(ui->cmdAdditional, &QPushButton::clicked, this, &Main::cmdAdditional_Click);
    connect(ui->cmdAmort, &QPushButton::clicked, this, &Main::cmdAmort_Click);
    // The key filter itself runs in eventFilter, which sees every key press of the program.
}

void Main::cmdAdditional_Click()
{
    showAdditionalInputs(this, *m_editor, [this](const QString &name) {
        return m_book.fieldDefs().size(m_book.fieldDefs().rowOf(name));
    });
}

void Main::cmdAmort_Click()
{
    // The extra payments belong to a saved scenario: a new one has none until it is saved.
    std::optional<QString> scenarioKey;
    if (m_editMode != QLatin1String("Add"))
        scenarioKey = m_editor->savedValue(QStringLiteral("txtKey"));
    ::cmdAmort_Click(this, *m_editor, m_loanTerms, m_amortRow, m_program,
                     m_book.isLoaded() ? &m_book : nullptr, amortReportOpener(m_program, m_book), scenarioKey);
}

QString Main::statusPanelText(int panel) const
{
    return m_status->text(panel);
}

void Main::showRecordCount(int count)
{
    m_status->setText(1, QStringLiteral("Records Listed: ") + QString::number(count));
}

void Main::Timer1_Timer()
{
    const bool running = m_windowFinder.exists(QStringLiteral("Hotsync Progress"));
    if (running && m_passwordPending) {
        // The start-up is still asking for the password: it ends, and nothing is written.
        m_hotsyncDuringPrompt = true;
        m_hotsyncTimer.stop();
        for (int open = 0; open < 8; ++open) {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                break;
            dialog->done(QDialog::Rejected);
        }
        return;
    }
    // A synchronization the person chose to stay open for is not asked about again while it runs.
    if (!running)
        m_hotsyncDeclined = false;
    if (running && !m_hotsyncDeclined) {
        m_hotsyncDetected = true;
        m_hotsyncTimer.stop();
        close();
    }
}

void Main::limitNote()
{
    // Counted as stored: a line break is CR LF. What was just typed or pasted stands before the cursor.
    int excess = int(m_editor->text(QStringLiteral("txtNote")).size())
        - typingLimit(*editorField(QStringLiteral("txtNote")));
    if (excess <= 0)
        return;
    const QSignalBlocker block(ui->txtNote);
    QTextCursor cursor = ui->txtNote->textCursor();
    while (excess > 0 && cursor.position() > 0) {
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        excess -= cursor.selectedText() == QChar(QChar::ParagraphSeparator) ? 2 : 1;
        cursor.removeSelectedText();
    }
    ui->txtNote->setTextCursor(cursor);
}

bool Main::isUnboundAltKey(const QKeyEvent &key)
{
#ifdef Q_OS_MACOS
    // There Option with a letter types a character.
    Q_UNUSED(key);
    return false;
#else
    // Alt with a character is a mnemonic or a shortcut; one that reaches a window as a key press has none,
    // and is no typing either. AltGr, reported as Ctrl+Alt on Windows, still types.
    const Qt::KeyboardModifiers mods = key.modifiers();
    return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier))
        && !key.text().isEmpty() && key.text().front().isPrint();
#endif
}

bool Main::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && isUnboundAltKey(*static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        // The text boxes would keep Ctrl+A and Ctrl+E for themselves: the menu's "Select All Records" and
        // "Export Data..." come first.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (pressed == ui->mnuSelectAll->shortcut() || pressed == ui->mnuExport->shortcut()) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::Shortcut && watched == ui->cmdAmort
        && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        // Alt+A opens the amortization window at once, as a click does; the button's own animated click
        // would wait 100 ms first.
        ui->cmdAmort->click();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const EditorField *field = editorField(watched->objectName());
        if (watched->parent() == ui->centralwidget && field && field->keyFiltered) {
            const KeyDecision decision = calculatorKeyPress(field->control, key->key(), key->text());
            if (!decision.focusTo.isEmpty())
                m_editor->setFocus(decision.focusTo);
            if (!decision.accept)
                return true;
        }
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat() && watched == QApplication::focusWidget()) {
            m_status->toggleInsert();
        } else if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock) {
            QTimer::singleShot(0, m_status, &StatusPanels::update);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_layout.apply(ui->centralwidget);
}

// ---------------------------------------------------------------------------------------------------------
// Record list and editor

bool Main::isEditing() const
{
    return !ui->cmdNewSave->isHidden();
}

QStringList Main::listedNames() const
{
    QStringList names;
    for (int i = 0; i < ui->lstAll->count(); ++i)
        names << ui->lstAll->item(i)->text();
    return names;
}

void Main::ChangeMode(const QString &mode)
{
    const bool edit = mode == QLatin1String("Add") || mode == QLatin1String("Edit");
    ui->cmdNewCancel->setVisible(edit);
    ui->cmdNewSave->setVisible(edit);
    ui->mnuEdit->setEnabled(!edit);
    ui->mnuEdit->menuAction()->setEnabled(!edit);
    // Alt+E is the menu's while it can open and "Canc&el"'s while that button shows: never both at once,
    // which would make the key ambiguous.
    ui->mnuEdit->setTitle(edit ? QStringLiteral("Edit") : QStringLiteral("&Edit"));
    ui->cmdNew->setEnabled(!edit);
    ui->cmdDelete->setEnabled(!edit);
    ui->lstAll->setEnabled(!edit);
    if (!edit) {
        m_status->setText(2, QString());
        m_editMode.clear();
        return;
    }
    m_status->setText(2, QStringLiteral("EDIT MODE"));
    if (m_book.isLoaded() && m_book.loans().recordCount() == 0)
        m_editMode = QStringLiteral("Add");
}

void Main::selectListEntry(int index)
{
    {
        const QSignalBlocker block(ui->lstAll);
        ui->lstAll->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    lstAll_Click();
}

void Main::ShowRecords()
{
    const QString editMode = m_editMode;
    const bool keepEdit = editMode == QLatin1String("Add") || editMode == QLatin1String("Edit");
    setBusy(true);
    {
        const QSignalBlocker block(ui->lstAll);
        ui->lstAll->setUpdatesEnabled(false);
        ui->lstAll->clear();
        ui->lstKeys->clear();
    }
    Recordset &table = m_book.loans();
    table.setFilter(ListFilter);
    table.setSort(QStringLiteral("Key ASC, Name ASC"));
    if (table.recordCount() == 0) {
        ui->lstAll->setUpdatesEnabled(true);
        showRecordCount(0);
        // The empty table shows a blank record with New's units, whatever was shown before.
        if (!keepEdit) {
            const UntrackedChanges untracked(*m_editor);
            clearFields();
            newRecordUnits(false);
            SaveOldVars();
        }
    } else {
        QStringList names, keys;
        names.reserve(table.recordCount());
        keys.reserve(table.recordCount());
        // The columns are looked up once, not once per record.
        const int nameColumn = table.fieldIndex(QStringLiteral("Name"));
        const int keyColumn = table.fieldIndex(QStringLiteral("Key"));
        for (table.moveFirst(); !table.eof(); table.moveNext()) {
            names << table.text(nameColumn);
            keys << table.text(keyColumn);
        }
        {
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->addItems(names);
            ui->lstKeys->addItems(keys);
        }
        ui->lstAll->setUpdatesEnabled(true);
        selectListEntry(0);
        showRecordCount(table.recordCount());
        table.moveFirst();
        if (!keepEdit)
            ShowFields();
    }
    setBusy(false);
    if (!keepEdit) {
        ChangeMode(QStringLiteral("Clear"));
        if (ui->lstAll->count() > 0)
            selectListEntry(0);
        if (isVisible())
            ui->lstAll->setFocus();
    }
}

void Main::clearFields()
{
    for (const char *name : {"txtName", "txtPrice", "txtDown", "txtPrin", "txtLength", "txtPmt", "txtBalloon",
                             "txtPoints", "txtClosing", "txtNote", "txtTax", "txtIns", "txtPMI", "txtKey"})
        m_editor->setText(QLatin1String(name), QString());
    ui->dtDate0->clear();
    for (QComboBox *combo : {ui->cboDown, ui->cboAPR, ui->cboLength, ui->cboPmt})
        combo->setCurrentIndex(0);
    ui->txtID->setText(NewRecordId);
    ui->txtStatus->setText(StatusAdded);
    // An interest-only loan is a choice for the record shown, not a setting that outlives it.
    ui->chkIntOnly->setChecked(false);
}

void Main::newRecordUnits(bool keepRate)
{
    // A rate kept keeps its basis: the same figure under the other compounding would be another rate.
    const int basis = ui->cboAPR->currentIndex();
    ui->cboDown->setCurrentIndex(0);
    ui->cboAPR->setCurrentIndex(keepRate && !ui->txtAPR->text().isEmpty() ? basis : 1);
    ui->cboLength->setCurrentIndex(2);
    ui->cboPmt->setCurrentIndex(3);
    if (!keepRate)
        m_editor->setText(QStringLiteral("txtAPR"), QString());
    for (const char *type : {"txtClosingType", "txtTaxType", "txtInsType", "txtPMIType"})
        m_editor->setText(QLatin1String(type), QString());
}

void Main::ShowFields()
{
    clearFields();
    if (ui->lstAll->count() > 0) {
        Recordset &table = m_book.loans();
        showRecordInEditor(*m_editor, [&table](const QString &column) { return table.text(column); });
    }
    ChangeMode(QStringLiteral("Clear"));
}

void Main::showBlankRecord()
{
    {
        const UntrackedChanges untracked(*m_editor);
        clearFields();
        // Nothing is shown before it: no rate to keep.
        newRecordUnits(false);
        SaveOldVars();
    }
    showRecordCount(0);
    ChangeMode(QStringLiteral("Clear"));
    ui->txtName->setFocus();
}

void Main::SaveOldVars()
{
    m_editor->SaveOldVars();
}

void Main::lstAll_Click()
{
    if (!m_book.isLoaded() || ui->lstAll->count() == 0 || m_suppressListClick)
        return;
    if (isEditing() && ui->lstAll->selectedItems().isEmpty())
        return;
    const UntrackedChanges untracked(*m_editor);
    try {
        Recordset &table = m_book.loans();
        int index = qMax(0, ui->lstAll->currentRow());
        table.moveFirst();
        table.find(QStringLiteral("Key = ") + quoted(ui->lstKeys->item(index)->text()));
        if (table.eof()) {
            // The list is stale: the record went away.
            {
                const QSignalBlocker block(ui->lstAll);
                delete ui->lstKeys->takeItem(index);
                delete ui->lstAll->takeItem(index);
            }
            index = qMin(index, ui->lstAll->count() - 1);
            if (index >= 0 && table.recordCount() > 0) {
                table.moveFirst();
                table.find(QStringLiteral("Key like ") + quoted(ui->lstKeys->item(index)->text()));
                const QSignalBlocker block(ui->lstAll);
                ui->lstAll->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            }
        }
        ShowFields();
        SaveOldVars();
        ChangeMode(QStringLiteral("Clear"));
    } catch (...) {
        ShowError(m_program, QStringLiteral("listing all records"), AppError::current());
    }
}

void Main::mnuSelectAll_Click()
{
    try {
        m_suppressListClick = true;
        ui->lstAll->selectAll();
        m_suppressListClick = false;
        {
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->setCurrentRow(0, QItemSelectionModel::Select);
        }
        lstAll_Click();
    } catch (...) {
        m_suppressListClick = false;
    }
}
