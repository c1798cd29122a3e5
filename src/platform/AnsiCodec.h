#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The single-byte ANSI code page every text file of the program is written in: the system code page on
// Windows, Windows-1252 elsewhere.
class AnsiCodec
{
public:
    // Decodes bytes; every byte value yields a character, so decode(encode(s)) == s for encodable text.
    static QString decode(const QByteArray &bytes);
    // Encodes text. A character the code page cannot hold is never replaced: ok becomes false and
    // badChar (when given) receives the first such character.
    static QByteArray encode(const QString &text, bool *ok, QChar *badChar = nullptr);
    // True when every character of text can be stored; otherwise badChar receives the first one that cannot.
    static bool canEncode(const QString &text, QChar *badChar = nullptr);
    // The message shown when text cannot be stored: names the character and its code.
    static QString unencodableMessage(QChar badChar);
};

} // namespace platform
