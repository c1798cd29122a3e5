#pragma once

#include "SystemAccess.h"

#include <cstdio>

namespace uninstallers {

// Messages as text lines, for when no message box can be shown: "caption: text", lines of the text on
// lines of their own, in UTF-8. A question reads its answer from in ("y" or "yes" is Yes); without in
// nobody can answer, and the question is answered No, the answer that changes nothing.
class StreamMessages : public Messages
{
public:
    explicit StreamMessages(std::FILE *out, std::FILE *in = nullptr)
        : m_out(out)
        , m_in(in)
    {
    }

    bool show(MessageKind kind, const std::wstring &text, const std::wstring &caption) override;

private:
    std::FILE *m_out;
    std::FILE *m_in;
};

// text in UTF-8 (wchar_t holds UTF-16 on Windows, UTF-32 elsewhere).
std::string toUtf8(const std::wstring &text);

} // namespace uninstallers
