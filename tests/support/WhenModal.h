#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs act on the modal window of type T once it is open (looking after delay ms, then again every 10 ms
// while no modal window is open, for up to 5 s, since the code under test may run the event loop before it
// opens the window). When another window is the modal one, or none opens, the test fails and whatever is
// open is closed, so that the test ends instead of waiting.
template<typename T> void whenModal(const std::function<void(T *)> &act, int delay = 0, int triesLeft = 500)
{
    QTimer::singleShot(delay, [act, triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && triesLeft > 0) {
            whenModal<T>(act, 10, triesLeft - 1);
            return;
        }
        auto *window = qobject_cast<T *>(modal);
        if (!window) {
            if (auto *open = qobject_cast<QDialog *>(modal))
                open->reject();
            QFAIL("the expected window is not the active modal window");
        }
        act(window);
    });
}

// As whenModal, then closes the window if act left it open.
template<typename T> void whenModalThenClose(const std::function<void(T *)> &act)
{
    whenModal<T>([act](T *window) {
        act(window);
        if (window->isVisible())
            window->reject();
    });
}
