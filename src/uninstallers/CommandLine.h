#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uninstallers {

// The switches of both uninstallers. A switch is an item introduced by - or /, its name compared without
// regard to case; "creatorid" takes the next item as the creator ID. Other items are ignored.
struct CommandLine
{
    bool silent = false;
    bool keepDll = false;
    bool creatorIdGiven = false;
    std::wstring creatorId; // as given: it may still be invalid, see isValidCreatorId

    // args: the items after the program name.
    static CommandLine parse(const std::vector<std::wstring> &args);
};

// Exactly four printable ASCII characters (space to tilde), none of them a backslash: the ID is packed
// into four bytes and becomes part of registry key names, where a backslash would name another key.
bool isValidCreatorId(const std::wstring &id);

// The message that refuses an invalid creator ID.
std::wstring invalidCreatorIdMessage();

// The four characters packed into a number, the first one in the most significant byte.
// Precondition: isValidCreatorId(id).
std::uint32_t packCreatorId(const std::wstring &id);

} // namespace uninstallers
