#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

// The main window's status bar: the record count (panel 1), the mode (panel 2), Caps Lock, Num Lock and
// Insert (3 to 5), the time and the date (6 and 7), kept current once a second.
class StatusPanels : public QObject
{
public:
    explicit StatusPanels(QStatusBar *bar);

    void setText(int panel, const QString &text);
    QString text(int panel) const;
    // The Insert key toggled the typing mode.
    void toggleInsert();
    void update();

private:
    QLabel *m_panels[7] = {};
    QTimer m_clock;
    bool m_insertMode = true;
};
