#pragma once

#include "PrintChoices.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class FieldChooser;
class FieldDefs;
struct ProgramValues;

namespace Ui {
class frmPrintCols;
}

// "Select Columns": the columns of the list report from the field table's captions (without "Insurance" and
// "Points"), and whether rows are underlined; both kept in the settings file ("PrintFields", "PrintRowUL").
class frmPrintCols : public QDialog
{
    Q_OBJECT
public:
    // Fills the lists; a failure throws (the caller reports "loading the Select Columns Dialog").
    frmPrintCols(ProgramValues &program, const FieldDefs &fieldDefs, PreviewOpener openPreview,
                 QWidget *parent = nullptr);
    ~frmPrintCols() override;

    FieldChooser *chooser() const { return m_chooser; }
    // What the preview reads while this dialog is open.
    ListColumns columns() const;

private:
    void cmdPrint_Click();

    std::unique_ptr<Ui::frmPrintCols> ui;
    ProgramValues &m_program;
    PreviewOpener m_openPreview;
    FieldChooser *m_chooser;
};
