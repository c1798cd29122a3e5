#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// Looks for a top-level window of any program by its exact title.
class WindowFinder
{
public:
    virtual ~WindowFinder() = default;
    virtual bool exists(const QString &title) = 0;
};

// FindWindow on Windows; on X11 a query of the top-level windows' titles on $DISPLAY (false without one).
std::unique_ptr<WindowFinder> makeSystemWindowFinder();

// For tests: answers from a list of titles that the test sets.
class FakeWindowFinder : public WindowFinder
{
public:
    QStringList titles;
    int calls = 0;
    bool exists(const QString &title) override
    {
        ++calls;
        return titles.contains(title);
    }
};

#ifndef Q_OS_WIN
// The titles of the top-level windows on the X display named (empty = $DISPLAY); ok false when no
// display can be reached.
QStringList x11TopLevelTitles(const QString &display = QString(), bool *ok = nullptr);
#endif

} // namespace platform
