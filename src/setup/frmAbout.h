#pragma once

#include <QDialog>

#include <memory>

struct ProgramValues;

namespace Ui {
class frmAbout;
}

// The About box: the product, the maker's notice and support address, and the diagnostic summary a
// support person asks for (versions, install type, operating system, folders, registry values).
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(ProgramValues &program, QWidget *parent = nullptr);
    ~frmAbout() override;

private:
    std::unique_ptr<Ui::frmAbout> ui;
};

// The maker's legal notice, its two lines.
extern const QString LegalNotice;
extern const QString LegalNoticeSecondLine;

// "&About...": the About box, modal over parent.
void mnuAbout_Click(ProgramValues &program, QWidget *parent);
