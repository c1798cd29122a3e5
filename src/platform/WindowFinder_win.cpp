/*
 * Supplies the Windows window finder, where exists asks FindWindowW for a top-level window of any
 * class whose title is the given text.
 */
#include "WindowFinder.h"

#include <windows.h>

namespace platform {

namespace {

class Win32WindowFinder : public WindowFinder
{
public:
    bool exists(const QString &title) override
    {
        return FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.utf16())) != nullptr;
    }
};

} // namespace

std::unique_ptr<WindowFinder> makeSystemWindowFinder()
{
    return std::make_unique<Win32WindowFinder>();
}

} // namespace platform
