/*
 * Shows a loan's amortization schedule in a modal window. cmdAmort_Click checks the editor's terms
 * on a detached copy and fills the summary labels and the column lists. It then attaches the saved
 * scenario's extra payments and builds the schedule before opening the window. BuildAmortTable
 * fills m_plan with the schedule without extras, then fills the model's table with them; the grid,
 * the chart and the report all read these two. Every change to the extras goes through
 * commitExtras, which saves them in the LoanBook and rebuilds. m_listsReady holds back rebuilds
 * until setup ends, and m_extrasBusy stops an extras handler from running inside another.
 */
#include "frmAmort.h"

#include "AmortChartView.h"
#include "AmortExtras.h"
#include "AmortOverview.h"
#include "AmortSummary.h"
#include "AmortTableModel.h"
#include "AppError.h"
#include "DetachedFields.h"
#include "ErrorReport.h"
#include "FormPosition.h"
#include "LoanBook.h"
#include "LoanInputs.h"
#include "LoanSolvers.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "frmExportAmort.h"
#include "ui_frmAmort.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

// fields, terms, row and program are held by reference and must outlive the window. The model and
// the chart are created with this dialog as their parent.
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
    // Plain text, so a value holding markup characters is shown as typed rather than read as rich
    // text by Qt.
    for (QLabel *value : {ui->lblPrice, ui->lblPrin, ui->lblAPR, ui->lblLength, ui->lblTotPmt, ui->lblTotInt,
                          ui->lblPmtTot, ui->lblPmtPI, ui->lblPmtTax, ui->lblPmtIns, ui->lblCloseTot,
                          ui->lblCloseDown, ui->lblCloseEsc, ui->lblCloseFees})
        value->setTextFormat(Qt::PlainText);
    for (QLabel *value :
         {ui->lblExtraPlanPayoff, ui->lblExtraPayoff, ui->lblExtraTimeSaved, ui->lblExtraTotInt,
          ui->lblExtraIntSaved, ui->lblExtraTotal, ui->lblExtraPmt, ui->lblExtraNote})
        value->setTextFormat(Qt::PlainText);
    // Shown once the schedule has extra payments.
    ui->frmExtraSummary->hide();
    // Tall enough for four lines of text, plus the list's frame on both sides and a small margin.
    ui->lstExtras->setFixedHeight(4 * fontMetrics().lineSpacing() + 2 * ui->lstExtras->frameWidth() + 4);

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
    // Rows keep a fixed height of one line of the dialog's font plus 4 pixels, so a tall cell
    // cannot make its row grow.
    ui->gridAmort->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->gridAmort->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->gridAmort->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The first call runs on the empty table, so the widths start from the columns' set widths.
    applyColumnWidths();

    // The chart beside the grid plots the rows each build leaves; the grid keeps its own width.
    m_chart->setObjectName(QStringLiteral("chartAmort"));
    m_chart->setMinimumSize(360, 260);
    ui->chartLayout->insertWidget(0, m_chart, 1);
    ui->lblChartPoint->setTextFormat(Qt::PlainText);
    ui->lblChartPoint->setWordWrap(true);
    ui->splitAmort->setStretchFactor(0, 0);
    ui->splitAmort->setStretchFactor(1, 1);
    // The chart keeps pointers to the model's table and to m_plan. Both live as long as the
    // window: the model is a child of it and m_plan is a member.
    m_chart->amortChart()->setTable(&m_model->table(), &m_plan);
    // Every rebuild of the model resets it, so the chart replots after each BuildAmortTable.
    connect(m_model, &QAbstractItemModel::modelReset, m_chart->amortChart(), &AmortChart::replot);
    connect(m_chart, &AmortChartView::pointHovered, ui->lblChartPoint, &QLabel::setText);

    ui->cmdOK->setDefault(true);
    // Without a report callback, Print stays disabled.
    ui->cmdPrint->setEnabled(bool(m_openReport));

    for (QComboBox *list : {ui->cboAmortN, cboAmort(0), cboAmort(1), cboAmort(2), cboAmort(3)})
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] { list_Change(list); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmAmort::cmdOK_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &frmAmort::cmdExport_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmAmort::cmdPrint_Click);

    // The extra payments: typed amounts count when their field is left (or Enter is pressed in it).
    for (QLineEdit *field : {ui->txtExtraAmount, ui->txtExtraFrom, ui->txtExtraAt, ui->txtExtraOnce})
        field->installEventFilter(this);
    // editingFinished can come more than once for the same text; txtExtraRecurring_Done ignores
    // texts that match the amounts already in force.
    connect(ui->txtExtraAmount, &QLineEdit::editingFinished, this, &frmAmort::txtExtraRecurring_Done);
    connect(ui->txtExtraFrom, &QLineEdit::editingFinished, this, &frmAmort::txtExtraRecurring_Done);
    connect(ui->cmdExtraAdd, &QPushButton::clicked, this, &frmAmort::cmdExtraAdd_Click);
    connect(ui->cmdExtraRemove, &QPushButton::clicked, this, &frmAmort::cmdExtraRemove_Click);
    connect(ui->optExtraRecast, &QRadioButton::toggled, this, &frmAmort::optExtra_Click);
    // Starts with no scenario: the extra-payment controls are disabled and the note is shown until
    // cmdAmort_Click passes the real source.
    setExtrasSource(nullptr, std::nullopt);
}

