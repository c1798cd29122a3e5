#pragma once

#include <QString>

namespace platform {

// Private-profile (INI) files as the Win32 calls treat them: sections and keys matched without regard to
// case, blanks around keys and values ignored, every other line (comments, other keys, order) kept on write.
// Text is in the ANSI code page.

// Copies the value of key (or defaultValue when the file, section or key is missing) into result, cut to
// size - 1 characters, and returns the number of characters copied.
int readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                      QString *result, int size, const QString &path);

// Sets key = value in section, adding the section and key when missing and creating the file; the file is
// rewritten atomically. Returns 1 when written, 0 on failure (folder missing, no permission, text the code
// page cannot hold), with the reason in reason when given.
int writeProfileString(const QString &section, const QString &key, const QString &value, const QString &path,
                       QString *reason = nullptr);

} // namespace platform
