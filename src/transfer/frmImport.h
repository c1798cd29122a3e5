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
    // Cancel, Escape or closing the window: while an import runs it stops there instead (what was imported
    // stays); otherwise the dialog closes.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    // The file's first line in "Sample Line:", cut with an ellipsis where the window ends (the whole line
    // in its tool tip).
    void showSample(const QString &line);
    void elideSample();
    void importFile(const QString &path, const QByteArray &bytes, const QStringList &fields);
    // Writes both data files once the import has added records: true when written (or nothing to write);
    // otherwise the reason, for the closing message.
    bool commit(int added, QString *error);

    std::unique_ptr<Ui::frmImport> ui;
    FeatureContext &m_context;
    FieldChooser *m_chooser;
    bool m_importing = false;
    bool m_cancelRequested = false;
    QString m_sample;
};