frmAmort::~frmAmort() = default;

void frmAmort::showEvent(QShowEvent *event)
{
    // m_sized makes this sizing happen only on the first show; later shows keep the size the
    // person left.
    if (!m_sized) {
        // Only now, their layouts done, do the contents know their sizes. The scroll area asks for no more
        // than a few dozen lines of text; the window asks for all its contents. The dialog then places
        // itself by its new size.
        m_sized = true;
        // Handles the queued layout requests now, so the size hints read on the next line are
        // current.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The requested size is the window's hint with the scroll area's hint replaced by the full
        // hint of its contents.
        sizeWithinScreen(this, sizeHint() - ui->scrollAmort->sizeHint() + ui->amortContents->sizeHint());
    }
    QDialog::showEvent(event);
}

QComboBox *frmAmort::cboAmort(int index) const
{
    QComboBox *const lists[] = {ui->cboAmort_0, ui->cboAmort_1, ui->cboAmort_2, ui->cboAmort_3};
    // index must be from 0 to 3; nothing checks it.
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
        // 1440 twips per inch over 96 pixels per inch gives 15 twips per pixel, so a 9000-twip
        // page width draws a 600-pixel chart.
        constexpr double twipsPerPixel = 1440.0 / 96;
        // Reads the table when the report calls it, not when the source is made, so it draws the
        // rows shown at print time.
        return AmortChartPicture(m_model->table(),
                                 QSize(int(widthTwips / twipsPerPixel), int(heightTwips / twipsPerPixel)), 2,
                                 &m_plan);
    };
    source.extras = extrasSummary();
    // One row for the headings plus one for each schedule row.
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
    // A list with nothing chosen gives -1.
    choices.dateItem = ui->cboAmortN->currentIndex();
    for (int index = 0; index < Amort::ValueColumns; ++index)
        choices.columnItems[size_t(index)] = cboAmort(index)->currentIndex();
    std::optional<ContextError> failure;
    // The plan without extras first, so that the chart plots both when the grid is reset; a failure of it
    // is the schedule's own, which reports it.
    m_plan.clearRows(choices.dateItem);
    if (!m_extras.isEmpty()) {
        try {
            // A local row, so the plan's build leaves m_row as the shown schedule leaves it.
            AmortRow planRow;
            ::BuildAmortTable(m_plan, planRow, m_terms, m_fields, choices);
        } catch (const ContextError &) {
            // A plan that failed is emptied rather than half plotted.
            m_plan.clearRows(choices.dateItem);
        }
    }
    m_model->rebuild([&](AmortTable &grid) {
        try {
            ::BuildAmortTable(grid, m_row, m_terms, m_fields, choices, m_extras);
        } catch (const ContextError &error) {
            // Shown only after the widths and the extras are updated, so the window behind the
            // message already matches the partial rows.
            failure = error; // the window shows the rows built so far
        }
    });
    // Widths depend on the widest text of each column, so they are measured again after every
    // build.
    applyColumnWidths();
    showExtras();
    if (failure)
        ShowError(m_program, *failure);
}

