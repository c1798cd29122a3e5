#include "frmAmort.h"

#include "AmortChartView.h"
#include "AmortOverview.h"
#include "AmortSummary.h"
#include "AmortTableModel.h"
#include "AppError.h"
#include "DetachedFields.h"
#include "ErrorReport.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"
#include "ProgramValues.h"
#include "frmExportAmort.h"
#include "ui_frmAmort.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <cmath>
#include <optional>

frmAmort::frmAmort(LoanFields &fields, LoanTerms &terms, AmortRow &row, ProgramValues &program,
                   const OpenReport &openReport, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmAmort>())
    , m_fields(fields)
    , m_terms(terms)
    , m_row(row)
    , m_program(program)
    , m_openReport(openReport)
    , m_model(new AmortTableModel(this))
    , m_chart(new AmortChartView(this))
{
    ui->setupUi(this);
    for (QLabel *value : {ui->lblPrice, ui->lblPrin, ui->lblAPR, ui->lblLength, ui->lblTotPmt, ui->lblTotInt,
                          ui->lblPmtTot, ui->lblPmtPI, ui->lblPmtTax, ui->lblPmtIns, ui->lblCloseTot,
                          ui->lblCloseDown, ui->lblCloseEsc, ui->lblCloseFees})
        value->setTextFormat(Qt::PlainText);

    // The lists start with nothing chosen; opening the window chooses (Qt would choose the first item).
    ui->cboAmortN->addItems(Amort::DateItems);
    ui->cboAmortN->setCurrentIndex(-1);
    for (int index = 0; index < Amort::ValueColumns; ++index) {
        cboAmort(index)->addItems(Amort::ColumnItems);
        cboAmort(index)->setCurrentIndex(-1);
    }
    // A hidden date list keeps its room, so the column lists stay above their columns.
    QSizePolicy policy = ui->cboAmortN->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    ui->cboAmortN->setSizePolicy(policy);

    // The heading row is the grid's header; payment numbers are a column of their own.
    ui->gridAmort->setModel(m_model);
    ui->gridAmort->verticalHeader()->hide();
    ui->gridAmort->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->gridAmort->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->gridAmort->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyColumnWidths();

    // The chart beside the grid plots the rows each build leaves; the grid keeps its own width.
    m_chart->setObjectName(QStringLiteral("chartAmort"));
    m_chart->setMinimumSize(360, 260);
    ui->chartLayout->insertWidget(0, m_chart, 1);
    ui->lblChartPoint->setTextFormat(Qt::PlainText);
    ui->lblChartPoint->setWordWrap(true);
    ui->splitAmort->setStretchFactor(0, 0);
    ui->splitAmort->setStretchFactor(1, 1);
    m_chart->amortChart()->setTable(&m_model->table());
    connect(m_model, &QAbstractItemModel::modelReset, m_chart->amortChart(), &AmortChart::replot);
    connect(m_chart, &AmortChartView::pointHovered, ui->lblChartPoint, &QLabel::setText);

    ui->cmdOK->setDefault(true);
    ui->cmdPrint->setEnabled(bool(m_openReport));

    for (QComboBox *list : {ui->cboAmortN, cboAmort(0), cboAmort(1), cboAmort(2), cboAmort(3)})
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] { list_Change(list); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmAmort::cmdOK_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &frmAmort::cmdExport_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmAmort::cmdPrint_Click);
}

frmAmort::~frmAmort() = default;

QComboBox *frmAmort::cboAmort(int index) const
{
    QComboBox *const lists[] = {ui->cboAmort_0, ui->cboAmort_1, ui->cboAmort_2, ui->cboAmort_3};
    return lists[index];
}

const AmortTable &frmAmort::amortTable() const
{
    return m_model->table();
}

