#pragma once

#include <QDialog>

#include <memory>
#include <vector>

struct FeatureContext;
class QComboBox;

namespace Ui {
class frmPreferences;
}

// "Preferences": the escrow months, the currency symbol and the amortization column defaults, as stored in
// the preferences table. OK writes only the values that changed since the dialog opened.
class frmPreferences : public QDialog
{
    Q_OBJECT

public:
    // Throws when the preferences cannot be read.
    explicit frmPreferences(FeatureContext &context, QWidget *parent = nullptr);
    ~frmPreferences() override;

private:
    struct Setting
    {
        QString key;
        QWidget *control;
        QString previous; // the text shown right after loading
    };
    QString textOf(const Setting &setting) const;
    void show(Setting &setting, const QString &text);
    void cmdSave_Click();

    std::unique_ptr<Ui::frmPreferences> ui;
    FeatureContext &m_context;
    std::vector<Setting> m_settings; // in the order they are read and written
};

// The main window's "Pre&ferences...".
void mnuPreferences_Click(FeatureContext &context);
