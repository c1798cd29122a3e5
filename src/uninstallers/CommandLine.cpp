/*
 * Reads the uninstallers' switches and checks and packs the creator ID. parse walks the items
 * once, matching each against a lowercase switch name with sameSwitch. Callers are expected to
 * test the ID with isValidCreatorId before packCreatorId.
 */
#include "CommandLine.h"

namespace uninstallers {

namespace {

// Only A to Z are lowered, so name must be lowercase. Both strings must end together: "/KeepDLL"
// matches "keepdll", while "-silently" fails on "silent".
bool sameSwitch(const std::wstring &item, const wchar_t *name)
{
    if (item.size() < 2 || (item[0] != L'-' && item[0] != L'/'))
        return false;
    std::size_t i = 1;
    for (; i < item.size() && name[i - 1] != L'\0'; ++i) {
        wchar_t c = item[i];
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
        if (c != name[i - 1])
            return false;
    }
    return i == item.size() && name[i - 1] == L'\0';
}

} // namespace

CommandLine CommandLine::parse(const std::vector<std::wstring> &args)
{
    CommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring &item = args[i];
        if (sameSwitch(item, L"silent")) {
            result.silent = true;
        } else if (sameSwitch(item, L"keepdll")) {
            result.keepDll = true;
        } else if (sameSwitch(item, L"creatorid")) {
            // Without a following item the ID stays empty, and so invalid.
            result.creatorIdGiven = true;
            // The ++i keeps the ID from being read as a switch. A later creatorid replaces an
            // earlier one.
            result.creatorId = i + 1 < args.size() ? args[++i] : std::wstring();
        }
    }
    return result;
}

bool isValidCreatorId(const std::wstring &id)
{
    if (id.size() != 4)
        return false;
    for (wchar_t c : id) {
        if (c < 0x20 || c > 0x7e || c == L'\\')
            return false;
    }
    return true;
}

std::wstring invalidCreatorIdMessage()
{
    return L"The creator ID must be exactly four printable ASCII characters, without a backslash. "
           L"Nothing was removed.";
}

std::uint32_t packCreatorId(const std::wstring &id)
{
    std::uint32_t code = 0;
    // For example, "ABCD" packs to 0x41424344. Each character is masked to its low byte.
    for (std::size_t i = 0; i < 4 && i < id.size(); ++i)
        code = (code << 8) | (std::uint32_t(id[i]) & 0xffu);
    return code;
}

} // namespace uninstallers