void frmAmort::setExtrasSource(LoanBook *book, const std::optional<QString> &scenarioKey)
{
    m_book = book;
    // A scenario key counts only with a book; without one, the extras start empty.
    m_scenarioKey = book ? scenarioKey : std::nullopt;
    m_extras = m_scenarioKey ? book->extras(*m_scenarioKey) : ExtraPayments();
    const bool kept = m_scenarioKey.has_value();
    // The extra-payment controls are usable only when the extras have a scenario to be saved with.
    for (QWidget *control : std::initializer_list<QWidget *> {
             ui->txtExtraAmount, ui->txtExtraFrom, ui->optExtraShorten, ui->optExtraRecast, ui->txtExtraAt,
             ui->txtExtraOnce, ui->cmdExtraAdd, ui->cmdExtraRemove, ui->lstExtras, ui->lblExtraAmount,
             ui->lblExtraFrom, ui->lblExtraAt, ui->lblExtraOnce})
        control->setEnabled(kept);
    ui->lblExtraNote->setText(
        kept ? QString()
             : QStringLiteral("Extra payments are kept with a saved scenario: save this one "
                              "to add them."));
    ui->lblExtraNote->setVisible(!kept);
    // A recurring amount of 0 or less shows as an empty box.
    ui->txtExtraAmount->setText(m_extras.recurring > 0 ? AmortValueText(m_extras.recurring) : QString());
    ui->txtExtraFrom->setText(QString::number(m_extras.recurringFrom));
    {
        // Choosing the loaded option also unchecks the other one. The blocker keeps those toggles
        // from reaching optExtra_Click.
        const QSignalBlocker block(ui->optExtraRecast);
        (m_extras.recast ? ui->optExtraRecast : ui->optExtraShorten)->setChecked(true);
    }
}

