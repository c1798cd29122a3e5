#include "AnsiCodec.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

#ifdef Q_OS_WIN
QStringConverter::Encoding ansiEncoding()
{
    return QStringConverter::System;
}
#endif

// Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unassigned; Windows itself maps them to the C1
// controls of the same number, and so do we, so that every byte of a shared file survives a round trip.
bool isUnassigned1252(uchar b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

QString decode1252(const QByteArray &bytes)
{
    static const QString table = [] {
        QString t(256, QChar());
        QStringDecoder dec("windows-1252", QStringDecoder::Flag::Stateless);
        for (int i = 0; i < 256; ++i) {
            const uchar b = uchar(i);
            if (isUnassigned1252(b)) {
                t[i] = QChar(ushort(b));
                continue;
            }
            const QString s = dec.decode(QByteArray(1, char(b)));
            t[i] = s.size() == 1 ? s.at(0) : QChar(ushort(b));
        }
        return t;
    }();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char c : bytes)
        *o++ = table.at(uchar(c));
    return out;
}

// Reverse of the table above: characters below 0x80 and 0xA0-0xFF are themselves; the 0x80-0x9F row holds
// the typographic characters.
QByteArray encode1252(const QString &text, bool *ok, QChar *badChar)
{
    static const QHash<ushort, uchar> high = [] {
        QHash<ushort, uchar> h;
        QStringDecoder dec("windows-1252", QStringDecoder::Flag::Stateless);
        for (int i = 0x80; i < 0xA0; ++i) {
            const uchar b = uchar(i);
            const QString s = isUnassigned1252(b) ? QString() : dec.decode(QByteArray(1, char(b)));
            h.insert(s.size() == 1 ? s.at(0).unicode() : ushort(b), b);
        }
        return h;
    }();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *o++ = char(u);
            continue;
        }
        const auto it = high.constFind(u);
        if (it == high.constEnd()) {
            if (ok)
                *ok = false;
            if (badChar)
                *badChar = ch;
            return QByteArray();
        }
        *o++ = char(it.value());
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace

QString AnsiCodec::decode(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    QStringDecoder dec(ansiEncoding());
    return dec.decode(bytes);
#else
    return decode1252(bytes);
#endif
}

QByteArray AnsiCodec::encode(const QString &text, bool *ok, QChar *badChar)
{
#ifdef Q_OS_WIN
    QStringEncoder enc(ansiEncoding(), QStringEncoder::Flag::Stateless);
    QByteArray out = enc.encode(text);
    const bool good = !enc.hasError() && decode(out) == text;
    if (!good && badChar) {
        for (const QChar ch : text) {
            if (!canEncode(QString(ch))) {
                *badChar = ch;
                break;
            }
        }
    }
    if (ok)
        *ok = good;
    return good ? out : QByteArray();
#else
    return encode1252(text, ok, badChar);
#endif
}

bool AnsiCodec::canEncode(const QString &text, QChar *badChar)
{
    bool ok = false;
    encode(text, &ok, badChar);
    return ok;
}

QString AnsiCodec::unencodableMessage(QChar badChar)
{
    const QString code = QString::number(badChar.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the program's files.")
        .arg(QString(badChar), code);
}

} // namespace platform
