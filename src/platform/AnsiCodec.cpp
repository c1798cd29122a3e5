/*
 * Converts between bytes in the single-byte ANSI file encoding and QString. On Windows, Qt's
 * converters use the system code page, and encode fails unless the bytes decode back to the same
 * text. Elsewhere, Windows-1252 is done by hand: a 256-entry table decodes, a reverse hash covers
 * the 0x80-0x9F row when encoding, and SSE2 paths handle runs of plain ASCII. A failed encode
 * returns an empty array, sets ok to false and puts the first character that cannot be stored in
 * badChar.
 */
#include "AnsiCodec.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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
            // A byte the decoder cannot turn into exactly one character also maps to itself.
            t[i] = s.size() == 1 ? s.at(0) : QChar(ushort(b));
        }
        return t;
    }();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const char *in = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
#if defined(__SSE2__) || defined(_M_X64)
        // Mostly ASCII, which is itself: sixteen bytes a step are widened as they are.
        if (i + 16 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            // movemask gathers each byte's top bit, so zero means all sixteen bytes are below
            // 0x80. Unpacking against zero widens them to UTF-16, eight per store. Example: 20
            // ASCII bytes take one vector step and then four table look-ups.
            if (_mm_movemask_epi8(v) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i + 8), _mm_unpackhi_epi8(v, zero));
                i += 16;
                continue;
            }
        }
#endif
        o[i] = table.at(uchar(in[i])).unicode();
        ++i;
    }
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
            // Each unassigned byte is keyed by its own value, so the five C1 controls that
            // decoding produced encode back to the same bytes.
            h.insert(s.size() == 1 ? s.at(0).unicode() : ushort(b), b);
        }
        return h;
    }();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
#if defined(__SSE2__) || defined(_M_X64)
        // Mostly ASCII, which is itself: eight characters a step are narrowed as they are.
        if (i + 8 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            const __m128i upper = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
            // Masking with 0xFF80 leaves zero only for characters below 0x80. When all eight are
            // zero, the saturating pack narrows them unchanged, and only its low eight bytes are
            // stored.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(upper, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(o + i), _mm_packus_epi16(v, v));
                i += 8;
                continue;
            }
        }
#endif
        const char16_t u = in[i];
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            o[i++] = char(u);
            continue;
        }
        // Any other character has no byte, including each half of a surrogate pair, so the whole
        // call fails at the first such character.
        const auto it = high.constFind(u);
        if (it == high.constEnd()) {
            if (ok)
                *ok = false;
            if (badChar)
                *badChar = QChar(u);
            return QByteArray();
        }
        o[i++] = char(it.value());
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
    // A character that the code page replaced with a substitute decodes to something else, so the
    // comparison fails for it as well.
    const bool good = !enc.hasError() && decode(out) == text;
    if (!good && badChar) {
        for (const QChar ch : text) {
            // Each character is tried on its own to find the first one that fails. badChar is not
            // passed to these calls, so they do not search again.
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
    // Example: 0x3a9 becomes "3a9", then "3A9", then "03A9".
    const QString code = QString::number(badChar.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the program's files.")
        .arg(QString(badChar), code);
}

} // namespace platform
