/*
 * Shows a chosen set of saved scenarios side by side in a dialog: a table, a balance chart, and
 * Print, Copy and Close buttons. The constructor works out the comparison once with
 * compareScenarios. fillTable writes it into the table, and the window is then sized from what the
 * table holds. Printing and copying reuse the same m_comparison and m_scenarios, so all three show
 * the same figures.
 */
#include "frmCompare.h"

#include "AppError.h"
#include "CompareChart.h"
#include "CompareReport.h"
#include "ErrorReport.h"
#include "FormPosition.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "frmPrint.h"

#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The tint of a row's best value.
const QColor BestTint(214, 240, 214);

} // namespace

// The initializers run in the header's declaration order. m_comparison and m_chart read
// m_scenarios after the move, which works only because m_scenarios is declared before them.
frmCompare::frmCompare(ProgramValues &program, std::vector<Scenario> scenarios, const QString &editingName,
                       QWidget *parent)
    : QDialog(parent)
    , m_program(program)
    , m_scenarios(std::move(scenarios))
    , m_comparison(compareScenarios(m_scenarios))
    , m_table(new QTableWidget(this))
    , m_note(new QLabel(this))
    , m_chart(new CompareChart(m_scenarios))
    , m_chartView(new QChartView(m_chart, this))
{
    setObjectName(QStringLiteral("frmCompare"));
    setWindowTitle(QStringLiteral("Compare Scenarios"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *intro = new QLabel(
        QStringLiteral(
            "The first scenario is the reference: the others show in parentheses how much more (+) "
            "or less (-) each amount is. The lowest figure of a row is marked with * and a tint."),
        this);
    intro->setWordWrap(true);

    m_note->setWordWrap(true);
    m_note->setObjectName(QStringLiteral("lblNote"));
    if (!editingName.isEmpty())
        m_note->setText(QStringLiteral("\"") + editingName
                        + QStringLiteral("\" has changes that are not saved: its column shows the saved "
                                         "scenario."));
    // The note stays hidden unless a compared record has unsaved edits.
    m_note->setVisible(!editingName.isEmpty());

    m_table->setObjectName(QStringLiteral("grdCompare"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setWordWrap(true);
    // The table is filled before the size below is worked out, because that size sums the column
    // widths and row heights set by fillTable.
    fillTable();

    m_chartView->setObjectName(QStringLiteral("chtCompare"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(220);

    auto *buttons = new QDialogButtonBox(this);
    auto *print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::ActionRole);
    auto *copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    auto *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    print->setObjectName(QStringLiteral("cmdPrint"));
    copy->setObjectName(QStringLiteral("cmdCopy"));
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(print, &QPushButton::clicked, this, &frmCompare::cmdPrint_Click);
    connect(copy, &QPushButton::clicked, this, &frmCompare::cmdCopy_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    close->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 3);
    layout->addWidget(m_chartView, 2);
    layout->addWidget(buttons);

    // Room for every column and row of the table, within the screen the window opens on.
    int width = m_table->verticalHeader()->width() + 2 * m_table->frameWidth() + 24;
    // With three columns of 130 each, width is the header width, plus twice the frame, plus 24,
    // plus 390. It is raised to 640 when smaller.
    for (int c = 0; c < m_table->columnCount(); ++c)
        width += m_table->columnWidth(c);
    int height = m_table->horizontalHeader()->height() + 2 * m_table->frameWidth();
    for (int r = 0; r < m_table->rowCount(); ++r)
        height += m_table->rowHeight(r);
    // The table asks for at most 240 pixels of height, so a long table scrolls instead of
    // squeezing out the chart.
    m_table->setMinimumHeight(std::min(height, 240));
    // The requested height is the table's full height plus 420 pixels. sizeWithinScreen keeps the
    // result on the screen the window opens on.
    sizeWithinScreen(this, QSize(std::max(width, 640), height + 420));
}

frmCompare::~frmCompare() = default;

void frmCompare::fillTable()
{
    // The table has one column per name and one row per ComparisonRow.
    const Comparison &c = m_comparison;
    const int columns = int(c.names.size());
    m_table->setColumnCount(columns);
    m_table->setRowCount(int(c.rows.size()));
    QStringList headings;
    for (int s = 0; s < columns; ++s)
        headings << c.names.at(s) + (s == 0 ? QStringLiteral("\n(reference)") : QString());
    m_table->setHorizontalHeaderLabels(headings);
    QStringList labels;
    for (const ComparisonRow &row : c.rows)
        labels << row.label;
    m_table->setVerticalHeaderLabels(labels);

    for (int r = 0; r < int(c.rows.size()); ++r) {
        const ComparisonRow &row = c.rows.at(size_t(r));
        for (int s = 0; s < columns; ++s) {
            // A column without figures gets no per-row items. The loop below gives it a single
            // spanning cell instead.
            if (!c.problems.at(s).isEmpty())
                continue;
            auto *item = new QTableWidgetItem(comparisonCellText(row, s));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // best holds one flag per scenario, so indexing it by the column is in range.
            if (row.best.at(size_t(s))) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setBackground(BestTint);
                item->setToolTip(QStringLiteral("The lowest %1 of the compared scenarios").arg(row.label));
            }
            m_table->setItem(r, s, item);
        }
    }
    // A scenario without figures says why, over its whole column.
    for (int s = 0; s < columns; ++s) {
        if (c.problems.at(s).isEmpty())
            continue;
        auto *item = new QTableWidgetItem(QStringLiteral("Cannot be compared:\n") + c.problems.at(s));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The reason is placed in row 0 and spans every row of that column.
        m_table->setItem(0, s, item);
        m_table->setSpan(0, s, m_table->rowCount(), 1);
    }
    m_table->resizeColumnsToContents();
    for (int s = 0; s < columns; ++s)
        m_table->setColumnWidth(s, std::clamp(m_table->columnWidth(s), 130, 260));
    // Rows are sized after the clamp so that wrapped text gets its full height.
    m_table->resizeRowsToContents();
}

void frmCompare::cmdPrint_Click()
{
    try {
        // frmPrint calls the lambda to build the report. The report asks for the chart picture at
        // a size in twips.
        frmPrint window(
            m_program,
            [this](reports::ReportDocument &document) {
                buildComparisonReport(document, m_comparison, [this](int widthTwips, int heightTwips) {
                    // There are 1440 twips per inch and 96 pixels per inch, so 15 twips make one
                    // pixel. A 3000-twip width becomes a 200-pixel picture.
                    constexpr double twipsPerPixel = 1440.0 / 96;
                    return CompareChartPicture(
                        m_scenarios, QSize(int(widthTwips / twipsPerPixel), int(heightTwips / twipsPerPixel)),
                        2);
                });
            },
            this);
        window.exec();
    } catch (...) {
        // Any exception from the preview is reported as an error instead of leaving the slot.
        ShowError(m_program, QStringLiteral("loading print preview"), AppError::current());
    }
}

void frmCompare::cmdCopy_Click()
{
    Q_ASSERT(m_program.ui);
    // The clipboard gets tab-separated text with CR LF line ends, ready to paste into a
    // spreadsheet.
    m_program.ui->setClipboardText(comparisonText(m_comparison));
}
