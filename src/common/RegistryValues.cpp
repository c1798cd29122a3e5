/*
 * Reads, writes and creates registry keys through the platform registry held in ProgramValues, and
 * turns each call's result code into a plain outcome. Every helper first takes the registry with
 * registryOf, which throws when none was set. Each result then passes through checked: a corrupt
 * store raises AppError with the store's own text, and other codes reach the caller to compare
 * with Success. Each read or write opens the key first, and a failed open ends the call before any
 * value is touched.
 */
#include "RegistryValues.h"

#include "AppError.h"

using platform::RegResult::AccessDenied;
using platform::RegResult::BadDb;
using platform::RegResult::Success;

namespace {

// Throws InternalError when no registry was given to ProgramValues, instead of returning a
// reference to nothing.
platform::Registry &registryOf(ProgramValues &program)
{
    if (!program.registry)
        throw AppError(ErrorNumber::InternalError, QStringLiteral("No registry is available"));
    return *program.registry;
}

// Only BadDb becomes an exception; every other code, AccessDenied included, comes back unchanged
// for the caller to compare.
long checked(platform::Registry &registry, long result)
{
    if (result == BadDb)
        throw AppError(ErrorNumber::RegistryStoreCorrupt, registry.lastErrorText());
    return result;
}

} // namespace

QVariant ReadRegistryValue(ProgramValues &program, platform::RegRoot root, const QString &keyPath,
                           const QString &valueName, const QVariant &defaultValue)
{
    platform::Registry &registry = registryOf(program);
    // An invalid defaultValue becomes an empty text, so callers that pass none still get a QString
    // back.
    const QVariant fallback = defaultValue.isValid() ? defaultValue : QVariant(QString());
    if (checked(registry, registry.openKey(root, keyPath, platform::RegAccess::Read)) != Success)
        return fallback;
    platform::RegValue value;
    // A missing value gives an empty text, not fallback; only a key that cannot be opened or an
    // empty stored string gives fallback.
    if (checked(registry, registry.queryValue(root, keyPath, valueName, &value)) != Success)
        return QString();
    switch (value.type) {
    case platform::RegType::Sz:
    case platform::RegType::ExpandSz:
        if (value.data.isEmpty())
            return fallback;
        return value.text();
    case platform::RegType::MultiSz: {
        if (value.data.isEmpty())
            return fallback;
        // The raw list with its final terminator dropped: the items stay separated by NULs.
        QString raw = QString::fromUtf16(reinterpret_cast<const char16_t *>(value.data.constData()),
                                         value.data.size() / 2);
        raw.chop(qMin<qsizetype>(2, raw.size()));
        return raw;
    }
    case platform::RegType::Dword:
        return int(value.dword());
    case platform::RegType::Binary:
        return value.data;
    default:
        return QString();
    }
}

bool WriteRegistryValue(ProgramValues &program, platform::RegRoot root, const QString &keyPath,
                        const QString &valueName, const QVariant &value)
{
    platform::Registry &registry = registryOf(program);
    if (checked(registry, registry.openKey(root, keyPath, platform::RegAccess::Full)) != Success)
        return false;
    platform::RegValue stored;
    switch (value.typeId()) {
    case QMetaType::QString:
        stored = platform::RegValue::fromString(value.toString());
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        stored = platform::RegValue::fromDword(value.toUInt());
        break;
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
        // A character-type value is stored as one raw byte, the low eight bits of its number.
        stored = platform::RegValue::fromBinary(QByteArray(1, char(value.toUInt())));
        break;
    default:
        throw AppError(ErrorNumber::UnsupportedValueType, QStringLiteral("Unsupported value type"));
    }
    return checked(registry, registry.setValue(root, keyPath, valueName, stored)) == Success;
}

bool CreateRegistryKey(ProgramValues &program, platform::RegRoot root, const QString &keyPath)
{
    platform::Registry &registry = registryOf(program);
    // Refused only for a key that exists: it stays as it is.
    if (checked(registry, registry.openKey(root, keyPath, platform::RegAccess::Full)) == AccessDenied)
        return true;
    // Any other open result, success included, goes on to createKey, whose own result decides the
    // answer.
    return checked(registry, registry.createKey(root, keyPath)) == Success;
}