AmortReportSource frmAmort::reportSource() const
{
    AmortReportSource source;
    source.Price = ui->lblPrice->text();
    source.Prin = ui->lblPrin->text();
    source.APR = ui->lblAPR->text();
    source.Length = ui->lblLength->text();
    source.TotPmt = ui->lblTotPmt->text();
    source.TotInt = ui->lblTotInt->text();
    source.PmtTot = ui->lblPmtTot->text();
    source.PmtPI = ui->lblPmtPI->text();
    source.PmtTax = ui->lblPmtTax->text();
    source.PmtIns = ui->lblPmtIns->text();
    source.CloseTot = ui->lblCloseTot->text();
    source.CloseDown = ui->lblCloseDown->text();
    source.CloseEsc = ui->lblCloseEsc->text();
    source.CloseFees = ui->lblCloseFees->text();
    source.dateHeading = ui->cboAmortN->currentText();
    for (int index = 0; index < Amort::ValueColumns; ++index)
        source.columnHeadings << cboAmort(index)->currentText();
    const AmortTable &table = m_model->table();
    // Drawn when the report is laid out, on the report's page width; the window is open while it prints.
    source.chartPicture = [this](int widthTwips, int heightTwips) {
        constexpr double twipsPerPixel = 1440.0 / 96;
        return AmortChartPicture(m_model->table(),
                                 QSize(int(widthTwips / twipsPerPixel), int(heightTwips / twipsPerPixel)), 2);
    };
    source.rows.reserve(size_t(table.rowCount()) + 1);
    QStringList cells;
    for (int column = 0; column < Amort::ColumnCount; ++column)
        cells << table.heading(column);
    source.rows.push_back(cells);
    for (int row = 0; row < table.rowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < Amort::ColumnCount; ++column)
            cells << table.cell(row, column);
        source.rows.push_back(cells);
    }
    return source;
}

void frmAmort::BuildAmortTable()
{
    AmortChoices choices;
    choices.dateItem = ui->cboAmortN->currentIndex();
    for (int index = 0; index < Amort::ValueColumns; ++index)
        choices.columnItems[size_t(index)] = cboAmort(index)->currentIndex();
    std::optional<ContextError> failure;
    m_model->rebuild([&](AmortTable &grid) {
        try {
            ::BuildAmortTable(grid, m_row, m_terms, m_fields, choices);
        } catch (const ContextError &error) {
            failure = error; // the window shows the rows built so far
        }
    });
    applyColumnWidths();
    if (failure)
        ShowError(m_program, *failure);
}

// cboAmortN_Click / cboAmortN_Change and cboAmort_Click / cboAmort_Change: a visible list rebuilds.
void frmAmort::list_Change(QComboBox *list)
{
    if (m_listsReady && !list->isHidden())
        BuildAmortTable();
}

void frmAmort::applyColumnWidths()
{
    // The widths are in twips; the screen's logical resolution turns them into pixels.
    const double pixelsPerTwip = logicalDpiX() / 1440.0;
    QTableView *grid = ui->gridAmort;
    const AmortTable &table = m_model->table();
    // A column is at least as wide as its texts need, so no date or amount is cut ("10.15.2…").
    const QFontMetrics cellMetrics(grid->font());
    const QFontMetrics headingMetrics(grid->horizontalHeader()->font());
    const int padding = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    const int headingPadding = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid) + 4;
    for (int column = 0; column < Amort::ColumnCount; ++column) {
        const int twips = table.columnTwips(column) ? table.columnTwips(column) : Amort::ColumnTwips[column];
        const int needed = std::max(cellMetrics.horizontalAdvance(table.widestText(column)) + padding,
                                    headingMetrics.horizontalAdvance(table.heading(column)) + headingPadding);
        grid->setColumnWidth(column, std::max(int(std::lround(twips * pixelsPerTwip)), needed));
    }
    // Each list stands above the column it governs.
    ui->listIndent->setFixedWidth(grid->frameWidth() + grid->columnWidth(0));
    ui->cboAmortN->setFixedWidth(grid->columnWidth(1));
    for (int index = 0; index < Amort::ValueColumns; ++index)
        cboAmort(index)->setFixedWidth(grid->columnWidth(index + 2));
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < Amort::ColumnCount; ++column)
        width += grid->columnWidth(column);
    grid->setMinimumWidth(width);
}

