#pragma once

#include <QDialog>

#include <memory>

class FieldChooser;
struct FeatureContext;

namespace Ui {
class frmImport;
}

// "Import Data": adds a loan record for every line of a delimited text file, the fields in the chosen
// order. The file, the field order and the header option are kept in the settings file ("ImportFile",
// "ImportFields", "ImportHeaderRow"); the delimiter is always comma when the dialog opens.
class frmImport : public QDialog
{
    Q_OBJECT
public:
    frmImport(FeatureContext &context, QWidget *parent = nullptr);
    ~frmImport() override;

    FieldChooser *chooser() const { return m_chooser; }

    void cmdFileName_Click();
    void cmdImport_Click();

private:
    void Form_Load();
    void importFile(const QString &path, const QStringList &fields);

    std::unique_ptr<Ui::frmImport> ui;
    FeatureContext &m_context;
    FieldChooser *m_chooser;
};
