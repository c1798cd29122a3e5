#include "frmPrint.h"
#include "ui_frmPrint.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "FileSystem.h"
#include "FormPosition.h"
#include "ProgramValues.h"
#include "ReportBuilder.h"
#include "UserServices.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The page layout a report starts with: the printer's paper, portrait, one inch all round.
QPageLayout initialLayout(const QPrinter &printer)
{
    return QPageLayout(printer.pageLayout().pageSize(), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72),
                       QPageLayout::Point);
}

// The pages the print dialog's range names, in order; every page when it names none.
QList<int> chosenPages(const QPrinter &printer, int pageCount, int currentPage)
{
    QList<int> pages;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        for (const QPageRanges::Range &range : printer.pageRanges().toRangeList()) {
            for (int page = range.from; page <= range.to; ++page)
                pages << page;
        }
        break;
    case QPrinter::CurrentPage:
        pages << currentPage;
        break;
    default:
        break;
    }
    if (pages.isEmpty()) {
        for (int page = 1; page <= pageCount; ++page)
            pages << page;
    }
    return pages;
}

} // namespace

frmPrint::frmPrint(ProgramValues &program, Builder build, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPrint>())
    , m_program(program)
    , m_build(std::move(build))
    , m_printer(QPrinter::HighResolution)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_printer.setDocName(Product::Name);
    m_printer.setPageLayout(initialLayout(m_printer));
    ui->vp->setDocument(&m_document);

    connect(ui->scrlPage, &QScrollBar::valueChanged, this, &frmPrint::scrlPage_Change);
    connect(ui->cmdFirst, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(ui->cmdLast, &QPushButton::clicked, this, [this] { showPage(m_document.pageCount()); });
    connect(ui->cmdNext, &QPushButton::clicked, this, [this] {
        if (ui->vp->currentPage() != m_document.pageCount())
            showPage(ui->vp->currentPage() + 1);
    });
    connect(ui->cmdPrevious, &QPushButton::clicked, this, [this] {
        if (ui->vp->currentPage() != 1)
            showPage(ui->vp->currentPage() - 1);
    });
    connect(ui->vp, &PreviewPane::pagesShownChanged, this, &frmPrint::scrlPage_Change);
    connect(ui->vp, &PreviewPane::turnRequested, this, [this](int direction) {
        const int shown = ui->vp->pagesShownAtOnce();
        showPage(std::clamp(ui->vp->currentPage() + direction * shown, 1, m_document.pageCount()));
    });
    connect(ui->cmbZoomMode, &QComboBox::currentIndexChanged, this, &frmPrint::cmbZoomMode_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmPrint::cmdPrint_Click);
    connect(ui->cmdPrinterSetup, &QPushButton::clicked, this, &frmPrint::cmdPrinterSetup_Click);
    connect(ui->cmdPageSetup, &QPushButton::clicked, this, &frmPrint::cmdPageSetup_Click);
    connect(ui->cmdSaveFile, &QPushButton::clicked, this, &frmPrint::cmdSaveFile_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    ui->cmbZoomMode->setCurrentIndex(2); // "WholePage"
    DoDocument();
    ui->cmdPrint->setFocus();
    fitToolbarOnScreen();
    fitOnScreen(this); // its designed size may be more than a small or magnified screen holds
}

void frmPrint::fitToolbarOnScreen()
{
    // The toolbar in one row is wider than some screens (about 1,050 pixels): there its commands go to a
    // row of their own below the page buttons, and the window fits.
    if (minimumSizeHint().width() <= roomOnScreen(this).width())
        return;
    auto *commands = new QHBoxLayout;
    commands->setObjectName(QStringLiteral("toolbarCommands"));
    commands->addStretch();
    for (QWidget *command :
         {ui->cmdPrint, ui->cmdPrinterSetup, ui->cmdPageSetup, ui->cmdSaveFile, ui->cmdCancel}) {
        ui->toolbar->removeWidget(command);
        commands->addWidget(command);
    }
    ui->mainLayout->insertLayout(1, commands);
}

frmPrint::~frmPrint() = default;

QString frmPrint::reportFile() const
{
    return m_program.DataPath + QStringLiteral("report.rtf");
}

void frmPrint::DoDocument()
{
    std::optional<ContextError> failure;
    {
        platform::BusyPointer busy(*m_program.ui);
        m_document.setPageLayout(m_printer.pageLayout());
        try {
            m_build(m_document);
        } catch (const ContextError &error) {
            failure = error; // the preview shows what was built
        }
        m_document.pageCount(); // lays the document out while the pointer is busy
    }
    ui->vp->documentChanged();
    ui->vp->setCurrentPage(1);
    UpdateScroller();
    if (failure)
        ShowError(m_program, *failure);
    // The report file always holds the document shown, so "Save to File" saves what the person sees.
    QString error;
    // The report file lives in the data folder and shows the user's records: theirs alone.
    if (!m_document.writeRtf(reportFile(), &error, platform::FileAccess::OwnerOnly)) {
        const QString detail = QStringLiteral("The report file ") + reportFile()
            + QStringLiteral(" was not written: ") + error;
        WriteErrorLog(m_program, detail);
        componentError(ReportFileNotWritten, detail);
    }
}

void frmPrint::UpdateScroller()
{
    // The page label is as wide as its longest text for this document ("15999 - 16000 of 16000"), so no
    // text is cut and the label does not change its width while the pages turn.
    const QString widest = QString(QString::number(m_document.pageCount()).size(), QLatin1Char('8'));
    QLabel *page = ui->lblPage;
    const QMargins margins = page->contentsMargins();
    page->setMinimumWidth(
        std::max(90,
                 page->fontMetrics().horizontalAdvance(QStringLiteral("%1 - %1 of %1").arg(widest))
                     + margins.left() + margins.right() + 2 * page->margin() + 4));
    const QSignalBlocker block(ui->scrlPage); // the change handling runs once, below
    ui->scrlPage->setMaximum(m_document.pageCount());
    ui->scrlPage->setValue(ui->vp->currentPage());
    scrlPage_Change();
}

void frmPrint::scrlPage_Change()
{
    PreviewPane &vp = *ui->vp;
    const int shown = vp.pagesShownAtOnce();
    ui->scrlPage->setSingleStep(shown);
    ui->scrlPage->setPageStep(shown);
    vp.setCurrentPage(ui->scrlPage->value());
    const int current = vp.currentPage();
    const int count = m_document.pageCount();
    const int last = std::max(std::min(shown + current - 1, count), current);
    ui->lblPage->setText(last > current ? QStringLiteral("%1 - %2 of %3").arg(current).arg(last).arg(count)
                                        : QStringLiteral("%1 of %2").arg(current).arg(count));
}

void frmPrint::showPage(int page)
{
    ui->vp->setCurrentPage(page);
    if (ui->scrlPage->value() == page)
        scrlPage_Change();
    else
        ui->scrlPage->setValue(page); // runs the change handling
}

void frmPrint::cmbZoomMode_Click(int index)
{
    const QString item = ui->cmbZoomMode->itemText(index);
    if (item.contains(QLatin1Char('%')))
        ui->vp->setZoomPercent(item.left(item.indexOf(QLatin1Char('%'))).toDouble());
    else
        ui->vp->setZoomMode(PreviewPane::ZoomMode(index + 1));
    scrlPage_Change(); // the number of pages shown may have changed
}

void frmPrint::cmdPrint_Click()
{
    const int count = m_document.pageCount();
    QPrintDialog dialog(&m_printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, count);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<int> pages = chosenPages(m_printer, count, ui->vp->currentPage());
    // Printing gives the printer our paper without margins of its own; the setup dialogs keep theirs.
    const QPageLayout setup = m_printer.pageLayout();
    bool printed = false;
    {
        platform::BusyPointer busy(*m_program.ui);
        printed = m_document.printTo(m_printer, pages);
    }
    m_printer.setPageLayout(setup);
    if (!printed)
        componentError(PrintFailed);
}

void frmPrint::cmdPrinterSetup_Click()
{
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // A machine without printers still offers printing to a PDF file. The dialog only chooses the printer:
    // its button says so, not "Print".
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    dialog.exec();
    DoDocument(); // a new printer may bring a new paper
}

void frmPrint::cmdPageSetup_Click()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.exec();
    DoDocument();
}

