/*
 * Lets the person pick the list report's columns from the field table's captions and choose
 * whether rows are underlined, with both choices restored from the settings file when the dialog
 * opens. On Print, the choices are written back to the settings as "~~"-joined captions and a 0/1
 * flag. They are then handed to the preview opener as a ListColumns, and the dialog is accepted
 * only after the opener returns.
 */
#include "frmPrintCols.h"
#include "ui_frmPrintCols.h"

#include "AppError.h"
#include "ErrorReport.h"
#include "FieldChooser.h"
#include "FieldDefs.h"
#include "NumberRules.h"
#include "ProgramValues.h"
#include "Settings.h"
#include "UserServices.h"

namespace {

// Follows every caption, the last one included, so a stored value always ends with the separator
// when it holds any column.
const QString Separator = QStringLiteral("~~");

} // namespace

frmPrintCols::frmPrintCols(ProgramValues &program, const FieldDefs &fieldDefs, PreviewOpener openPreview,
                           QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPrintCols>())
    , m_program(program)
    , m_openPreview(std::move(openPreview))
{
    ui->setupUi(this);
    m_chooser = new FieldChooser(program, false, FieldChooser::DoubleClick::AddFromEither, ui->Frame2);
    m_chooser->setCaptions(QStringLiteral("Available Fields:"), QStringLiteral("Columns for List Report"));
    ui->chooserLayout->addWidget(m_chooser);

    // Insurance and Points are no columns of the list report.
    QStringList available;
    // Field rows are 1-based up to count(); only rows 16 and 18 are left out, and the others keep
    // their order.
    for (int row = 1; row <= fieldDefs.count(); ++row) {
        if (row != 16 && row != 18)
            available << fieldDefs.caption(row);
    }
    m_chooser->setAvailable(available);
    // Stored as every caption followed by "~~"; what follows the last one is no column.
    const QString stored
        = ReadIni(program, QStringLiteral("Main"), QStringLiteral("PrintFields"), QString(), program.IniPath);
    // "Name~~Rate~~" splits into "Name", "Rate" and an empty tail, which removeLast drops; an
    // empty or missing setting splits into one empty piece, leaving no chosen columns.
    QStringList chosen = stored.split(Separator);
    chosen.removeLast();
    m_chooser->setChosen(chosen);
    // Any stored number other than zero checks the box; the default "0" leaves it unchecked.
    ui->chkRowUL->setChecked(ReadNumber(ReadIni(program, QStringLiteral("Main"), QStringLiteral("PrintRowUL"),
                                                QStringLiteral("0"), program.IniPath))
                             != 0);

    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmPrintCols::cmdPrint_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &QDialog::reject);
}

frmPrintCols::~frmPrintCols() = default;

ListColumns frmPrintCols::columns() const
{
    return ListColumns {m_chooser->chosen(), ui->chkRowUL->isChecked()};
}

void frmPrintCols::cmdPrint_Click()
{
    try {
        const QStringList chosen = m_chooser->chosen();
        // Returns before anything is saved, so the settings keep the previous columns and the
        // dialog stays open.
        if (chosen.isEmpty()) {
            // Whatever the answer, the person goes on choosing.
            m_program.ui->messageBox(QStringLiteral("Please select field(s) to print"),
                                     QStringLiteral("Field Not Selected"), platform::MsgButtons::YesNo,
                                     platform::MsgIcon::Question);
            return;
        }
        QString stored;
        for (const QString &caption : chosen)
            stored += caption + Separator;
        WriteIni(m_program, QStringLiteral("Main"),
                 {{QStringLiteral("PrintFields"), stored},
                  {QStringLiteral("PrintRowUL"),
                   ui->chkRowUL->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
                 m_program.IniPath);
        // Passed by address; the opener copies it, so a local is enough.
        const ListColumns shown = columns();
        if (m_openPreview)
            m_openPreview(this, &shown);
        accept();
    } catch (...) {
        // A failure in saving or in the preview is shown here, and accept is skipped, so the
        // dialog stays open.
        ShowError(m_program, QStringLiteral("printing a list report"), AppError::current());
    }
}
