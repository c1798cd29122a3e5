/*
 * Asks for the records to print (all or selected), the format (detailed or list) and a page break
 * per record, starting from the choices stored in the settings file. Each button's toggle handling
 * copies its choice into ProgramValues as it changes. On Print, the three choices are saved as 0
 * or 1; the list format then opens the column dialog, and the detailed format opens the preview
 * directly. mnuPrint_Click runs the dialog and afterwards clears the editor unless it is editing.
 */
#include "frmPrintOptions.h"
#include "ui_frmPrintOptions.h"

#include "AppError.h"
#include "EditorFields.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "NumberRules.h"
#include "ProgramValues.h"
#include "Settings.h"

#include <QButtonGroup>

#include <cmath>
#include <limits>

namespace {

// A stored choice, read by the leading-number rule. One outside first..last (a damaged settings file) is
// logged and read as the default, so that it cannot stop every print.
int storedChoice(ProgramValues &program, const char *key, int fallback, int first, int last)
{
    // The fallback's own text is the default, so a missing key reads as the fallback without a log
    // entry.
    const QString text = ReadIni(program, QStringLiteral("Main"), QLatin1String(key),
                                 QString::number(fallback), program.IniPath);
    // Rounds to the nearest integer: "0.6" reads as 1 and is kept for a 0..1 choice, while "2" is
    // out of range and gives the fallback.
    const double rounded = std::nearbyint(ReadNumber(text));
    if (rounded >= first && rounded <= last)
        return int(rounded);
    WriteErrorLog(program,
                  QStringLiteral("The setting %1=%2 in %3 is no choice of the print options; %4 is used.")
                      .arg(QLatin1String(key), text, program.IniPath, QString::number(fallback)));
    return fallback;
}

QString zeroOrOne(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmPrintOptions::frmPrintOptions(FeatureContext &context, PreviewOpener openPreview, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPrintOptions>())
    , m_context(context)
    , m_openPreview(std::move(openPreview))
{
    ui->setupUi(this);
    ProgramValues &program = context.program;
    ui->optRecords1->setText(QStringLiteral("Print ")
                             + QString::number(context.selection.selectedKeys().size())
                             + QStringLiteral(" Selected Records"));
    // toggled fires on both buttons when the choice moves, and the guard lets only the newly
    // checked button run its handling.
    connect(ui->optRecords0, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optRecords_Click(0);
    });
    connect(ui->optRecords1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optRecords_Click(1);
    });
    connect(ui->optFormat0, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optFormat_Click(0);
    });
    connect(ui->optFormat1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optFormat_Click(1);
    });
    connect(ui->chkNewPage, &QCheckBox::toggled, this,
            [this](bool on) { m_context.program.PrintNewPage = on; });
    // The two frames hold one choice each, though the format's options share their frame with the check box.
    auto *records = new QButtonGroup(this);
    records->addButton(ui->optRecords0);
    records->addButton(ui->optRecords1);
    auto *format = new QButtonGroup(this);
    format->addButton(ui->optFormat0);
    format->addButton(ui->optFormat1);

    // Any 16-bit integer is accepted and any nonzero one checks the box: "-1" checks it, while
    // "40000" is logged and read as 0.
    ui->chkNewPage->setChecked(storedChoice(program, "PrintNewPage", 0, std::numeric_limits<qint16>::min(),
                                            std::numeric_limits<qint16>::max())
                               != 0);
    // Setting an unchecked box to false emits no toggled, so the program value is copied here as
    // well.
    program.PrintNewPage = ui->chkNewPage->isChecked();
    const int range = storedChoice(program, "PrintRange", 0, 0, 1);
    (range == 0 ? ui->optRecords0 : ui->optRecords1)->setChecked(true); // runs its click handling
    const int kind = storedChoice(program, "PrintFormat", 1, 0, 1);
    (kind == 0 ? ui->optFormat0 : ui->optFormat1)->setChecked(true);

    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmPrintOptions::cmdPrint_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &QDialog::reject);
}

frmPrintOptions::~frmPrintOptions() = default;

void frmPrintOptions::optRecords_Click(int index)
{
    // 0 stands for all records, 1 for the selected ones.
    m_context.program.PrintRange = index;
}

void frmPrintOptions::optFormat_Click(int index)
{
    m_context.program.PrintFormat = index;
    // The list report has no page break per record; the box keeps its state.
    ui->chkNewPage->setEnabled(index != 1);
}

void frmPrintOptions::cmdPrint_Click()
{
    ProgramValues &program = m_context.program;
    // Saved before any further dialog, so the choices persist even when the column dialog or the
    // preview is cancelled.
    WriteIni(program, QStringLiteral("Main"),
             {{QStringLiteral("PrintRange"), zeroOrOne(ui->optRecords1->isChecked())},
              {QStringLiteral("PrintFormat"), zeroOrOne(ui->optFormat1->isChecked())},
              {QStringLiteral("PrintNewPage"), zeroOrOne(ui->chkNewPage->isChecked())}},
             program.IniPath);
    if (ui->optFormat1->isChecked()) {
        // When building the column dialog throws, the error is shown and the pointer stays empty,
        // so no dialog runs, yet this dialog is still accepted.
        std::unique_ptr<frmPrintCols> columns;
        try {
            columns
                = std::make_unique<frmPrintCols>(program, m_context.book.fieldDefs(), m_openPreview, this);
        } catch (...) {
            ShowError(program, QStringLiteral("loading the Select Columns Dialog"), AppError::current());
        }
        if (columns)
            columns->exec();
    } else if (m_openPreview) {
        // The detailed report gets no columns; the opener reads a null pointer as empty
        // ListColumns.
        m_openPreview(this, nullptr);
    }
    accept();
}

void mnuPrint_Click(FeatureContext &context, const PreviewOpener &openPreview)
{
    try {
        {
            // The inner scope destroys the dialog before the editor's mode is changed.
            frmPrintOptions dialog(context, openPreview, context.window);
            dialog.exec();
        }
        // Unsaved changes in the editor stay in edit mode, so that they are still saved or asked about.
        if (!context.editor.isEditing())
            context.editor.changeMode(QStringLiteral("Clear"));
    } catch (...) {
        // Also catches a failure in the editor's mode change after the dialog has closed.
        ShowError(context.program, QStringLiteral("printing"), AppError::current());
    }
}
