#pragma once

#include "PrintChoices.h"
#include "ReportDocument.h"
#include "frmAmort.h"

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

class LoanBook;
struct FeatureContext;
struct ProgramValues;

namespace Ui {
class frmPrint;
}

// "Print Preview": builds a report document, shows it page by page, prints it and saves it as RTF. The
// document is built when the window opens and again after every printer or page setup, and each build
// rewrites the report file in the data folder (DataPath + "report.rtf"), which "Save to File" copies.
class frmPrint : public QDialog
{
    Q_OBJECT

public:
    // Fills document from the print choices; a failure is thrown as a ContextError (the document keeps what
    // was built and is shown as it stands).
    using Builder = std::function<void(reports::ReportDocument &document)>;

    // Codes of our report component's error message.
    enum ComponentError { ReportFileNotWritten = 1, PrintFailed = 2 };

    // Opens the window (not yet shown): document name, report file, whole-page zoom, then DoDocument.
    frmPrint(ProgramValues &program, Builder build, QWidget *parent = nullptr);
    ~frmPrint() override;

    // Builds the whole document anew on the printer's page layout, writes the report file and shows page 1.
    void DoDocument();
    // Brings the page scroller and the page label up to date with the document and the preview.
    void UpdateScroller();
    // Puts the toolbar's commands in a row of their own where the screen is narrower than the toolbar.
    void fitToolbarOnScreen();

    const reports::ReportDocument &document() const { return m_document; }
    // The printer the dialogs set up and "&Print" prints on.
    QPrinter &printer() { return m_printer; }
    // DataPath + "report.rtf".
    QString reportFile() const;

private:
    void scrlPage_Change();
    void showPage(int page);
    void cmbZoomMode_Click(int index);
    void cmdPrint_Click();
    void cmdPrinterSetup_Click();
    void cmdPageSetup_Click();
    void cmdSaveFile_Click();
    // The component's error message; detail (what failed and why) follows it when given.
    void componentError(ComponentError code, const QString &detail = QString());

    std::unique_ptr<Ui::frmPrint> ui;
    ProgramValues &m_program;
    Builder m_build;
    reports::ReportDocument m_document;
    QPrinter m_printer;
};

// What the main window's "&Print..." hands to the print options: opens the preview of the detailed or list
// report of the loan book, for all records or the records selected when the report is built.
PreviewOpener reportPreviewOpener(FeatureContext &context);

// The amortization window's Print: the amortization report of the schedule the window shows.
frmAmort::OpenReport amortReportOpener(ProgramValues &program, LoanBook &book);
