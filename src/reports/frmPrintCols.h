#pragma once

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

// The columns of the list report, as the open column dialog gives them to the preview.
struct ListColumns
{
    QStringList captions; // in column order; a caption may come twice
    bool underlineRows = false;
};

// Opens the report preview modally over parent; columns is given for the list report only.
using PreviewOpener = std::function<void(QWidget *parent, const ListColumns *columns)>;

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
