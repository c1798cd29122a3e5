#include "Main.h"
#include "ui_Main.h"

#include "ConfigRegistry.h"
#include "ContextPhrases.h"
#include "DataSource1.h"
#include "DataSourcePrefs1.h"
#include "ErrorReport.h"
#include "FileHelpers.h"
#include "FormPosition.h"
#include "KeyFilter.h"
#include "KeyboardState.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"
#include "MakeKey.h"
#include "NullableDateEdit.h"
#include "Recordset.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "SyncStatus.h"
#include "UserServices.h"
#include "WindowFinder.h"
#include "frmAdditional.h"
#include "frmAmort.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QValidator>

#include <cmath>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using namespace SyncStatus;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The editor fields whose text the snapshot keeps, so a change can be told from a redisplay.
const QStringList SavedFields = {
    QStringLiteral("txtKey"),     QStringLiteral("txtName"),        QStringLiteral("txtPrice"),
    QStringLiteral("txtDown"),    QStringLiteral("txtLength"),      QStringLiteral("txtPmt"),
    QStringLiteral("txtBalloon"), QStringLiteral("txtPoints"),      QStringLiteral("txtClosing"),
    QStringLiteral("txtPMI"),     QStringLiteral("txtTax"),         QStringLiteral("txtIns"),
    QStringLiteral("txtNote"),    QStringLiteral("cboDown"),        QStringLiteral("cboLength"),
    QStringLiteral("cboPmt"),     QStringLiteral("txtClosingType"), QStringLiteral("txtTaxType"),
    QStringLiteral("txtInsType"), QStringLiteral("txtPMIType"),     QStringLiteral("dtDate0"),
};

// Controls that are never shown.
const QStringList HiddenControls = {
    QStringLiteral("txtTax"),     QStringLiteral("txtTaxType"), QStringLiteral("txtIns"),
    QStringLiteral("txtInsType"), QStringLiteral("txtPMI"),     QStringLiteral("txtPMIType"),
    QStringLiteral("txtPoints"),  QStringLiteral("txtClosing"), QStringLiteral("txtClosingType"),
    QStringLiteral("txtID"),      QStringLiteral("txtStatus"),  QStringLiteral("txtKey"),
    QStringLiteral("lstKeys"),
};

// Solve and window buttons keep their size and move with the fields; the record buttons only move down.
bool buttonMovesSideways(const QString &caption)
{
    return caption.isEmpty() || caption == QLatin1String("=") || caption == QLatin1String("&Amortize...")
        || caption == QLatin1String("Additional &Inputs...");
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Removes the current record as the synchronization needs it: one the handheld never had goes at once,
// any other stays, marked deleted, so that the next synchronization deletes it there too.
void removeRecord(Recordset &table)
{
    if (table.value(QStringLiteral("STATUS")).toString() == StatusAdded) {
        table.deleteRecord();
    } else {
        table.setValue(QStringLiteral("STATUS"), StatusDeleted);
        table.update();
    }
}

// A typing limit that, unlike QLineEdit's own, leaves a longer text that the program writes as it is.
class MaxLengthValidator : public QValidator
{
public:
    MaxLengthValidator(int length, QObject *parent)
        : QValidator(parent)
        , m_length(length)
    {
    }
    State validate(QString &input, int &) const override
    {
        return input.size() > m_length ? Invalid : Acceptable;
    }

private:
    int m_length;
};

// The fields whose key presses the calculator's key filter sees.
const QStringList FilteredFields
    = {QStringLiteral("txtName"),    QStringLiteral("txtPrice"),  QStringLiteral("txtDown"),
       QStringLiteral("txtAPR"),     QStringLiteral("txtLength"), QStringLiteral("txtPmt"),
       QStringLiteral("txtBalloon"), QStringLiteral("txtTax")};

} // namespace

