/*
 * The export dialog: the person chooses fields in a field chooser, the records (all, or the
 * selected ones), the delimiter (comma, tab or custom text) and a file. The settings file fills
 * these choices when the dialog opens, and they are written back before each export runs.
 * Exporting turns the chosen captions into a column map. exportText then builds the whole text,
 * with a callback that updates the count label. The text is encoded in the ANSI code page and
 * written to the path. A failure is shown and rejects the dialog; success is reported and accepts
 * it.
 */
#include "frmExport.h"
#include "ui_frmExport.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "AtomicFile.h"
#include "ErrorReport.h"
#include "ExportFile.h"
#include "ExportLines.h"
#include "FeatureContext.h"
#include "FieldChooser.h"
#include "FileSystem.h"
#include "LoanBook.h"
#include "NumberRules.h"
#include "ProgramValues.h"
#include "Settings.h"
#include "UserServices.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>

using namespace platform;

namespace {

// The label text that means no file is chosen: cmdExport_Click refuses it, and cmdGetDir_Click
// does not offer it as the starting path.
const QString NoFilename = QStringLiteral("No Filename Selected");
const QString kMain = QStringLiteral("Main");
// Ends each caption stored under ExportFields, the last one included.
const QString Separator = QStringLiteral("~~");

// The index an option was stored with: a number, rounded; one that is no option's index selects none.
int storedIndex(ProgramValues &program, const QString &key)
{
    // A missing key reads as "0".
    const double stored
        = std::nearbyint(ReadNumber(ReadIni(program, kMain, key, QStringLiteral("0"), program.IniPath)));
    // Allows 0 to 2, the three delimiter options. For example, a stored 3 gives -1, so no option
    // changes.
    return stored >= 0 && stored <= 2 ? int(stored) : -1;
}

} // namespace

