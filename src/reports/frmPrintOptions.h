#pragma once

#include "frmPrintCols.h"

#include <QDialog>

#include <memory>

struct FeatureContext;

namespace Ui {
class frmPrintOptions;
}

// "Print Options": all or the selected records, the detailed or the list report, a new page per record. Sets
// PrintRange, PrintFormat and PrintNewPage as the options are clicked; "Preview" keeps them in the settings
// file and goes on to the column dialog (list report) or the preview.
class frmPrintOptions : public QDialog
{
    Q_OBJECT
public:
    // Reads the settings; a stored range or format other than 0 or 1 throws (the print command reports it).
    frmPrintOptions(FeatureContext &context, PreviewOpener openPreview, QWidget *parent = nullptr);
    ~frmPrintOptions() override;

private:
    void optRecords_Click(int index);
    void optFormat_Click(int index);
    void cmdPrint_Click();

    std::unique_ptr<Ui::frmPrintOptions> ui;
    FeatureContext &m_context;
    PreviewOpener m_openPreview;
};

// "&Print...": the print options, then the main window back in the browse state. Failures are reported with
// "printing".
void mnuPrint_Click(FeatureContext &context, const PreviewOpener &openPreview);
