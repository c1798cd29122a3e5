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
#include <optional>

using namespace platform;

namespace {

const QString kMain = QStringLiteral("Main");
const QString Separator = QStringLiteral("~~");
const QString CrLf = QStringLiteral("\r\n");

// Whether path is no file to read, and what "A valid file has not been selected" then adds (perhaps
// nothing); none when it is one: it exists, hidden or not, and is a regular file (a pipe would stop the
// program for good, a device never end).
std::optional<QString> notImportable(const QString &path)
{
    if (path.isEmpty() || !pathExists(path))
        return QString();
    if (!QFileInfo(toLocalPath(path)).isFile())
        return CrLf + CrLf + path + QStringLiteral(" is not a regular file (a folder, a pipe or a device).");
    return std::nullopt;
}

// The first line of the file, from its first few KB only: a file of any size shows at once, and the
// label stays one line.
QString sampleLine(const QString &path)
{
    QFile file(toLocalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return firstImportLine(file.read(SampleBytes));
}

QString recordsImported(int added)
{
    if (added == 0)
        return QStringLiteral("No records were imported.");
    if (added == 1)
        return QStringLiteral("1 record was imported.");
    return QStringLiteral("%1 records were imported.").arg(added);
}

// The lines whose record could not be added, where to find them; empty when there were none.
QString linesRefused(int failed, const QString &dataPath)
{
    if (failed == 0)
        return QString();
    if (failed == 1)
        return QStringLiteral("1 line of the file could not be imported.  It is listed in the error log "
                              "%1errorlog.txt.")
            .arg(dataPath);
    return QStringLiteral("%1 lines of the file could not be imported.  Each of them is listed in the error "
                          "log %2errorlog.txt.")
        .arg(failed)
        .arg(dataPath);
}

// Paragraphs of a message, the empty ones left out.
QString paragraphs(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(CrLf + CrLf);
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
    // The window keeps its layout: the buttons hidden while an import runs keep their room, and a long
    // sample line does not widen the window.
    for (QWidget *button : {static_cast<QWidget *>(ui->cmdImport), static_cast<QWidget *>(ui->cmdFileName)}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    ui->lblSample->setSizePolicy(QSizePolicy::Ignored, ui->lblSample->sizePolicy().verticalPolicy());
    ui->lblSample->installEventFilter(this);
    m_sample = ui->lblSample->text();
    Form_Load();
}

bool frmImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lblSample && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        elideSample();
    return QDialog::eventFilter(watched, event);
}

void frmImport::showSample(const QString &line)
{
    m_sample = line;
    ui->lblSample->setToolTip(line);
    elideSample();
}

void frmImport::elideSample()
{
    QLabel *label = ui->lblSample;
    // Until the window is laid out the label has no width of its own yet.
    const QString shown = label->isVisible()
        ? label->fontMetrics().elidedText(m_sample, Qt::ElideRight, label->contentsRect().width())
        : m_sample;
    if (label->text() != shown)
        label->setText(shown);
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
            showSample(QString());
            return;
        }
        ui->lblFile->setText(path);
        if (const std::optional<QString> problem = notImportable(path)) {
            m_context.program.ui->messageBox(QStringLiteral("A valid file has not been selected") + *problem,
                                             QStringLiteral("Bad File Selection"), MsgButtons::OK,
                                             MsgIcon::Exclamation);
            ui->lblFile->clear();
            showSample(QString());
            return;
        }
        showSample(sampleLine(path));
    } catch (...) {
        // The choice of a file only shows what it can.
    }
}

