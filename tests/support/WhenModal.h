#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs act on the modal window of type T once it is open (after delay ms). When another window is the modal
// one, the test fails and that window is closed, so that the test ends instead of waiting.
template<typename T> void whenModal(const std::function<void(T *)> &act, int delay = 0)
{
    QTimer::singleShot(delay, [act] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window) {
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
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
