/*
 * Encodes and decodes registry values into the byte layout the Win32 wide calls use, and picks the
 * directory of the file-backed store. Strings become UTF-16LE with NUL terminators, and DWORDs
 * become four little-endian bytes. Off Windows, the system registry is a FileRegistry given that
 * directory and the installer's seed file.
 */
#include "Registry.h"

#include "FileRegistry.h"

#include <QDir>
#include <QStringList>
#include <QtEndian>

namespace platform {

namespace {

// Low byte first for each UTF-16 unit: "A" (0x0041) becomes the bytes 41 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        bytes[2 * i] = char(unit & 0xff);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    return bytes;
}

bool isStringType(RegType type)
{
    return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz;
}

} // namespace

RegValue RegValue::fromString(const QString &text, RegType type)
{
    return {type, utf16le(text + QChar(0))};
}

RegValue RegValue::fromMultiString(const QStringList &items)
{
    QString joined;
    for (const QString &item : items)
        joined += item + QChar(0);
    // {"a","b"} becomes "a\0b\0\0", 10 bytes; an empty list becomes a single NUL, 2 bytes.
    return {RegType::MultiSz, utf16le(joined + QChar(0))};
}

RegValue RegValue::fromDword(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // For example, 1 becomes the bytes 01 00 00 00.
    qToLittleEndian(value, bytes.data());
    return {RegType::Dword, bytes};
}

RegValue RegValue::fromBinary(const QByteArray &bytes)
{
    return {RegType::Binary, bytes};
}

QString RegValue::text() const
{
    if (!isStringType(type))
        return QString();
    // An odd trailing byte is dropped, because size / 2 rounds down.
    QString decoded(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < decoded.size(); ++i)
        decoded[i] = QChar(char16_t(uchar(data.at(2 * i)) | (uchar(data.at(2 * i + 1)) << 8)));
    if (decoded.endsWith(QChar(0)))
        decoded.chop(1);
    return decoded;
}

quint32 RegValue::dword() const
{
    // Shorter data reads as if padded with zero bytes, as a little-endian number would be.
    uchar bytes[4] = {};
    // For example, the bytes {01, 02} read as 0x0201, which is 513.
    for (qsizetype i = 0; i < 4 && i < data.size(); ++i)
        bytes[i] = uchar(data.at(i));
    return qFromLittleEndian<quint32>(bytes);
}

QString registryDirectory()
{
    const QString own = qEnvironmentVariable("QUANDRIVOL_REGISTRY_DIR");
    if (!own.isEmpty())
        return own;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Orlenquist/registry");
}

#ifndef Q_OS_WIN
// The seed file is installer.reg in the program's directory.
std::unique_ptr<Registry> makeSystemRegistry(const QString &programDir)
{
    return std::make_unique<FileRegistry>(registryDirectory(), programDir + QStringLiteral("/installer.reg"));
}
#endif

} // namespace platform
