#pragma once

#include "AmortReport.h"
#include "AmortSchedule.h"
#include "LoanFields.h"
#include "LoanTerms.h"
#include "ScenarioExtras.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AmortChartView;
class AmortTableModel;
class LoanBook;
class QComboBox;
struct ProgramValues;

namespace Ui {
class frmAmort;
}

// "Amortization": the overview of the current loan (totals, the make-up of one payment, the cash needed at
// closing) and its payment schedule, with a date list and four column lists above the grid that rebuild
// the schedule whenever one changes. cmdAmort_Click fills and shows it; the printed report copies the
// labels, the lists and the grid from it while it is open.
class frmAmort : public QDialog
{
    Q_OBJECT

public:
    // Opens the report window of the schedule modally over the amortization window.
    using OpenReport = std::function<void(frmAmort &window)>;

    // Loads the window (not yet filled or shown). fields, terms, row and program are the main window's and
    // must outlive it; without openReport the Print button is disabled.
    frmAmort(LoanFields &fields, LoanTerms &terms, AmortRow &row, ProgramValues &program,
             const OpenReport &openReport = {}, QWidget *parent = nullptr);
    ~frmAmort() override;

    // Rebuilds the schedule from LoanTerms, the main window's start date and length unit and the five lists.
    void BuildAmortTable();
    // The grid's contents: headings and cells as shown.
    const AmortTable &amortTable() const;
    // What the amortization report prints: the labels' and lists' texts, the chart as a picture and the
    // grid, title row first.
    AmortReportSource reportSource() const;
    // The scenario's extra payments the schedule was built with.
    const ExtraPayments &extraPayments() const { return m_extras; }
    // The extra payments and what they bring, as caption and value pairs for the report and the export;
    // empty when the schedule has none.
    QList<std::pair<QString, QString>> extrasSummary() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The first showing gives the window the size its contents ask for, within the screen: on a smaller
    // screen its contents scroll, and the buttons stay in view below them.
    void showEvent(QShowEvent *event) override;
    // An amount typed with every payment counts when the window closes, as when its field is left.
    void done(int result) override;

private:
    friend void cmdAmort_Click(QWidget *parent, LoanFields &editorFields, LoanTerms &terms, AmortRow &row,
                               ProgramValues &program, LoanBook *book, const OpenReport &openReport,
                               const std::optional<QString> &scenarioKey);

    // The scenario's extra payments from book (the part is disabled, with a note, without a book or key).
    void setExtrasSource(LoanBook *book, const std::optional<QString> &scenarioKey);
    void txtExtraRecurring_Done();
    void cmdExtraAdd_Click();
    void cmdExtraRemove_Click();
    void optExtra_Click();
    // Keeps the changed extras with the scenario, then builds the schedule again.
    void commitExtras();
    // The one-time list and the summary beside the overview, after a build.
    void showExtras();

    QComboBox *cboAmort(int index) const;
    void list_Change(QComboBox *list);
    void applyColumnWidths();
    void cmdOK_Click();
    void cmdExport_Click();
    void cmdPrint_Click();

    std::unique_ptr<Ui::frmAmort> ui;
    LoanFields &m_fields;
    LoanTerms &m_terms;
    AmortRow &m_row;
    ProgramValues &m_program;
    OpenReport m_openReport;
    AmortTableModel *m_model;
    AmortChartView *m_chart;
    // Off while the window is being filled: the lists' handlers build only once it is ready to show.
    bool m_sized = false; // the first showing gave the window its size
    bool m_listsReady = false;
    LoanBook *m_book = nullptr;
    std::optional<QString> m_scenarioKey;
    ExtraPayments m_extras;
    AmortTable m_plan; // the schedule without extras, for the chart and the summary; empty without extras
    bool m_extrasBusy = false; // a refusal is being shown: leaving a field again checks nothing
};

// The main window's "&Amortize..." button: validates the loan (getTax, getIns, getPMI, getPrice,
// getBalloon, getLength, getDown, getPmt, getAPR, all of them) on the fields' texts without writing them
// back (the editor stays as it was, out of edit mode), then fills the amortization window from the
// loan and the preferences ("amort_col0" ... "amort_col4", "escrow_tax", "escrow_ins", "escrow_pmi"; book
// may be null) and shows it modally over parent. A refused input has shown its message and opens nothing;
// any other failure is reported ("loading amortization table") and the window is not shown. row keeps the
// schedule's last row afterwards. scenarioKey: the key of the saved scenario shown, whose extra payments
// (kept by book) the schedule includes and the window changes; none for a scenario not yet saved.
void cmdAmort_Click(QWidget *parent, LoanFields &editorFields, LoanTerms &terms, AmortRow &row,
                    ProgramValues &program, LoanBook *book, const frmAmort::OpenReport &openReport = {},
                    const std::optional<QString> &scenarioKey = std::nullopt);