void frmImport::reject()
{
    if (m_importing) {
        // The import stops after its current record and then closes the dialog itself.
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void frmImport::cmdImport_Click()
{
    UserServices &services = *m_context.program.ui;
    const QString path = ui->lblFile->text();
    if (const std::optional<QString> problem = notImportable(path)) {
        services.messageBox(QStringLiteral("A valid file has not been selected") + *problem,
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
        // A file far longer than the record limit can fill is refused unread.
        QByteArray bytes;
        QString refused;
        platform::readRegularFile(toLocalPath(path), LoanBook::LargestFile(), &bytes, &refused);
        // A spreadsheet's own file or any other binary one, chosen by mistake, would make junk records.
        const QString notText = refused.isEmpty() ? notTextReason(bytes) : QString();
        if (!refused.isEmpty() || !notText.isEmpty()) {
            services.messageBox(QStringLiteral("A valid file has not been selected") + CrLf + CrLf + path
                                    + (refused.isEmpty() ? QStringLiteral(" is not a text file: ") + notText
                                                         : QLatin1Char(' ') + refused)
                                    + QStringLiteral(".  Nothing was imported."),
                                QStringLiteral("Bad File Selection"), MsgButtons::OK, MsgIcon::Exclamation);
            ui->cmdImport->show();
            ui->cmdFileName->show();
            return;
        }
        importFile(path, bytes, fields);
    } catch (...) {
        ShowError(m_context.program, QStringLiteral("importing data"), AppError::current());
        reject();
        return;
    }
    accept();
}

bool frmImport::commit(int added, QString *error)
{
    // What the import added is on disk before anything tells the person it was imported.
    return added == 0 || m_context.book.SaveDBs(error);
}

void frmImport::importFile(const QString &path, const QByteArray &bytes, const QStringList &fields)
{
    ProgramValues &program = m_context.program;
    UserServices &services = *program.ui;
    QString stored;
    for (const QString &caption : fields)
        stored += caption + Separator;
    WriteIni(program, kMain,
             {{QStringLiteral("ImportFile"), path},
              {QStringLiteral("ImportFields"), stored},
              {QStringLiteral("ImportHeaderRow"),
               ui->chkHeader->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
             program.IniPath);

    ImportFile file(bytes);
    LoanImport import(m_context.book, fields, ui->optDL1->isChecked() ? QLatin1Char('\t') : QLatin1Char(','));
    LoanImport::Events events;
    // The count is current after every record but painted, with the pending events run (Cancel among
    // them), after the first record and then a few times a second: painting after every line would cost
    // more than the import.
    QElapsedTimer sincePaint;
    events.started
        = [this](int counter) { ui->lblNum->setText(QLatin1Char(' ') + QString::number(counter)); };
    events.afterRecord = [this, &sincePaint] {
        if (!sincePaint.isValid() || sincePaint.elapsed() >= 100) {
            ui->lblNum->repaint();
            QCoreApplication::processEvents();
            sincePaint.start();
        }
    };
    events.cancelled = [this] { return m_cancelRequested; };
    // The first line that cannot be added is reported as it happens; the others go to the error log only,
    // and the closing message counts them.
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
    m_importing = true;
    m_cancelRequested = false;
    LoanImport::Outcome outcome;
    QString saveError;
    try {
        outcome = import.run(file, ui->chkHeader->isChecked(), events);
    } catch (...) {
        // The records added before the failure stay, and so go to the files too; the failure itself is
        // reported by the caller.
        m_importing = false;
        if (!commit(import.added(), &saveError))
            services.messageBox(
                paragraphs({QStringLiteral("The data files could not be saved."), saveError,
                            QStringLiteral("The records imported before the error are in the list but not "
                                           "in the data files.  Use Save All to try again.")}),
                QStringLiteral("Import"), MsgButtons::OK, MsgIcon::Exclamation);
        throw;
    }
    m_importing = false;
    ui->lblNum->repaint();

    const QString refused = linesRefused(outcome.failed, program.DataPath);
    if (!commit(outcome.added, &saveError)) {
        // No success is claimed for what is not on disk.
        services.messageBox(
            paragraphs({QStringLiteral("The data files could not be saved."), saveError,
                        recordsImported(outcome.added)
                            + QStringLiteral("  The records are in the list but not in the data files.  Use "
                                             "Save All to try again."),
                        refused}),
            QStringLiteral("Import"), MsgButtons::OK, MsgIcon::Exclamation);
    } else if (outcome.stoppedAtLine) {
        services.messageBox(paragraphs({outcome.stopReason + QLatin1Char('.'),
                                        QStringLiteral("The import stopped there: the lines before line %1 "
                                                       "were imported, line %1 and the lines after it were "
                                                       "not.")
                                                .arg(outcome.stoppedAtLine)
                                            + CrLf + recordsImported(outcome.added),
                                        refused}),
                            QStringLiteral("Import"), MsgButtons::OK, MsgIcon::Exclamation);
    } else if (outcome.stoppedAtLimit) {
        services.messageBox(
            paragraphs({QStringLiteral("You may not have more than ") + QString::number(LoanBook::MaxRecords)
                            + QStringLiteral(" records.  This is a synchronization limit."),
                        QStringLiteral("The import stopped there: %1 line(s) of the file were not imported.")
                                .arg(outcome.linesLeft)
                            + CrLf + recordsImported(outcome.added),
                        refused}),
            QStringLiteral("Database Limit"), MsgButtons::OK, MsgIcon::None);
    } else if (outcome.cancelled) {
        services.messageBox(paragraphs({QStringLiteral("Import Cancelled"),
                                        recordsImported(outcome.added)
                                            + QStringLiteral("  The rest of the file was not imported."),
                                        refused}),
                            QStringLiteral("Import"), MsgButtons::OK, MsgIcon::Information);
    } else {
        services.messageBox(
            paragraphs({QStringLiteral("Import Complete"), recordsImported(outcome.added), refused}),
            QStringLiteral("Import"), MsgButtons::OK,
            outcome.failed == 0 ? MsgIcon::Information : MsgIcon::Exclamation);
    }
}