bool frmAmort::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in an extra payment field takes what was typed there; it does not close the window.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Consuming Enter here stops it from reaching OK, the default button, which would close
        // the window.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->txtExtraAmount || watched == ui->txtExtraFrom) {
                txtExtraRecurring_Done();
                return true;
            }
            if (watched == ui->txtExtraAt || watched == ui->txtExtraOnce) {
                cmdExtraAdd_Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAmort::done(int result)
{
    // Every way of closing passes through done: OK, Escape and the close box all end in accept or
    // reject. Pending recurring amounts are therefore taken before the window goes.
    txtExtraRecurring_Done();
    QDialog::done(result);
}

void frmAmort::txtExtraRecurring_Done()
{
    // m_extrasBusy blocks a second call while one runs, for example from a field losing focus to a
    // message box.
    if (m_extrasBusy || !m_scenarioKey)
        return;
    const QString shownAmount = m_extras.recurring > 0 ? AmortValueText(m_extras.recurring) : QString();
    const QString shownFrom = QString::number(m_extras.recurringFrom);
    // Unchanged texts need nothing, so repeated calls from done and editingFinished save nothing
    // twice.
    if (ui->txtExtraAmount->text() == shownAmount && ui->txtExtraFrom->text() == shownFrom)
        return;
    m_extrasBusy = true;
    try {
        const RecurringExtraEntry entry = readRecurringExtra(
            ui->txtExtraAmount->text(), ui->txtExtraFrom->text(), m_terms, m_fields, m_extras);
        if (!entry.refusal.isEmpty()) {
            showCalcMessage(*m_program.ui, entry.refusal);
            // The amounts in force are shown again, so leaving the field does not refuse it once more.
            ui->txtExtraAmount->setText(shownAmount);
            ui->txtExtraFrom->setText(shownFrom);
        } else {
            m_extras.recurring = entry.amount;
            // When the amount read is 0 or less, the start falls back to payment 1, and the amount
            // box is cleared.
            m_extras.recurringFrom = entry.amount > 0 ? entry.from : 1;
            ui->txtExtraAmount->setText(entry.amount > 0 ? AmortValueText(entry.amount) : QString());
            ui->txtExtraFrom->setText(QString::number(m_extras.recurringFrom));
            // Saves, then rebuilds the schedule and the list.
            commitExtras();
        }
    } catch (...) {
        // The handler catches any exception, and AppError::current describes the one being
        // handled.
        ShowError(m_program, QStringLiteral("changing the extra payments"), AppError::current());
    }
    // Reset after the try, so both a refusal and a failure leave the handlers usable.
    m_extrasBusy = false;
}

void frmAmort::cmdExtraAdd_Click()
{
    if (m_extrasBusy || !m_scenarioKey)
        return;
    m_extrasBusy = true;
    try {
        const OneTimeExtraEntry entry
            = readOneTimeExtra(ui->txtExtraAt->text(), ui->txtExtraOnce->text(), m_terms, m_fields, m_extras);
        if (!entry.refusal.isEmpty()) {
            showCalcMessage(*m_program.ui, entry.refusal);
            // Focus returns to the payment-number field so the entry can be corrected.
            ui->txtExtraAt->setFocus();
        } else {
            m_extras.oneTime.append(entry.extra);
            ui->txtExtraAt->clear();
            ui->txtExtraOnce->clear();
            commitExtras();
            // showExtras lists the one-time extras in m_extras order, so the last row is the one
            // just added.
            ui->lstExtras->setCurrentRow(ui->lstExtras->count() - 1);
            ui->txtExtraAt->setFocus();
        }
    } catch (...) {
        ShowError(m_program, QStringLiteral("changing the extra payments"), AppError::current());
    }
    m_extrasBusy = false;
}

void frmAmort::cmdExtraRemove_Click()
{
    const int row = ui->lstExtras->currentRow();
    // Does nothing without a scenario or without a selected row.
    if (!m_scenarioKey || row < 0 || row >= m_extras.oneTime.size())
        return;
    m_extras.oneTime.removeAt(row);
    commitExtras();
    // Keeps the same position, or moves to the new last row; removing the only entry leaves -1,
    // that is, no selection.
    ui->lstExtras->setCurrentRow(std::min(row, ui->lstExtras->count() - 1));
}

void frmAmort::optExtra_Click()
{
    // toggled fires for both checking and unchecking. Comparing with m_extras keeps it to one
    // commit per change.
    if (!m_scenarioKey || m_extras.recast == ui->optExtraRecast->isChecked())
        return;
    m_extras.recast = ui->optExtraRecast->isChecked();
    commitExtras();
}

void frmAmort::commitExtras()
{
    QString error;
    // A save that fails is reported, yet the schedule is still rebuilt with the new extras.
    if (m_book && m_scenarioKey && !m_book->setExtras(*m_scenarioKey, m_extras, &error))
        m_program.ui->messageBox(QStringLiteral("The extra payments could not be saved.\r\n\r\n") + error,
                                 Product::AppTitle, platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    BuildAmortTable();
}

void frmAmort::showExtras()
{
    const AmortTable &table = m_model->table();
    const AmortOutcome &outcome = table.outcome();
    QList<qint64> payments;
    try {
        // Uses the payment count of the plan without extras. If it throws, payments stays empty
        // and payments.value(n) gives 0 for each entry.
        payments = oneTimeExtraPayments(m_extras, m_terms, m_fields, m_plan.outcome().payments);
    } catch (...) {
        // A schedule that cannot be dated has reported it; its extras are listed without their payments.
    }
    // Counts as paid off only when the schedule has rows and its end balance is 0 or less;
    // otherwise 0.
    const qint64 paidOff = table.rowCount() > 0 && outcome.endBalance <= 0 ? outcome.payments : 0;
    {
        // Refilling the list emits no signals, and the selection is restored afterwards.
        const QSignalBlocker block(ui->lstExtras);
        const int current = ui->lstExtras->currentRow();
        ui->lstExtras->clear();
        for (qsizetype n = 0; n < m_extras.oneTime.size(); ++n)
            ui->lstExtras->addItem(oneTimeExtraText(m_extras.oneTime.at(n), payments.value(n), paidOff));
        // Keeps the earlier selection, limited to the new last row; -1 stays -1.
        ui->lstExtras->setCurrentRow(std::min(current, ui->lstExtras->count() - 1));
    }
    // The summary box shows only when the built schedule has extras.
    ui->frmExtraSummary->setVisible(table.hasExtras());
    if (!table.hasExtras())
        return;
    const AmortExtrasSummary summary
        = amortExtrasSummary(m_plan.outcome(), outcome, ui->cboAmortN->currentIndex(), m_terms.Pratio);
    ui->lblExtraPlanPayoff->setText(summary.PlanPayoff);
    ui->lblExtraPayoff->setText(summary.Payoff);
    ui->lblExtraTimeSaved->setText(summary.TimeSaved);
    ui->lblExtraTotInt->setText(summary.TotInt);
    ui->lblExtraIntSaved->setText(summary.IntSaved);
    ui->lblExtraTotal->setText(summary.TotExtra);
    ui->lblExtraPmt->setText(summary.Payment);
}

QList<std::pair<QString, QString>> frmAmort::extrasSummary() const
{
    QList<std::pair<QString, QString>> lines;
    if (!m_model->table().hasExtras())
        return lines;
    if (m_extras.recurring > 0)
        lines.append({QStringLiteral("Extra Each Payment"),
                      AmortValueText(m_extras.recurring) + QStringLiteral(" from payment ")
                          + QString::number(m_extras.recurringFrom)});
    for (int row = 0; row < ui->lstExtras->count(); ++row) {
        const QString text = ui->lstExtras->item(row)->text();
        // Each list text is split at its first ": " into a caption and a value for the report.
        const qsizetype colon = text.indexOf(QStringLiteral(": "));
        lines.append({text.left(colon), text.mid(colon + 2)});
    }
    lines.append(
        {QStringLiteral("Extras Used To"),
         m_extras.recast ? QStringLiteral("Lower the payments") : QStringLiteral("Shorten the loan")});
    const std::pair<QLabel *, QLabel *> shown[]
        = {{ui->Label17, ui->lblExtraPlanPayoff}, {ui->Label18, ui->lblExtraPayoff},
           {ui->Label19, ui->lblExtraTimeSaved},  {ui->Label20, ui->lblExtraTotInt},
           {ui->Label21, ui->lblExtraIntSaved},   {ui->Label22, ui->lblExtraTotal},
           {ui->Label23, ui->lblExtraPmt}};
    for (const auto &[caption, value] : shown) {
        QString text = caption->text();
        // Each caption label is taken to end in a colon.
        text.chop(1); // the colon
        lines.append({text, value->text()});
    }
    return lines;
}

// cboAmortN_Click / cboAmortN_Change and cboAmort_Click / cboAmort_Change: a visible list rebuilds.
void frmAmort::list_Change(QComboBox *list)
{
    // Before cmdAmort_Click sets m_listsReady, choosing items only sets them up. A hidden date
    // list never rebuilds.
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
        // A table's own width for the column wins when it is not 0; otherwise the column's set
        // width is used.
        const int twips = table.columnTwips(column) ? table.columnTwips(column) : Amort::ColumnTwips[column];
        const int needed = std::max(cellMetrics.horizontalAdvance(table.widestText(column)) + padding,
                                    headingMetrics.horizontalAdvance(table.heading(column)) + headingPadding);
        // The larger of the set width and the width the texts need.
        grid->setColumnWidth(column, std::max(int(std::lround(twips * pixelsPerTwip)), needed));
    }
    // Each list stands above the column it governs.
    ui->listIndent->setFixedWidth(grid->frameWidth() + grid->columnWidth(0));
    ui->cboAmortN->setFixedWidth(grid->columnWidth(1));
    for (int index = 0; index < Amort::ValueColumns; ++index)
        cboAmort(index)->setFixedWidth(grid->columnWidth(index + 2));
    // The frames, the vertical scroll bar and all column widths, so the grid never needs to scroll
    // sideways.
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
        // Exports the table as built now, with the extras shown in the window.
        frmExportAmort dialog(m_model->table(), m_program, this, extrasSummary());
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
    // Nothing is printed without a report callback.
    if (m_openReport)
        m_openReport(*this);
}

// Opens the amortization window for the editor's loan. err_status records the last stage reached,
// so the error message names where loading failed.
void cmdAmort_Click(QWidget *parent, LoanFields &editorFields, LoanTerms &terms, AmortRow &row,
                    ProgramValues &program, LoanBook *book, const frmAmort::OpenReport &openReport,
                    const std::optional<QString> &scenarioKey)
{
    Q_ASSERT(program.ui);
    platform::UserServices &services = *program.ui;
    // The terms are checked and read in display format without rewriting the editor: looking at the
    // schedule is no edit of the record.
    DetachedFields fields(editorFields);
    int err_status = 0;
    try {
        // A refused check returns without opening the window.
        if (!acceptAll(fields, services, solveTerm(LoanTerm::Amortization, fields, terms)))
            return;

        err_status = 1;
        // The window reads the detached fields, which hold the terms as checked.
        frmAmort window(fields, terms, row, program, openReport, parent);
        Ui::frmAmort &ui = *window.ui;

        err_status = 2;
        const QString frequency = fields.text(QStringLiteral("cboPmt"));
        if (frequency == QLatin1String("bi-weekly") || frequency == QLatin1String("weekly")
            || frequency == QLatin1String("2/month"))
            ui.cboAmortN->hide(); // no month-based date fits these
        else
            ui.cboAmortN->setCurrentIndex(0);
        // By default, the column lists show the first four items in order.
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

        // amortSummary gets err_status by address and can advance it itself.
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
        // The source is set before the first build, so the window opens with the scenario's saved
        // extras.
        window.setExtrasSource(book, scenarioKey);
        window.BuildAmortTable(); // reports its own failures; the window opens with what it built
        // Set only now: from here on, a change to a visible list rebuilds the schedule.
        window.m_listsReady = true;

        err_status = 10;
        // Runs modally. done takes any recurring amounts still being typed before the window
        // closes.
        window.exec();
        err_status = 11;
    } catch (...) {
        ShowError(program, QStringLiteral("loading amortization table (err_status = %1)").arg(err_status),
                  AppError::current());
    }
}