void frmAmort::cmdOK_Click()
{
    accept();
}

void frmAmort::cmdExport_Click()
{
    try {
        frmExportAmort dialog(m_model->table(), m_program, this);
        dialog.exec();
    } catch (...) {
        ShowError(m_program, QStringLiteral("loading export amortization dialog"), AppError::current());
    }
}

void frmAmort::cmdPrint_Click()
{
    // The amortization report of the whole schedule.
    m_program.PrintFormat = 4;
    m_program.PrintRange = 4;
    if (m_openReport)
        m_openReport(*this);
}

void cmdAmort_Click(QWidget *parent, LoanFields &editorFields, LoanTerms &terms, AmortRow &row,
                    ProgramValues &program, LoanBook *book, const frmAmort::OpenReport &openReport)
{
    Q_ASSERT(program.ui);
    platform::UserServices &services = *program.ui;
    // The terms are checked and read in display format without rewriting the editor: looking at the
    // schedule is no edit of the record.
    DetachedFields fields(editorFields);
    int err_status = 0;
    try {
        if (!acceptAll(fields, services, solveTerm(LoanTerm::Amortization, fields, terms)))
            return;

        err_status = 1;
        frmAmort window(fields, terms, row, program, openReport, parent);
        Ui::frmAmort &ui = *window.ui;

        err_status = 2;
        const QString frequency = fields.text(QStringLiteral("cboPmt"));
        if (frequency == QLatin1String("bi-weekly") || frequency == QLatin1String("weekly")
            || frequency == QLatin1String("2/month"))
            ui.cboAmortN->hide(); // no month-based date fits these
        else
            ui.cboAmortN->setCurrentIndex(0);
        for (int index = 0; index < Amort::ValueColumns; ++index)
            window.cboAmort(index)->setCurrentIndex(index);
        // A preference chooses the list item with exactly its text; any other text changes nothing.
        for (int n = 0; n <= Amort::ValueColumns; ++n) {
            QString text;
            if (!amortPref(book, QStringLiteral("amort_col") + QString::number(n), &text))
                continue;
            QComboBox *list = n == 0 ? ui.cboAmortN : window.cboAmort(n - 1);
            const int item = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (item >= 0)
                list->setCurrentIndex(item);
        }

        const AmortSummary summary = amortSummary(fields, terms, book, &err_status);
        const AmortOverview &overview = summary.overview;
        ui.lblPrice->setText(overview.Price);
        ui.lblPrin->setText(overview.Prin);
        ui.lblAPR->setText(overview.APR);
        ui.lblLength->setText(overview.Length);
        ui.lblTotPmt->setText(overview.TotPmt);
        ui.lblTotInt->setText(overview.TotInt);
        ui.lblPmtTot->setText(overview.PmtTot);
        ui.lblPmtPI->setText(overview.PmtPI);
        ui.lblPmtTax->setText(overview.PmtTax);
        ui.lblPmtIns->setText(overview.PmtIns);
        const AmortClosing &closing = summary.closing;
        ui.lblCloseTot->setText(closing.Tot);
        ui.lblCloseDown->setText(closing.Down);
        ui.lblCloseEsc->setText(closing.Esc);
        ui.lblCloseFees->setText(closing.Fees);

        err_status = 9;
        window.BuildAmortTable(); // reports its own failures; the window opens with what it built
        window.m_listsReady = true;

        err_status = 10;
        window.exec();
        err_status = 11;
    } catch (...) {
        ShowError(program, QStringLiteral("loading amortization table (err_status = %1)").arg(err_status),
                  AppError::current());
    }
}
