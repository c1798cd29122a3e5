#pragma once

#include <QString>

#include <functional>
#include <optional>

struct ProgramValues;

// One showing of the password prompt: the text when the person pressed OK, nothing when the prompt was
// closed any other way.
using PasswordPrompt = std::function<std::optional<QString>()>;

// The start-up check: passes at once when no password is set (CurrentPassword empty); otherwise the prompt
// is shown up to twice and the answer must equal the password exactly, letter case included. A prompt closed
// without OK keeps the answer before it (nothing, the first time), so it counts as wrong. Says "Password
// incorrect. Try again." after the first wrong answer and "Password incorrect." after the second, then
// fails: the program must end.
// abandoned, when given, is asked after each prompt: true ends the check at once, without a message (the
// program is ending for another reason).
bool StartupPasswordCheck(const ProgramValues &program, const PasswordPrompt &prompt,
                          const std::function<bool()> &abandoned = {});
