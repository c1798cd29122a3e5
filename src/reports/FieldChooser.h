#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
struct ProgramValues;

// The two-list field chooser of the column, export and import dialogs: the available field captions (list 0,
// lstFields 0) and the chosen ones (list 1, lstFields 1) in column order, with "A&dd >>" and "<< &Remove"
// (cmdAdd 0 and 1), optionally "&All >>" and "<< &None" (cmdAdd 2 and 3), and the move buttons (cmdScroll 0
// up, 1 down). A field may be chosen more than once. The child widgets carry these names with the index as a
// suffix ("lstFields0", "cmdAdd2", "cmdScroll1") so that tests and the dialogs find them.
class FieldChooser : public QWidget
{
    Q_OBJECT
public:
    enum class DoubleClick {
        AddFromEither, // the column dialog: a double click in either list adds
        AddOrRemove, // export and import: list 0 adds, list 1 removes
    };

    // program: for the error report of a failing button ("choosing fields", "ordering fields").
    FieldChooser(ProgramValues &program, bool allAndNone, DoubleClick doubleClick, QWidget *parent = nullptr);

    void setCaptions(const QString &available, const QString &chosen);
    void setAvailable(const QStringList &captions);
    QStringList available() const;
    void setChosen(const QStringList &captions);
    QStringList chosen() const;

    QListWidget *list(int index) const { return m_lists[index]; }

    // The buttons' handlers.
    void cmdAdd_Click(int index);
    void cmdScroll_Click(int index);

private:
    void add();
    void remove();
    void all();
    void none();
    void move(int step);

    ProgramValues &m_program;
    DoubleClick m_doubleClick;
    QListWidget *m_lists[2] = {};
    QLabel *m_labels[2] = {};
};