frmExport::frmExport(FeatureContext &context, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmExport>())
    , m_context(context)
{
    ui->setupUi(this);
    m_chooser
        = new FieldChooser(context.program, true, FieldChooser::DoubleClick::AddOrRemove, ui->chooserArea);
    m_chooser->setCaptions(QStringLiteral("Available Fields:"),
                           QStringLiteral("Field Order In File to Export:"));
    ui->chooserLayout->addWidget(m_chooser);
    ui->lblExported->hide();
    ui->lblNum->hide();
    connect(ui->cmdGetDir, &QPushButton::clicked, this, &frmExport::cmdGetDir_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &frmExport::cmdExport_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the chooser exists, because it fills the chooser.
    Form_Load();
}

frmExport::~frmExport() = default;

QRadioButton *frmExport::optRecords(int index) const
{
    // Any index other than 0 gives the selected-records option.
    return index == 0 ? ui->optRecords0 : ui->optRecords1;
}

QRadioButton *frmExport::optDL(int index) const
{
    // index must be 0 to 2; storedIndex keeps the stored value in that range.
    QRadioButton *const options[] = {ui->optDL0, ui->optDL1, ui->optDL2};
    return options[index];
}

void frmExport::Form_Load()
{
    ProgramValues &program = m_context.program;
    try {
        const FieldDefs &defs = m_context.book.fieldDefs();
        QStringList available;
        for (int row = 1; row <= defs.count(); ++row)
            available << defs.caption(row);
        m_chooser->setAvailable(available);

        const QString file
            = ReadIni(program, kMain, QStringLiteral("ExportFile"), QString(), program.IniPath);
        if (!file.isEmpty())
            ui->lblFilename->setText(file);
        // Stored as every caption followed by "~~"; what follows the last one is no column.
        QStringList chosen
            = ReadIni(program, kMain, QStringLiteral("ExportFields"), QString(), program.IniPath)
                  .split(Separator);
        // Drops the empty piece after the last separator. "Name~~Phone~~" gives Name, Phone. An
        // empty setting gives one empty piece, which leaves no captions.
        chosen.removeLast();
        m_chooser->setChosen(chosen);

        const int range = storedIndex(program, QStringLiteral("ExportRange"));
        // The range has only two options, so a stored 2 checks nothing, like -1.
        if (range == 0 || range == 1)
            optRecords(range)->setChecked(true);
        const int delimiter = storedIndex(program, QStringLiteral("ExportDelim"));
        if (delimiter >= 0)
            optDL(delimiter)->setChecked(true);
        ui->txtDelim->setText(
            ReadIni(program, kMain, QStringLiteral("ExportDelimCustom"), QString(), program.IniPath));
        // Counts the selection as it is when the dialog opens.
        ui->optRecords1->setText(QStringLiteral("Export ")
                                 + QString::number(m_context.selection.selectedKeys().size())
                                 + QStringLiteral(" Selected Records"));
    } catch (...) {
        ShowError(program, QStringLiteral("loading the Export Dialog"), AppError::current());
    }
}

void frmExport::cmdGetDir_Click()
{
    try {
        const QString current = ui->lblFilename->text();
        const QString path = m_context.program.ui->getSaveFileName(
            QStringLiteral("Select Export Filename"), current == NoFilename ? QString() : current,
            QStringLiteral("Text Files(*.txt,*.csv)|*.txt;*.csv|All Files (*.*)|*.*"));
        if (!path.isEmpty())
            ui->lblFilename->setText(path);
    } catch (...) {
        // Cancelling or a failing dialog leaves everything as it was.
    }
}

void frmExport::cmdExport_Click()
{
    ProgramValues &program = m_context.program;
    UserServices &services = *program.ui;
    const QString path = ui->lblFilename->text();
    if (path == NoFilename) {
        services.messageBox(QStringLiteral("Please select a filename"), QStringLiteral("File Not Selected"),
                            MsgButtons::YesNo, MsgIcon::Question);
        return;
    }
    const QStringList chosen = m_chooser->chosen();
    if (chosen.isEmpty()) {
        services.messageBox(QStringLiteral("Please select a field to export"),
                            QStringLiteral("Field Not Selected"), MsgButtons::YesNo, MsgIcon::Question);
        return;
    }
    // Refused before anything is written.
    if (ui->optDL2->isChecked() && refuseDelimiter(services, ui->txtDelim->text())) {
        ui->txtDelim->setFocus();
        ui->txtDelim->selectAll();
        return;
    }
    // Only the selected records need a selection; "Export ALL Records" serves without one.
    if (ui->optRecords1->isChecked() && m_context.selection.selectedKeys().isEmpty()) {
        services.messageBox(
            QStringLiteral("No records were selected.  Please select one or more records to export."),
            QStringLiteral("Unable to Export"), MsgButtons::OK, MsgIcon::None);
        return;
    }
    // Asked before the settings are written, so declining keeps the earlier settings.
    if (!mayReplace(services, path))
        return;

    // 0 comma, 1 tab, 2 custom: the order of optDL0 to optDL2 and of the stored ExportDelim.
    const int delimiter = ui->optDL1->isChecked() ? 1 : ui->optDL2->isChecked() ? 2 : 0;
    QString stored;
    for (const QString &caption : chosen)
        stored += caption + Separator;
    // Saved even if checkExportFile then refuses the path, so the choices survive for the next
    // try.
    WriteIni(program, kMain,
             {{QStringLiteral("ExportFile"), path},
              {QStringLiteral("ExportFields"), stored},
              {QStringLiteral("ExportRange"),
               ui->optRecords1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral("ExportDelim"), QString::number(delimiter)},
              {QStringLiteral("ExportDelimCustom"), ui->txtDelim->text()}},
             program.IniPath);

    if (!checkExportFile(services, path))
        return;
    try {
        ui->lblExported->show();
        ui->lblNum->show();
        // The custom text is used as it stands; appendExportValue decides from it which values are
        // quoted.
        const QString DL = delimiter == 1 ? QStringLiteral("\t")
            : delimiter == 2              ? ui->txtDelim->text()
                                          : QStringLiteral(",");
        const ColumnMap columns = BuildColumnMap(m_context.book.fieldDefs(), m_context.book.loans(), chosen);
        // A local copy, so the pointer handed to exportText stays valid for the whole run; null
        // exports every record the table shows.
        const QStringList keys = m_context.selection.selectedKeys();
        // The count is painted a few times a second, not for every record.
        QElapsedTimer sincePaint;
        sincePaint.start();
        int exported = 0;
        const QString text
            = exportText(m_context.book, columns, DL, ui->optRecords1->isChecked() ? &keys : nullptr,
                         [this, &sincePaint, &exported](int count) {
                             // Kept on every call, so the final count is known even when the last
                             // repaint was skipped.
                             exported = count;
                             // Repaints at most every 100 ms. repaint paints at once, while the
                             // export keeps the event loop busy.
                             if (sincePaint.elapsed() >= 100) {
                                 ui->lblNum->setText(QString::number(count));
                                 ui->lblNum->repaint();
                                 sincePaint.restart();
                             }
                         });
        bool encoded = false;
        QChar unencodable;
        // The whole text is encoded before writing, so a character outside the code page stops the
        // export before any byte reaches the file.
        const QByteArray bytes = AnsiCodec::encode(text, &encoded, &unencodable);
        if (!encoded)
            throw AppError(ErrorNumber::InvalidProcedureCall, AnsiCodec::unencodableMessage(unencodable));
        // The throttled callback may have skipped the last records, so the final count is shown
        // here.
        ui->lblNum->setText(QString::number(exported));
        ui->lblNum->repaint();
        // When writing fails, the dialog stays open without the completion message.
        if (!writeExportFile(services, path, bytes))
            return;
    } catch (...) {
        ShowError(program, QStringLiteral("exporting data"), AppError::current());
        // Closes the dialog after the error has been shown.
        reject();
        return;
    }
    services.messageBox(QStringLiteral("Export Complete"), QStringLiteral("Export"), MsgButtons::OK,
                        MsgIcon::Information);
    accept();
}
