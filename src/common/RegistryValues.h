#pragma once

#include "ProgramValues.h"
#include "Registry.h"

#include <QVariant>

// The registry helpers. A registry store that cannot be read raises AppError 1009 with the store's own
// description, for the caller's ShowError.

// The value under root\keyPath: a QString for the string types (multi-strings keep their inner NULs), an
// int for REG_DWORD, a QByteArray for REG_BINARY. A key that cannot be opened gives defaultValue (an
// empty text when not given); a missing value or one of another type gives an empty text; an empty
// stored string gives defaultValue.
QVariant ReadRegistryValue(ProgramValues &program, platform::RegRoot root, const QString &keyPath,
                           const QString &valueName, const QVariant &defaultValue = QVariant());

// Writes a text (REG_SZ with its terminating NUL), a 16- or 32-bit whole number (REG_DWORD) or a single
// byte (REG_BINARY) into an existing key. False when the key cannot be opened for writing or the write
// fails; any other kind of value raises AppError 1001 "Unsupported value type".
bool WriteRegistryValue(ProgramValues &program, platform::RegRoot root, const QString &keyPath,
                        const QString &valueName, const QVariant &value);

// Creates the key (with its parents) unless opening it is refused with access denied. True when the key
// exists afterwards; when it could not be created, the registry's lastErrorText() says why.
bool CreateRegistryKey(ProgramValues &program, platform::RegRoot root, const QString &keyPath);
