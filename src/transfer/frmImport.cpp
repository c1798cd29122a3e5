#include "frmImport.h"
#include "ui_frmImport.h"

#include "AppError.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "FieldChooser.h"
#include "FileSystem.h"
#include "ImportLines.h"
#include "LoanBook.h"
#include "LoanImport.h"
#include "NumberRules.h"
#include "ProgramValues.h"
#include "Settings.h"
#include "UserServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace platform;

namespace {

const QString kMain = QStringLiteral("Main");
const QString Separator = QStringLiteral("~~");
const QString CrLf = QStringLiteral("\r\n");

// A file to read: it exists, hidden or not, and is no folder.
bool isImportable(const QString &path)
{
    return !path.isEmpty() && pathExists(path) && !QFileInfo(toLocalPath(path)).isDir();
}

// The first line of the file, read only as far as its end.
QString sampleLine(const QString &path)
{
    QFile file(toLocalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray start;
    while (!file.atEnd() && !start.contains('\r'))
        start += file.read(64 * 1024);
    return firstImportLine(start);
}

} // namespace

frmImport::frmImport(FeatureContext &context, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmImport>())
    , m_context(context)
{
    ui->setupUi(this);
    m_chooser
        = new FieldChooser(context.program, true, FieldChooser::DoubleClick::AddOrRemove, ui->chooserArea);
    m_chooser->setCaptions(QStringLiteral("Available Fields:"),
                           QStringLiteral("Field Order In File to Import:"));
    ui->chooserLayout->addWidget(m_chooser);
    connect(ui->cmdFileName, &QPushButton::clicked, this, &frmImport::cmdFileName_Click);
    connect(ui->cmdImport, &QPushButton::clicked, this, &frmImport::cmdImport_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

frmImport::~frmImport() = default;

void frmImport::Form_Load()
{
    ProgramValues &program = m_context.program;
    try {
        const FieldDefs &defs = m_context.book.fieldDefs();
        QStringList available {LoanImport::IgnoreField};
        for (int row = 1; row <= defs.count(); ++row)
            available << defs.caption(row);
        m_chooser->setAvailable(available);

        const QString file
            = ReadIni(program, kMain, QStringLiteral("ImportFile"), QString(), program.IniPath);
        if (!file.isEmpty())
            ui->lblFile->setText(file);
        // Stored as every caption followed by "~~"; what follows the last one is no field.
        QStringList chosen
            = ReadIni(program, kMain, QStringLiteral("ImportFields"), QString(), program.IniPath)
                  .split(Separator);
        chosen.removeLast();
        m_chooser->setChosen(chosen);
        ui->chkHeader->setChecked(
            std::nearbyint(ReadNumber(ReadIni(program, kMain, QStringLiteral("ImportHeaderRow"),
                                              QStringLiteral("0"), program.IniPath)))
            != 0);
    } catch (...) {
        ShowError(program, QStringLiteral("loading the Import Dialog"), AppError::current());
    }
}

void frmImport::cmdFileName_Click()
{
    try {
        // A file chosen before: the dialog starts in its folder.
        QString folder;
        const QString current = ui->lblFile->text();
        if (current.contains(QLatin1Char('.'))) {
            const qsizetype separator
                = std::max(current.lastIndexOf(QLatin1Char('\\')), current.lastIndexOf(QLatin1Char('/')));
            folder = current.left(separator + 1);
        }
        const QString path = m_context.program.ui->getOpenFileName(
            QStringLiteral("File to Import"), folder,
            QStringLiteral("Delimited Text (*.CSV; *.TXT)|*.csv; *.txt|All files (*.*)|*.*"));
        if (path.isEmpty()) {
            ui->lblFile->clear();
            ui->lblSample->clear();
            return;
        }
        ui->lblFile->setText(path);
        if (!isImportable(path)) {
            m_context.program.ui->messageBox(QStringLiteral("A valid file has not been selected"),
                                             QStringLiteral("Bad File Selection"), MsgButtons::OK,
                                             MsgIcon::Exclamation);
            ui->lblFile->clear();
            ui->lblSample->clear();
            return;
        }
        ui->lblSample->setText(sampleLine(path));
    } catch (...) {
        // The choice of a file only shows what it can.
    }
}

void frmImport::cmdImport_Click()
{
    UserServices &services = *m_context.program.ui;
    const QString path = ui->lblFile->text();
    if (!isImportable(path)) {
        services.messageBox(QStringLiteral("A valid file has not been selected"),
                            QStringLiteral("Bad File Selection"), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    const QStringList fields = m_chooser->chosen();
    if (fields.isEmpty()) {
        services.messageBox(QStringLiteral("A list of fields has not been selected"),
                            QStringLiteral("No Fields Selected"), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (!fields.contains(QStringLiteral("Name"))) {
        services.messageBox(
            QStringLiteral("The Name field must be one of the fields imported.  Please check the "
                           "fields to be imported and try again."),
            QStringLiteral("Required Field"), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    ui->cmdImport->hide();
    ui->cmdFileName->hide();
    try {
        importFile(path, fields);
    } catch (...) {
        ShowError(m_context.program, QStringLiteral("importing data"), AppError::current());
        reject();
        return;
    }
    accept();
}

void frmImport::importFile(const QString &path, const QStringList &fields)
{
    ProgramValues &program = m_context.program;
    UserServices &services = *program.ui;
    QString stored;
    for (const QString &caption : fields)
        stored += caption + Separator;
    WriteIni(program, kMain, QStringLiteral("ImportFile"), path, program.IniPath);
    WriteIni(program, kMain, QStringLiteral("ImportFields"), stored, program.IniPath);
    WriteIni(program, kMain, QStringLiteral("ImportHeaderRow"),
             ui->chkHeader->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), program.IniPath);

    QFile device(toLocalPath(path));
    if (!device.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::FileNotFound, device.errorString());
    ImportFile file = ImportFile::read(device);
    device.close();

    LoanImport import(m_context.book, fields, ui->optDL1->isChecked() ? QLatin1Char('\t') : QLatin1Char(','));
    LoanImport::Events events;
    // The count is current after every record but painted, with the pending events run, a few times a
    // second: painting after every line would cost more than the import.
    QElapsedTimer sincePaint;
    sincePaint.start();
    events.started
        = [this](int counter) { ui->lblNum->setText(QLatin1Char(' ') + QString::number(counter)); };
    events.afterRecord = [this, &sincePaint] {
        if (sincePaint.elapsed() >= 100) {
            ui->lblNum->repaint();
            QCoreApplication::processEvents();
            sincePaint.restart();
        }
    };
    // The first line that cannot be added is reported as it happens; the others go to the error log only,
    // and one message at the end counts them.
    int failures = 0;
    events.failed = [&program, &failures](int, const AppError &error) {
        const QString context = QStringLiteral("adding during import");
        if (++failures == 1)
            ShowError(program, context, error);
        else
            WriteErrorLog(program,
                          QStringLiteral("An error occurred while ") + context + QLatin1Char('.') + CrLf
                              + CrLf + errorCodeLine(error));
    };
    const LoanImport::Outcome outcome = import.run(file, ui->chkHeader->isChecked(), events);
    ui->lblNum->repaint();

    if (outcome.stoppedAtLimit)
        services.messageBox(QStringLiteral("You may not have more than ")
                                + QString::number(LoanBook::MaxRecords)
                                + QStringLiteral(" records.  This is a synchronization limit.") + CrLf + CrLf
                                + QStringLiteral("The import stopped there: %1 line(s) of the file were not "
                                                 "imported.")
                                      .arg(outcome.linesLeft),
                            QStringLiteral("Database Limit"), MsgButtons::OK, MsgIcon::None);
    if (outcome.failed > 1)
        services.messageBox(
            QStringLiteral("%1 lines of the file could not be imported.  Each of them is listed in "
                           "the error log %2errorlog.txt.")
                .arg(outcome.failed)
                .arg(program.DataPath),
            QStringLiteral("Import"), MsgButtons::OK, MsgIcon::Exclamation);
    if (!outcome.stoppedAtLimit)
        services.messageBox(QStringLiteral("Import Complete"), QStringLiteral("Import"), MsgButtons::OK,
                            MsgIcon::Information);
}
