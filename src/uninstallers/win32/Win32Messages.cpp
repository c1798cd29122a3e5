#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "Win32Messages.h"

#include "StreamMessages.h"

namespace uninstallers {

bool Win32Messages::show(MessageKind kind, const std::wstring &text, const std::wstring &caption)
{
    UINT style = MB_OK | MB_ICONINFORMATION;
    if (kind == MessageKind::Error)
        style = MB_OK | MB_ICONSTOP;
    else if (kind == MessageKind::Question)
        style = MB_YESNO | MB_ICONQUESTION;
    // The program has no window of its own: the box must not hide behind the installer that started it.
    const int answer = MessageBoxW(nullptr, text.c_str(), caption.c_str(), style | MB_SETFOREGROUND);
    if (answer == IDYES)
        return true;
    if (answer == IDNO || answer == IDOK)
        return false;
    StreamMessages fallback(stderr);
    return fallback.show(kind, text, caption);
}

} // namespace uninstallers
