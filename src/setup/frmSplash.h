#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

struct ProgramValues;

namespace Ui {
class frmSplash;
}

// The window shown while the program starts: the product, its version, the maker's notice and support
// address. It stays up for at least its display time; the start-up asks expired() before closing it.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // displayMs: how long it stays at least (1.5 s in the program).
    explicit frmSplash(ProgramValues &program, int displayMs = 1500, QWidget *parent = nullptr);
    ~frmSplash() override;

    // The display time, counted from the window's first paint, is over.
    bool expired() const;
    // Shows the window and lets it paint (waiting a moment for the first paint, which a busy machine may
    // make late), then returns: the start-up goes on while it is visible.
    void showWhileLoading();
    // Handles window events until the display time is over, then closes the window. A window never drawn
    // counts its time from now.
    void waitAndClose();

signals:
    void firstPainted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Timer1_Timer();

    bool m_painted = false;

    std::unique_ptr<Ui::frmSplash> ui;
    QTimer Timer1;
};
