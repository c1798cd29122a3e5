/*
 * Runs the export dialog for the amortization grid. Form_Load fills the filename label, the
 * delimiter options and the custom delimiter from the Main section of the settings file.
 * cmdGetDir_Click picks a path through the program's save dialog. cmdExport_Click checks the
 * choices, saves them, and writes the bytes AmortExportBytes builds from the grid and the extras.
 * The label's text doubles as the chosen path, and NoFilename marks that none has been chosen. The
 * dialog keeps references to the grid and ProgramValues, so both must stay alive while it is open.
 */
#include "frmExportAmort.h"

#include "AmortExport.h"
#include "AnsiCodec.h"
#include "AppError.h"
#include "AtomicFile.h"
#include "ErrorReport.h"
#include "ExportFile.h"
#include "FileSystem.h"
#include "NumberRules.h"
#include "ProgramValues.h"
#include "Settings.h"
#include "UserServices.h"
#include "ui_frmExportAmort.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Compared with the label's text to tell that no file is chosen; cmdGetDir_Click passes an empty
// starting name while the label shows it.
const QString NoFilename = QStringLiteral("No Filename Selected");
const QString kMain = QStringLiteral("Main");

} // namespace

frmExportAmort::frmExportAmort(const AmortTable &grid, ProgramValues &program, QWidget *parent,
                               const AmortExportExtras &extras)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmExportAmort>())
    , m_grid(grid)
    , m_program(program)
    , m_extras(extras)
{
    ui->setupUi(this);
    connect(ui->cmdGetDir, &QPushButton::clicked, this, &frmExportAmort::cmdGetDir_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &frmExportAmort::cmdExport_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmExportAmort::cmdCancel_Click);
    // Runs after setupUi, so the widgets exist and the stored settings replace what the designer
    // put in them.
    Form_Load();
}

frmExportAmort::~frmExportAmort() = default;

// Index 0, 1 and 2 stand for comma, tab and the custom delimiter, as cmdExport_Click reads them.
// The array is indexed unchecked, so the index must be in that range.
QRadioButton *frmExportAmort::optDL(int index) const
{
    QRadioButton *const options[] = {ui->optDL_0, ui->optDL_1, ui->optDL_2};
    return options[index];
}

void frmExportAmort::Form_Load()
{
    try {
        const QString file
            = ReadIni(m_program, kMain, QStringLiteral("ExportAmortFile"), QString(), m_program.IniPath);
        if (!file.isEmpty())
            ui->lblFilename->setText(file);
        // A stored choice that is no option's index selects none, which exports with commas.
        const double choice = std::nearbyint(ReadNumber(ReadIni(
            m_program, kMain, QStringLiteral("ExportAmortDelim"), QStringLiteral("0"), m_program.IniPath)));
        // nearbyint rounds to the nearest whole number, so a value read as 1.4 becomes 1 (tab),
        // while 2.6 becomes 3 and is skipped.
        if (choice >= 0 && choice <= 2)
            optDL(int(choice))->setChecked(true);
        ui->txtDelim->setText(ReadIni(m_program, kMain, QStringLiteral("ExportAmortDelimCustom"), QString(),
                                      m_program.IniPath));
    } catch (...) {
        ShowError(m_program, QStringLiteral("loading the Export Amortization Dialog"), AppError::current());
    }
}

void frmExportAmort::cmdGetDir_Click()
{
    const QString current = ui->lblFilename->text();
    const QString path = m_program.ui->getSaveFileName(
        QStringLiteral("Select Export Filename"), current == NoFilename ? QString() : current,
        QStringLiteral("Text Files(*.txt,*.csv)|*.txt;*.csv|All Files (*.*)|*.*"));
    // An empty result leaves the label, and so the chosen path, as it was.
    if (!path.isEmpty())
        ui->lblFilename->setText(path);
}

void frmExportAmort::cmdExport_Click()
{
    using namespace platform;
    UserServices &services = *m_program.ui;
    const QString path = ui->lblFilename->text();
    if (path == NoFilename) {
        services.messageBox(QStringLiteral("Please select a filename"), QStringLiteral("File Not Selected"),
                            MsgButtons::YesNo, MsgIcon::Question);
        return;
    }
    // Refused here, before anything is written.
    if (refuseDelimiter(services, ui->txtDelim->text())) {
        ui->txtDelim->setFocus();
        ui->txtDelim->selectAll();
        return;
    }
    // A false result from mayReplace ends the export with nothing written and the settings
    // unchanged.
    if (!mayReplace(services, path))
        return;

    // The last checked option wins; with none checked the choice stays 0, which is comma.
    int choice = 0;
    for (int index = 0; index < 3; ++index) {
        if (optDL(index)->isChecked())
            choice = index;
    }
    // The choices are saved before the file checks, so they persist even if checkExportFile or the
    // write then refuses.
    WriteIni(m_program, kMain,
             {{QStringLiteral("ExportAmortFile"), path},
              {QStringLiteral("ExportAmortDelim"), QString::number(choice)},
              {QStringLiteral("ExportAmortDelimCustom"), ui->txtDelim->text()}},
             m_program.IniPath);

    if (!checkExportFile(services, path))
        return;
    try {
        const QString delimiter = choice == 1 ? QStringLiteral("\t")
            : choice == 2                     ? ui->txtDelim->text()
                                              : QStringLiteral(",");
        // The whole file is built in memory first, so a failure while building throws before
        // anything reaches the path.
        const QByteArray bytes = AmortExportBytes(m_grid, delimiter, m_extras);
        // A false result keeps the dialog open, without the completion message.
        if (!writeExportFile(services, path, bytes))
            return;
    } catch (...) {
        ShowError(m_program, QStringLiteral("exporting amortization data"), AppError::current());
        // An unexpected failure closes the dialog as rejected after its report, while refusals
        // above leave it open for another try.
        reject();
        return;
    }
    services.messageBox(QStringLiteral("Export Complete"), QStringLiteral("Export"), MsgButtons::OK,
                        MsgIcon::Information);
    accept();
}

void frmExportAmort::cmdCancel_Click()
{
    reject();
}
