#pragma once

#include "AmortExport.h"

#include <QDialog>

#include <memory>

class AmortTable;
class QRadioButton;
struct ProgramValues;

namespace Ui {
class frmExportAmort;
}

// "Export Amortization Data": writes the amortization grid, heading row first, to a delimited text file
// (comma, tab or a custom delimiter). The file, the delimiter choice and the custom delimiter are kept in
// the settings file ("ExportAmortFile", "ExportAmortDelim", "ExportAmortDelimCustom").
class frmExportAmort : public QDialog
{
    Q_OBJECT

public:
    // grid and program must outlive the dialog. extras: the extra payments and what they bring, written
    // after the schedule (AmortExportText).
    frmExportAmort(const AmortTable &grid, ProgramValues &program, QWidget *parent = nullptr,
                   const AmortExportExtras &extras = {});
    ~frmExportAmort() override;

private:
    void Form_Load();
    QRadioButton *optDL(int index) const;
    void cmdGetDir_Click();
    void cmdExport_Click();
    void cmdCancel_Click();

    std::unique_ptr<Ui::frmExportAmort> ui;
    const AmortTable &m_grid;
    ProgramValues &m_program;
    AmortExportExtras m_extras;
};