Main::Main(ProgramValues &program, platform::WindowFinder &windowFinder, platform::SingleInstance *instance,
           QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::Main>())
    , m_program(program)
    , m_windowFinder(windowFinder)
    , m_instance(instance)
{
    ui->setupUi(this);
    for (QWidget *w : ui->centralwidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        m_controls.insert(w->objectName(), w);
    setUpStatusBar();
    m_tracking.trackChanges = [this] { return m_trackChanges; };
    m_tracking.savedValue = [this](const QString &field) { return m_savedValues.value(field); };
    m_tracking.setSavedValue
        = [this](const QString &field, const QString &text) { m_savedValues.insert(field, text); };
    m_tracking.changeMode = [this](const QString &mode) { ChangeMode(mode); };
    // The number boxes' typing limits (the loan fields' sizes are applied again at start-up).
    for (const char *name :
         {"txtPrice", "txtDown", "txtAPR", "txtLength", "txtPmt", "txtBalloon", "txtTax", "txtTaxType",
          "txtIns", "txtInsType", "txtPMI", "txtPMIType", "txtPoints", "txtClosing", "txtClosingType"})
        setMaxLength(QLatin1String(name), 11);
    connectHandlers();
    connectCalculator();
    m_hotsyncTimer.setInterval(1000);
    connect(&m_hotsyncTimer, &QTimer::timeout, this, &Main::Timer1_Timer);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &Main::updateClockAndLocks);
    m_clockTimer.start();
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

QWidget *Main::control(const QString &name) const
{
    return m_controls.value(name);
}

Recordset &Main::loans() const
{
    return m_loanData->Records();
}

// ---------------------------------------------------------------------------------------------------------
// The fields

QString Main::text(const QString &field) const
{
    QWidget *w = control(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *note = qobject_cast<QPlainTextEdit *>(w)) {
        QString t = note->toPlainText();
        t.replace(QLatin1Char('\n'), CrLf);
        return t;
    }
    if (auto *date = qobject_cast<NullableDateEdit *>(w))
        return date->text();
    return QString();
}

void Main::setText(const QString &field, const QString &value)
{
    QWidget *w = control(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const int index = combo->findText(value, Qt::MatchExactly);
        if (index >= 0)
            combo->setCurrentIndex(index);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        check->setChecked(value == QLatin1String("1"));
    } else if (auto *note = qobject_cast<QPlainTextEdit *>(w)) {
        QString t = value;
        t.replace(CrLf, QStringLiteral("\n"));
        note->setPlainText(t);
    } else if (auto *date = qobject_cast<NullableDateEdit *>(w)) {
        date->setDate(QDate::fromString(value, QStringLiteral("M/d/yyyy")));
    }
}

void Main::setFocus(const QString &field)
{
    if (QWidget *w = control(field))
        w->setFocus();
}

void Main::editCheck(const QString &field)
{
    if (m_trackChanges && text(field) != m_savedValues.value(field))
        ChangeMode(QStringLiteral("Edit"));
}

void Main::connectHandlers()
{
    // Every editor field with a change handler makes the edit check; writing a field from code raises it too.
    const QStringList lineEdits
        = {QStringLiteral("txtName"),    QStringLiteral("txtPrice"),  QStringLiteral("txtDown"),
           QStringLiteral("txtAPR"),     QStringLiteral("txtLength"), QStringLiteral("txtPmt"),
           QStringLiteral("txtBalloon"), QStringLiteral("txtTax"),    QStringLiteral("txtIns"),
           QStringLiteral("txtClosing")};
    for (const QString &name : lineEdits) {
        auto *edit = qobject_cast<QLineEdit *>(control(name));
        // The loan amount follows the price and the amount down.
        const bool prinChanges = name == QLatin1String("txtPrice") || name == QLatin1String("txtDown");
        connect(edit, &QLineEdit::textChanged, this, [this, name, prinChanges] {
            if (prinChanges)
                updatePrin(*this, m_loanTerms);
            editCheck(name);
        });
    }
    // The unit of the amount down has its own handler, which converts the amount (connectCalculator).
    for (const QString &name :
         {QStringLiteral("cboAPR"), QStringLiteral("cboLength"), QStringLiteral("cboPmt")}) {
        auto *combo = qobject_cast<QComboBox *>(control(name));
        connect(combo, &QComboBox::currentIndexChanged, this, [this, name] { editCheck(name); });
    }
    connect(ui->txtNote, &QPlainTextEdit::textChanged, this,
            [this] { editCheck(QStringLiteral("txtNote")); });
    connect(ui->dtDate0, &NullableDateEdit::dateChanged, this, [this] {
        // Any change of the date while tracking is an edit, even back to the shown date.
        editCheck(QStringLiteral("dtDate0"));
        if (m_trackChanges)
            ChangeMode(QStringLiteral("Edit"));
    });

    connect(ui->lstAll, &QListWidget::itemSelectionChanged, this, &Main::lstAll_Click);
    connect(ui->cmdNew, &QPushButton::clicked, this, &Main::cmdNew_Click);
    connect(ui->cmdNewSave, &QPushButton::clicked, this, &Main::cmdNewSave_Click);
    connect(ui->cmdNewCancel, &QPushButton::clicked, this, &Main::cmdNewCancel_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &Main::cmdDelete_Click);
    connect(ui->cmdDupe, &QPushButton::clicked, this, &Main::cmdDupe_Click);
    connect(ui->mnuAddNew, &QAction::triggered, this, &Main::cmdNew_Click);
    connect(ui->mnuDuplicate, &QAction::triggered, this, &Main::cmdDupe_Click);
    connect(ui->mnuSaveAll, &QAction::triggered, this, &Main::mnuSaveAll_Click);
    connect(ui->mnuSelectAll, &QAction::triggered, this, &Main::mnuSelectAll_Click);
    connect(ui->mnuExit, &QAction::triggered, this, &QWidget::close);
}

void Main::setMaxLength(const QString &field, int length)
{
    auto *edit = qobject_cast<QLineEdit *>(control(field));
    edit->setMaxLength(32767);
    delete edit->validator();
    edit->setValidator(new MaxLengthValidator(length, edit));
}

void Main::connectCalculator()
{
    platform::UserServices &services = *m_program.ui;
    const auto solver
        = [this, &services](QPushButton *button,
                            bool (*solve)(LoanFields &, LoanTerms &, platform::UserServices &)) {
              connect(button, &QPushButton::clicked, this,
                      [this, &services, solve] { solve(*this, m_loanTerms, services); });
          };
    solver(ui->cmdPmtCalc, &cmdPmtCalc_Click);
    solver(ui->cmdPriceCalc, &cmdPriceCalc_Click);
    solver(ui->cmdDownCalc, &cmdDownCalc_Click);
    solver(ui->cmdAPRCalc, &cmdAPRCalc_Click);
    solver(ui->cmdLengthCalc, &cmdLengthCalc_Click);
    solver(ui->cmdBalloonCalc, &cmdBalloonCalc_Click);
    connect(ui->cboDown, &QComboBox::currentIndexChanged, this,
            [this, &services] { cboDown_Change(*this, m_loanTerms, services, m_tracking); });
    connect(ui->chkIntOnly, &QCheckBox::toggled, this,
            [this] { ui->cmdLengthCalc->setVisible(chkIntOnly_Click(*this)); });
    connect(ui->cmdAdditional, &QPushButton::clicked, this, &Main::cmdAdditional_Click);
    connect(ui->cmdAmort, &QPushButton::clicked, this, &Main::cmdAmort_Click);
    // The key filter itself runs in eventFilter, which sees every key press of the program.
}

void Main::cmdAdditional_Click()
{
    showAdditionalInputs(this, *this, m_tracking,
                         [this](const QString &name) { return m_fieldDefs.size(m_fieldDefs.rowOf(name)); });
}

void Main::cmdAmort_Click()
{
    // The report window comes with printing; until then the amortization window has no Print.
    ::cmdAmort_Click(this, *this, m_loanTerms, m_amortRow, m_program, m_prefsData.get());
}

// ---------------------------------------------------------------------------------------------------------
// Status bar

void Main::setUpStatusBar()
{
    static const int widths[7] = {150, 90, 45, 45, 45, 60, 80};
    for (int i = 0; i < 7; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        ui->StatusBar1->addPermanentWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    m_panels[2]->setText(QStringLiteral("CAPS"));
    m_panels[3]->setText(QStringLiteral("NUM"));
    m_panels[4]->setText(QStringLiteral("INS"));
    for (int i = 2; i < 5; ++i)
        m_panels[i]->setAlignment(Qt::AlignCenter);
    updateClockAndLocks();
}

QString Main::statusPanelText(int panel) const
{
    return panel >= 1 && panel <= 7 ? m_panels[panel - 1]->text() : QString();
}

void Main::updateClockAndLocks()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[5]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    m_panels[6]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    bool known = false;
    const platform::LockKeyStates locks = platform::lockKeyStates(&known);
    // Where the platform cannot tell, the lock panels stay greyed.
    m_panels[2]->setEnabled(known && locks.capsLock);
    m_panels[3]->setEnabled(known && locks.numLock);
    m_panels[4]->setEnabled(m_insertMode);
}

bool Main::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString field = watched->objectName();
        if (watched->parent() == ui->centralwidget && FilteredFields.contains(field)) {
            const KeyDecision decision = calculatorKeyPress(field, key->key(), key->text());
            if (!decision.focusTo.isEmpty())
                setFocus(decision.focusTo);
            if (!decision.accept)
                return true;
        }
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat() && watched == QApplication::focusWidget()) {
            m_insertMode = !m_insertMode;
            updateClockAndLocks();
        } else if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock) {
            QTimer::singleShot(0, this, &Main::updateClockAndLocks);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown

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

bool Main::Form_Load()
{
    if (m_instance && !m_instance->tryAcquire()) {
        m_program.ui->messageBox(Product::Name + QStringLiteral(" is already running"),
                                 QStringLiteral("Already Running"), MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    try {
        if (m_program.AppPath.isEmpty())
            m_program.AppPath = QApplication::applicationDirPath() + QLatin1Char('/');
        config_registry(m_program);

        m_trackChanges = false;
        m_hotsyncDetected = false;
        m_suppressListClick = false;
        m_program.RetrieveDone = false;

        m_program.IniPath = m_program.DataPath + Product::Name.toLower() + QStringLiteral("plus.ini");
        m_program.BackupPath
            = ReadIni(m_program, QStringLiteral("Main"), QStringLiteral("BackupPath"),
                      m_program.DataPath + QStringLiteral("Backup") + QLatin1Char('/'), m_program.IniPath);
        LoadSupportSettings(m_program);
        hideMenusForInstallType();

        m_loanFile = m_program.DataPath + DataSource1::FileName;
        m_prefsFile = m_program.DataPath + DataSourcePrefs1::FileName;

        DataSourcePrefs1::MarkDuplicatePrefs(m_prefsFile);
        m_prefsData = std::make_unique<DataSourcePrefs1>(m_program);
        if (!m_prefsData->isLoaded())
            return false;
        m_prefsData->Records().setFilter(ListFilter);
        m_prefsData->Records().setSort(QStringLiteral("PrefsKey ASC"));
        if (m_prefsData->Records().recordCount() > 0) {
            Recordset &prefs = m_prefsData->Records();
            prefs.moveFirst();
            prefs.find(QStringLiteral("PrefsKey = 'password'"));
            if (!prefs.eof())
                m_program.CurrentPassword = prefs.value(QStringLiteral("PrefsStr1")).toString();
        }

        BuildFieldDefs(m_fieldDefs);
        m_loanData = std::make_unique<DataSource1>(m_program, m_fieldDefs);
        if (!m_loanData->isLoaded())
            return false;
        loans().setSort(QStringLiteral("Key ASC"));
        loans().setFilter(ListFilter);
        m_loaded = true;
        m_savePending = true;

        KillDupes();
        ShowRecords();
        lstAll_Click();
        m_trackChanges = true;

        ui->cmdNewSave->setVisible(true);
        ui->cmdNewCancel->setVisible(true);
        recordLayout();
        ChangeMode(QString());
        if (loans().recordCount() == 0)
            cmdNew_Click();
        m_hotsyncTimer.start();
        RestoreFormPosition(m_program, this);
        for (QWidget *w : std::as_const(m_controls))
            w->setVisible(!HiddenControls.contains(w->objectName()));
        ui->cmdNewSave->setVisible(false);
        ui->cmdNewCancel->setVisible(false);

        const QStringList sized
            = {QStringLiteral("txtPrice"),  QStringLiteral("txtDown"), QStringLiteral("txtAPR"),
               QStringLiteral("txtLength"), QStringLiteral("txtPmt"),  QStringLiteral("txtBalloon")};
        const int rows[] = {2, 3, 6, 7, 9, 11};
        for (int i = 0; i < sized.size(); ++i)
            setMaxLength(sized.at(i), m_fieldDefs.size(rows[i]));
    } catch (...) {
        ShowError(m_program, Context::Loading, AppError::current());
    }
    return true;
}

void Main::Timer1_Timer()
{
    if (m_windowFinder.exists(QStringLiteral("Hotsync Progress"))) {
        m_hotsyncDetected = true;
        m_hotsyncTimer.stop();
        close();
    }
}

void Main::saveBeforeQuit(bool last)
{
    if (!m_savePending || m_program.RestoreDone || m_program.RetrieveDone)
        return;
    // Nobody may be there to answer: the files are written without questions, and a failed write leaves
    // the old files whole.
    m_loanData->SaveDBs(*m_prefsData);
    if (last) {
        m_savePending = false;
        removeEmptyDataFiles();
    }
}

void Main::removeEmptyDataFiles()
{
    RemoveEmptyDataFile(m_loanFile);
    RemoveEmptyDataFile(m_prefsFile);
}

void Main::RemoveEmptyDataFile(const QString &path)
{
    if (FileExists(path) && QFileInfo(platform::toLocalPath(path)).size() < 50)
        platform::deleteFile(path);
}

void Main::setBusy(bool busy)
{
    m_program.ui->setBusy(busy);
    // The window takes no input while busy; pending events still run so that it repaints.
    setEnabled(!busy);
    if (busy)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Main::closeEvent(QCloseEvent *event)
{
    if (isEditing() && !m_hotsyncDetected) {
        const MsgAnswer answer = m_program.ui->messageBox(
            QStringLiteral("You have made changes that have not been saved.") + CrLf + CrLf
                + QStringLiteral("Do you want to go back and save changes?"),
            QStringLiteral("Changes Not Saved"), MsgButtons::YesNo, MsgIcon::None);
        if (answer == MsgAnswer::Yes) {
            event->ignore();
            return;
        }
    }
    SaveFormPosition(m_program, this);
    m_hotsyncTimer.stop();
    setBusy(true);
    if (m_loaded && !m_program.RestoreDone && !m_program.RetrieveDone && !saveDataFiles(true)) {
        setBusy(false);
        m_hotsyncTimer.start();
        event->ignore();
        return;
    }
    if (m_loaded)
        removeEmptyDataFiles();
    setBusy(false);
    if (m_hotsyncDetected) {
        m_program.ui->messageBox(
            Product::Name + QStringLiteral(" Zuza on the PC must be closed during the hotsync operation.")
                + CrLf + CrLf
                + QStringLiteral("A hotsync operation has been detected and your data has been saved.") + CrLf
                + CrLf
                + QStringLiteral("You may restart the software when the hotsync operation is complete."),
            QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::None);
    }
    m_savePending = false;
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// Proportional layout

void Main::recordLayout()
{
    // Before the window is first shown the central area has not been given its size yet.
    if (layout())
        layout()->activate();
    m_designSize = ui->centralwidget->size();
    m_designGeometry.clear();
    for (QWidget *w : std::as_const(m_controls)) {
        if (!HiddenControls.contains(w->objectName()))
            m_designGeometry.insert(w, w->geometry());
    }
}

void Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void Main::applyLayout()
{
    if (m_designGeometry.isEmpty() || m_designSize.isEmpty())
        return;
    const QSize inner = ui->centralwidget->size();
    // Below 9000 by 6000 twips nothing moves.
    const double twips = twipsPerPixel(this);
    if (inner.width() * twips < 9000 || inner.height() * twips < 6000)
        return;
    const double fx = double(inner.width()) / m_designSize.width();
    const double fy = double(inner.height()) / m_designSize.height();
    for (auto it = m_designGeometry.cbegin(); it != m_designGeometry.cend(); ++it) {
        QWidget *w = it.key();
        const QRect g = it.value();
        const int left = int(std::lround(g.x() * fx));
        const int top = int(std::lround(g.y() * fy));
        const int width = int(std::lround(g.width() * fx));
        const int height = int(std::lround(g.height() * fy));
        QRect next = w->geometry();
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListWidget *>(w)
            || qobject_cast<QGroupBox *>(w)) {
            next = QRect(left, top, width, height);
        } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                   || qobject_cast<NullableDateEdit *>(w)) {
            next = QRect(left, top, width, g.height());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w)) {
            next = QRect(left, top, g.width(), g.height());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            next = buttonMovesSideways(button->text()) ? QRect(left, top, g.width(), g.height())
                                                       : QRect(g.x(), top, g.width(), g.height());
        }
        w->setGeometry(next);
    }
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
    ui->cmdNew->setEnabled(!edit);
    ui->cmdDelete->setEnabled(!edit);
    ui->lstAll->setEnabled(!edit);
    if (!edit) {
        m_panels[1]->clear();
        m_editMode.clear();
        return;
    }
    m_panels[1]->setText(QStringLiteral("EDIT MODE"));
    if (m_loanData && loans().recordCount() == 0)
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
    Recordset &table = loans();
    table.setFilter(ListFilter);
    table.setSort(QStringLiteral("Key ASC, Name ASC"));
    if (table.recordCount() == 0) {
        ui->lstAll->setUpdatesEnabled(true);
        clearFields();
    } else {
        QStringList names, keys;
        names.reserve(table.recordCount());
        keys.reserve(table.recordCount());
        for (table.moveFirst(); !table.eof(); table.moveNext()) {
            names << table.value(QStringLiteral("Name")).toString();
            keys << table.value(QStringLiteral("Key")).toString();
        }
        {
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->addItems(names);
            ui->lstKeys->addItems(keys);
        }
        ui->lstAll->setUpdatesEnabled(true);
        selectListEntry(0);
        m_panels[0]->setText(QStringLiteral("Records Listed: ") + QString::number(table.recordCount()));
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
        setText(QLatin1String(name), QString());
    ui->dtDate0->clear();
    for (QComboBox *combo : {ui->cboDown, ui->cboAPR, ui->cboLength, ui->cboPmt})
        combo->setCurrentIndex(0);
    ui->txtID->setText(NewRecordId);
    ui->txtStatus->setText(StatusAdded);
}

void Main::ShowFields()
{
    if (ui->lstAll->count() == 0) {
        clearFields();
        ChangeMode(QStringLiteral("Clear"));
        return;
    }
    clearFields();
    const Recordset &table = loans();
    const auto field = [&table](const char *name) { return table.value(QLatin1String(name)).toString(); };
    ui->txtID->setText(field("REC_ID"));
    ui->txtStatus->setText(field("STATUS"));
    ui->txtKey->setText(field("Key"));
    ui->txtName->setText(field("Name"));
    const auto selectUnit = [](QComboBox *combo, const QString &stored) {
        for (int i = 0; i < combo->count(); ++i) {
            if (QLatin1Char('(') + combo->itemText(i) + QLatin1Char(')') == stored) {
                combo->setCurrentIndex(i);
                return;
            }
        }
    };
    selectUnit(ui->cboDown, field("DownType"));
    selectUnit(ui->cboLength, field("LengthType"));
    selectUnit(ui->cboPmt, field("PmtType"));
    const int rateBasis = ui->cboAPR->findText(field("USCAN"), Qt::MatchExactly);
    if (rateBasis >= 0)
        ui->cboAPR->setCurrentIndex(rateBasis);
    ui->txtPrice->setText(field("Price"));
    ui->txtDown->setText(field("Down"));
    ui->txtAPR->setText(field("APR"));
    ui->txtLength->setText(field("Length"));
    ui->txtPmt->setText(field("Pmt"));
    ui->txtBalloon->setText(field("Balloon"));
    ui->txtPoints->setText(field("Points"));
    ui->txtClosing->setText(field("Closing"));
    ui->txtClosingType->setText(field("ClosingType") == QLatin1String("(%)") ? QStringLiteral("%")
                                                                             : QString());
    const auto percentOrAmount = [](const QString &stored, QLineEdit *value, QLineEdit *type) {
        if (stored.isEmpty())
            return;
        if (stored.startsWith(QLatin1Char('%'))) {
            type->setText(QStringLiteral("%"));
            value->setText(stored.mid(1));
        } else {
            type->clear();
            value->setText(stored);
        }
    };
    percentOrAmount(field("Tax"), ui->txtTax, ui->txtTaxType);
    percentOrAmount(field("Ins"), ui->txtIns, ui->txtInsType);
    percentOrAmount(field("PMI"), ui->txtPMI, ui->txtPMIType);
    setText(QStringLiteral("txtNote"), field("Note"));
    ui->dtDate0->setDate(QDate::fromString(field("Date"), QStringLiteral("M/d/yyyy")));
    ChangeMode(QStringLiteral("Clear"));
}

void Main::SaveOldVars()
{
    for (const QString &name : SavedFields)
        m_savedValues.insert(name, text(name));
}

void Main::lstAll_Click()
{
    if (!m_loanData || ui->lstAll->count() == 0 || m_suppressListClick)
        return;
    if (isEditing() && ui->lstAll->selectedItems().isEmpty())
        return;
    const bool track = m_trackChanges;
    m_trackChanges = false;
    try {
        Recordset &table = loans();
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
        ShowError(m_program, Context::ListingAllRecords, AppError::current());
    }
    m_trackChanges = track;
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

void Main::KillDupes()
{
    setBusy(true);
    Recordset &table = loans();
    table.setFilter(ListFilter);
    table.setSort(QStringLiteral("Key ASC"));
    QString previous;
    bool first = true;
    if (table.recordCount() > 0) {
        for (table.moveFirst(); !table.eof(); table.moveNext()) {
            const QString key = table.value(QStringLiteral("Key")).toString();
            // Only a real key can repeat another: a first record with an empty key is kept.
            if (!first && key == previous)
                removeRecord(table);
            previous = key;
            first = false;
        }
    }
    setBusy(false);
}

// ---------------------------------------------------------------------------------------------------------
// Record operations

void Main::cmdNew_Click()
{
    m_trackChanges = false;
    try {
        if (loans().recordCount() > MaxRecords) {
            m_program.ui->messageBox(QStringLiteral("You may not have more than ")
                                         + QString::number(MaxRecords)
                                         + QStringLiteral(" records.  This is a synchronization limit."),
                                     QStringLiteral("Database Limit"), MsgButtons::OK, MsgIcon::None);
            m_trackChanges = true;
            return;
        }
        ui->txtID->setText(NewRecordId);
        ui->txtStatus->setText(StatusAdded);
        ui->txtKey->clear();
        if (m_program.CopyPending) {
            ui->txtName->setText(ui->txtName->text() + QStringLiteral(" - Copy"));
            for (const QString &name : SavedFields)
                m_savedValues.insert(name, QString());
        } else {
            clearFields();
            SaveOldVars();
            ui->cboDown->setCurrentIndex(0);
            ui->cboAPR->setCurrentIndex(1);
            ui->cboLength->setCurrentIndex(2);
            ui->cboPmt->setCurrentIndex(3);
        }
        m_program.CopyPending = false;
        ChangeMode(QStringLiteral("Add"));
        m_editMode = QStringLiteral("Add");
        ui->txtName->setFocus();
    } catch (...) {
        ShowError(m_program, Context::AddingANewRecord, AppError::current());
    }
    m_trackChanges = true;
}

namespace {

// Finds from the first record of the view; false (and at the end) when no record meets the criterion.
bool findFirst(Recordset &table, const QString &criterion)
{
    if (table.recordCount() == 0)
        return false;
    table.moveFirst();
    table.find(criterion);
    return !table.eof();
}

QString keyCriterion(const char *op, const QString &key)
{
    return QStringLiteral("Key ") + QLatin1String(op) + QLatin1Char(' ') + quoted(key);
}

} // namespace

void Main::cmdNewSave_Click()
{
    m_trackChanges = false;
    try {
        const QString id = ui->txtID->text();
        QString status = ui->txtStatus->text();
        const QString name = ui->txtName->text();
        const QString savedName = m_savedValues.value(QStringLiteral("txtName"));
        QString key = m_savedValues.value(QStringLiteral("txtKey"));
        if (name != savedName)
            key = MakeKey(name);

        if (name.isEmpty()) {
            m_program.ui->messageBox(QStringLiteral("The Name cannot be blank.") + CrLf + CrLf
                                         + QStringLiteral("Please enter a Name."),
                                     Product::AppTitle, MsgButtons::OK, MsgIcon::None);
            m_trackChanges = true;
            return;
        }
        const int nameSize = m_fieldDefs.size(m_fieldDefs.rowOf(QStringLiteral("Name")));
        if (name.size() > nameSize) {
            m_program.ui->messageBox(
                QStringLiteral("The Name cannot be longer than %1 characters.").arg(nameSize) + CrLf + CrLf
                    + QStringLiteral("Please enter a shorter Name."),
                Product::AppTitle, MsgButtons::OK, MsgIcon::None);
            m_trackChanges = true;
            return;
        }

        const auto typed = [this](const char *typeBox, const char *valueBox) {
            return (text(QLatin1String(typeBox)) == QLatin1String("%") ? QStringLiteral("%") : QString())
                + text(QLatin1String(valueBox));
        };
        // Every column of the record, as the save writes it (STATUS and Key are settled below).
        QList<QPair<QString, QString>> columns = {
            {QStringLiteral("REC_ID"), id},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Note"), text(QStringLiteral("txtNote"))},
            {QStringLiteral("Price"), ui->txtPrice->text()},
            {QStringLiteral("Down"), ui->txtDown->text()},
            {QStringLiteral("Prin"), ui->txtPrin->text()},
            {QStringLiteral("Length"), ui->txtLength->text()},
            {QStringLiteral("Pmt"), ui->txtPmt->text()},
            {QStringLiteral("APR"), ui->txtAPR->text()},
            {QStringLiteral("Balloon"), ui->txtBalloon->text()},
            {QStringLiteral("Closing"), ui->txtClosing->text()},
            {QStringLiteral("Points"), ui->txtPoints->text()},
            {QStringLiteral("Tax"), typed("txtTaxType", "txtTax")},
            {QStringLiteral("Ins"), typed("txtInsType", "txtIns")},
            {QStringLiteral("PMI"), typed("txtPMIType", "txtPMI")},
            {QStringLiteral("DownType"), QLatin1Char('(') + ui->cboDown->currentText() + QLatin1Char(')')},
            {QStringLiteral("LengthType"),
             QLatin1Char('(') + ui->cboLength->currentText() + QLatin1Char(')')},
            {QStringLiteral("PmtType"), QLatin1Char('(') + ui->cboPmt->currentText() + QLatin1Char(')')},
            {QStringLiteral("USCAN"), ui->cboAPR->currentText()},
            {QStringLiteral("ClosingType"), QLatin1Char('(') + ui->txtClosingType->text() + QLatin1Char(')')},
            {QStringLiteral("Date"), ui->dtDate0->text()},
        };
        // A value the record or its file cannot hold is refused before the table is touched, so no partly
        // set record can reach the file.
        Recordset &table = loans();
        for (const auto &column : std::as_const(columns)) {
            const QString problem = table.valueProblem(column.first, column.second);
            if (!problem.isEmpty()) {
                m_program.ui->messageBox(problem, Product::AppTitle, MsgButtons::OK, MsgIcon::None);
                m_trackChanges = true;
                return;
            }
        }

        const QString filter = table.filter();
        if (name != savedName) {
            if (m_editMode != QLatin1String("Add")) {
                // A shown record got a new name: it is saved as a new record, the old one goes.
                if (findFirst(table, keyCriterion("like", m_savedValues.value(QStringLiteral("txtKey"))))) {
                    removeRecord(table);
                    m_editMode = QStringLiteral("Add");
                    status = StatusAdded;
                }
            }
            // The key must be unique among all records, deleted ones included.
            table.setFilter(QString());
            if (findFirst(table, keyCriterion("like", key))) {
                int n = 2;
                key = key.left(key.size() - 1) + QString::number(n);
                while (findFirst(table, keyCriterion("like", key))) {
                    ++n;
                    key = key.left(key.size() - 1) + QString::number(n);
                }
            }
            table.setFilter(filter);
        }

        table.setFilter(QString());
        bool found = false;
        if (m_editMode != QLatin1String("Add")) {
            // The live record with this key; a deleted record that shares it stays as it is.
            found = findFirst(table, keyCriterion("like", key));
            while (found && table.value(QStringLiteral("STATUS")).toString() == StatusDeleted) {
                table.moveNext();
                table.find(keyCriterion("like", key));
                found = !table.eof();
            }
            if (!found)
                m_editMode = QStringLiteral("Add");
        }
        if (m_editMode == QLatin1String("Add"))
            table.addNew();
        if (m_editMode != QLatin1String("Add") && !status.contains(QLatin1String("0008"))
            && !status.contains(QLatin1String("0002")))
            status = StatusModified;
        table.setValue(QStringLiteral("STATUS"), status);
        table.setValue(QStringLiteral("Key"), key);
        for (const auto &column : std::as_const(columns))
            table.setValue(column.first, column.second);
        table.update();
        table.setFilter(filter);

        if (m_editMode == QLatin1String("Add"))
            ShowRecords();
        {
            const QSignalBlocker block(ui->lstAll);
            for (int i = 0; i < ui->lstAll->count(); ++i) {
                QListWidgetItem *item = ui->lstAll->item(i);
                if (item->text() == name) {
                    ui->lstAll->setCurrentItem(item, QItemSelectionModel::Select);
                    break;
                }
                item->setSelected(false);
            }
        }
        ChangeMode(QStringLiteral("Clear"));
        m_editMode.clear();
        ShowFields();
        lstAll_Click();
    } catch (...) {
        ShowError(m_program, Context::SavingARecord, AppError::current());
    }
    m_trackChanges = true;
}

void Main::cmdNewCancel_Click()
{
    try {
        const int index = ui->lstAll->currentRow();
        ChangeMode(QStringLiteral("Clear"));
        m_editMode.clear();
        if (index > 0) {
            const QSignalBlocker block(ui->lstAll);
            ui->lstAll->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
        if (ui->lstAll->count() == 0) {
            // Nothing to go back to: the new record's fields are emptied.
            const bool track = m_trackChanges;
            m_trackChanges = false;
            ShowFields();
            SaveOldVars();
            m_trackChanges = track;
        }
        lstAll_Click();
    } catch (...) {
        ShowError(m_program, Context::CancellingTheChanges, AppError::current());
    }
}

void Main::cmdDelete_Click()
{
    if (ui->lstAll->count() == 0)
        return;
    try {
        const int selected = int(ui->lstAll->selectedItems().size());
        const QString question = selected > 1 ? QString::number(selected)
                + QStringLiteral(" records have been selected. Do you want to delete ALL selected records?")
                                              : QStringLiteral("Do you really want to delete this record?");
        if (m_program.ui->messageBox(question, QStringLiteral("Confirm Delete"), MsgButtons::YesNo,
                                     MsgIcon::Question)
            != MsgAnswer::Yes)
            return;
        m_trackChanges = false;
        setBusy(true);
        Recordset &table = loans();
        int handled = 0;
        int lastIndex = -1;
        QStringList keptNames, keptKeys;
        for (int i = 0; i < ui->lstAll->count(); ++i) {
            if (handled < selected && ui->lstAll->item(i)->isSelected()) {
                lastIndex = i;
                if (findFirst(table, keyCriterion("=", ui->lstKeys->item(i)->text())))
                    removeRecord(table);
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
        m_panels[0]->setText(QStringLiteral("Records Listed: ") + QString::number(ui->lstAll->count()));
        m_trackChanges = true;
        if (ui->lstAll->count() > 0) {
            int next = lastIndex - selected + 1;
            if (next < 0 || next >= ui->lstAll->count())
                next = ui->lstAll->count() - 1;
            selectListEntry(next);
        }
        ShowFields();
        setBusy(false);
    } catch (...) {
        setBusy(false);
        m_trackChanges = true;
        ShowError(m_program, Context::DeletingRecords, AppError::current());
    }
}

void Main::cmdDupe_Click()
{
    m_program.CopyPending = true;
    if (isEditing())
        cmdNewSave_Click();
    cmdNew_Click();
    m_program.CopyPending = false;
    m_program.ui->messageBox(
        QStringLiteral(
            "A copy of the record has been made.  Please make any desired changes and click Save."),
        QStringLiteral("Record Copied"), MsgButtons::OK, MsgIcon::Information);
}

void Main::mnuSaveAll_Click()
{
    setBusy(true);
    if (isEditing())
        cmdNewSave_Click();
    saveDataFiles(false);
    setBusy(false);
    lstAll_Click();
}

bool Main::saveDataFiles(bool closing)
{
    QString error;
    if (m_loanData->SaveDBs(*m_prefsData, &error))
        return true;
    // The old files are still whole; the person decides whether the changes since the last save may go.
    const QString message = QStringLiteral("The data files could not be saved.") + CrLf + CrLf + error;
    if (!closing) {
        m_program.ui->messageBox(message, Product::AppTitle, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return m_program.ui->messageBox(
               message + CrLf + CrLf
                   + QStringLiteral("Close anyway? The changes since the last save will be lost."),
               Product::AppTitle, MsgButtons::YesNo, MsgIcon::Exclamation)
        == MsgAnswer::Yes;
}

QString Main::UniqueName(const QString &name)
{
    const QString base = name.left(56);
    QString unique = name;
    Recordset &table = loans();
    // Numbering goes on past 99: a name that is taken would make the next start-up sweep a record away.
    for (int n = 2; findFirst(table, keyCriterion("like", MakeKey(unique))); ++n)
        unique = base + QStringLiteral(" #") + QString::number(n);
    return unique;
}
