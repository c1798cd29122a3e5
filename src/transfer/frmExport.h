#pragma once

#include <QDialog>

#include <memory>

class FieldChooser;
class QRadioButton;
struct FeatureContext;

namespace Ui {
class frmExport;
}

// "Export Data": writes chosen columns of all or the selected loan records to a delimited text file. The
// choices are kept in the settings file ("ExportFile", "ExportFields", "ExportRange", "ExportDelim",
// "ExportDelimCustom").
class frmExport : public QDialog
{
    Q_OBJECT
public:
    frmExport(FeatureContext &context, QWidget *parent = nullptr);
    ~frmExport() override;

    FieldChooser *chooser() const { return m_chooser; }

    void cmdGetDir_Click();
    void cmdExport_Click();

private:
    void Form_Load();
    QRadioButton *optRecords(int index) const;
    QRadioButton *optDL(int index) const;

    std::unique_ptr<Ui::frmExport> ui;
    FeatureContext &m_context;
    FieldChooser *m_chooser;
};
