/*
 * Turns each message into a single UTF-8 text line on the output stream. toUtf8 encodes the wide
 * text, and show joins the caption and the text. Errors and information end the line at once,
 * while a question becomes a prompt followed by one answer line read from the input.
 */
#include "StreamMessages.h"

#include <string>

namespace uninstallers {

std::string toUtf8(const std::wstring &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = std::uint32_t(text[i]);
        // With a two-byte wchar_t, a high surrogate followed by a low one forms one code point:
        // 0xd83d then 0xde00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, and the low half is
        // skipped.
        if (sizeof(wchar_t) == 2 && c >= 0xd800 && c < 0xdc00 && i + 1 < text.size()) {
            const std::uint32_t low = std::uint32_t(text[i + 1]);
            if (low >= 0xdc00 && low < 0xe000) {
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                ++i;
            }
        }
        if ((c >= 0xd800 && c < 0xe000) || c > 0x10ffff)
            c = 0xfffd; // a lone surrogate or no character at all
        // Each code point takes 1 to 4 bytes by its range; for example 0xe9 (below 0x800) becomes
        // 0xc3 0xa9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

bool StreamMessages::show(MessageKind kind, const std::wstring &text, const std::wstring &caption)
{
    // CR LF, and the CR LF LF of some messages, become plain line ends.
    std::wstring lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone CR also becomes a line end. In "a\r\n\nb" the CR LF gives one LF and the extra LF
        // a second, so a blank line stays between the two lines.
        if (text[i] == L'\r') {
            lines += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    std::string line = toUtf8(caption) + ": " + toUtf8(lines);
    if (kind != MessageKind::Question) {
        line += '\n';
        std::fputs(line.c_str(), m_out);
        std::fflush(m_out);
        return false;
    }
    line += " (Yes/No) ";
    std::fputs(line.c_str(), m_out);
    char answer[16] = {};
    // With no input stream, the prompt is finished with "No" so the output records the answer that
    // was taken.
    if (!m_in) {
        std::fputs("No\n", m_out);
        std::fflush(m_out);
        return false;
    }
    std::fflush(m_out);
    // End of input or a read error counts as No. At most 15 characters of the answer are read, and
    // the rest stays in the stream.
    if (!std::fgets(answer, sizeof answer, m_in))
        return false;
    std::string word(answer);
    // Trailing line ends and blanks are dropped and ASCII capitals are lowered, so "YES\r\n"
    // counts as yes but "y es" does not.
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' '))
        word.pop_back();
    for (char &c : word)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return word == "y" || word == "yes";
}

} // namespace uninstallers
