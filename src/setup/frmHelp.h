#pragma once

#include <QWidget>

#include <memory>

struct ProgramValues;
class QUrl;

namespace Ui {
class frmHelp;
}

// The help: our HTML pages from the program folder's help/, with contents, back and forward. Links to web
// pages open in the user's browser.
class frmHelp : public QWidget
{
    Q_OBJECT

public:
    // Shows the contents page, help/index.html of the program folder.
    explicit frmHelp(ProgramValues &program, QWidget *parent = nullptr);
    ~frmHelp() override;

    // The contents page's file.
    static QString contentsFile(const ProgramValues &program);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followLink(const QUrl &link);
    void showTitle();
    // Pictures wider than the page are drawn to its width, in proportion; narrower ones keep their size.
    void fitPictures();

    std::unique_ptr<Ui::frmHelp> ui;
    ProgramValues &m_program;
    bool m_fitting = false;
};

// "&Help File...": the help window beside parent (one per parent: a second call brings it to the front), or
// a message when the help is not installed.
void mnuHelpFile_Click(ProgramValues &program, QWidget *parent);