void frmPrint::cmdSaveFile_Click()
{
    platform::UserServices &services = *m_program.ui;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = services.getSaveFileName(
        QStringLiteral("Save Report to File (RTF)"),
        QDir::toNativeSeparators(
            QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(QStringLiteral("report.rtf"))),
        QStringLiteral("Rich Text (*.RTF)|*.rtf|All files (*.*)|*.*"));
    if (name.isEmpty())
        return;
    if (name.right(3).toLower() != QLatin1String("rtf")) {
        services.messageBox(
            QStringLiteral(
                "The file format must be an RTF file, so the filename must have an extension of .rtf."),
            QStringLiteral("File Format Error"), MsgButtons::OK, MsgIcon::None);
        return;
    }
    const QFileInfo target(QDir::fromNativeSeparators(name));
    if (platform::pathExists(target.filePath())
        && services.messageBox(name + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                               QStringLiteral("Save Report to File (RTF)"), MsgButtons::YesNo,
                               MsgIcon::Exclamation, platform::MsgDefault::Second)
            != platform::MsgAnswer::Yes)
        return;
    // The document shown, from memory: the report file may be older when it could not be rewritten.
    QString error;
    const bool saved = m_document.writeRtf(target.filePath(), &error);
    if (!saved)
        services.messageBox(
            QStringLiteral("The report could not be saved to ") + name + QStringLiteral(":\r\n") + error,
            QStringLiteral("Save Report to File (RTF)"), MsgButtons::OK, MsgIcon::Exclamation);
}

void frmPrint::componentError(ComponentError code, const QString &detail)
{
    m_program.ui->messageBox(QStringLiteral("The VSPrinter control raised the Error event with the ")
                                 + QString::number(int(code)) + QStringLiteral(" code.")
                                 + (detail.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + detail),
                             Product::AppTitle, MsgButtons::OK, MsgIcon::None);
}

PreviewOpener reportPreviewOpener(FeatureContext &context)
{
    return [&context](QWidget *parent, const ListColumns *columns) {
        const ListColumns chosen = columns ? *columns : ListColumns();
        const QStringList keys = context.selection.selectedKeys();
        frmPrint window(
            context.program,
            [&](reports::ReportDocument &document) {
                ReportSource source {context.book, context.program, keys, chosen};
                DoDocument(document, source);
            },
            parent);
        window.exec();
    };
}

frmAmort::OpenReport amortReportOpener(ProgramValues &program, LoanBook &book)
{
    return [&program, &book](frmAmort &amortization) {
        const AmortReportSource amort = amortization.reportSource();
        frmPrint window(
            program,
            [&](reports::ReportDocument &document) {
                ReportSource source {book, program, {}, {}, &amort};
                DoDocument(document, source);
            },
            &amortization);
        window.exec();
    };
}
