/*
 * Builds the program and argument list of a desktop entry's Exec line for one address. The raw
 * value first loses its key-file escapes, then is split into words with shell-like double quoting,
 * and each word's % field codes are then replaced. The first word must name the program literally.
 * The result is meant for starting without a shell, so nothing is split or quoted again after
 * expansion.
 */
#include "WebBrowser.h"

namespace platform {

namespace {

// The escapes of a desktop entry's string values.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        // Unknown escapes pass through whole, e.g. "\;" stays "\;", so the quoting rules applied
        // later still see the backslash.
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

// quoted is set when any part of the word came from double quotes; such a word is never taken as a
// bare field code and is kept even when empty.
struct Token
{
    QString text;
    bool quoted = false;
};

// Splits on unquoted space, tab and newline; quotes may join quoted and unquoted text, e.g. a"b
// c"d gives the single word "ab cd". Inside quotes a backslash escapes only " ` $ and \, and any
// other backslash stays literal. False on an unclosed quote; tokens may then hold earlier words,
// which the caller discards.
bool tokenize(const QString &line, QList<Token> *tokens)
{
    Token current;
    bool inToken = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < line.size() && QStringView(u"\"`$\\").contains(line.at(i + 1))) {
                current.text += line.at(++i);
            } else {
                current.text += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inToken)
                tokens->append(current);
            current = Token();
            inToken = false;
        } else if (c == u'"') {
            inQuotes = true;
            // Marking the word started here makes "" produce an empty word once the quote closes.
            inToken = true;
            current.quoted = true;
        } else {
            current.text += c;
            inToken = true;
        }
    }
    if (inQuotes)
        return false;
    if (inToken)
        tokens->append(current);
    return true;
}

} // namespace

QStringList desktopExecCommand(const QString &exec, const QString &address, const QString &name,
                               const QString &icon, const QString &entryFile)
{
    QList<Token> tokens;
    // Unescaping comes first, so a value written as four backslashes becomes two, which the quote
    // rules then make one.
    if (!tokenize(unescapeValue(exec), &tokens) || tokens.isEmpty())
        return {};
    // The program is named as it is, never by a field code.
    if (!tokens.first().quoted && tokens.first().text.contains(u'%'))
        return {};
    QStringList command;
    bool addressGiven = false;
    for (const Token &token : tokens) {
        // %i counts only as a whole unquoted word; it becomes the two arguments --icon and the
        // icon, or nothing without an icon.
        if (!token.quoted && token.text == QLatin1String("%i")) {
            if (!icon.isEmpty())
                command << QStringLiteral("--icon") << icon;
            continue;
        }
        QString out;
        // codeOnly turns false once a literal character or the address is added; %c and %k leave
        // it true, so a word of only %c with an empty name is dropped.
        bool codeOnly = !token.text.isEmpty();
        for (qsizetype i = 0; i < token.text.size(); ++i) {
            const QChar c = token.text.at(i);
            // A % at the end of a word is kept literally.
            if (c != u'%' || i + 1 == token.text.size()) {
                out += c;
                codeOnly = false;
                continue;
            }
            const QChar code = token.text.at(++i);
            switch (code.unicode()) {
            case '%':
                out += u'%';
                codeOnly = false;
                break;
            case 'u':
            case 'U':
            case 'f':
            case 'F':
                // One address: once, even where the line asks for a list.
                if (!addressGiven) {
                    out += address;
                    codeOnly = false;
                }
                // Set even when this code added nothing, so with "%u %U" the second word expands
                // to nothing and, being only a code, is dropped.
                addressGiven = true;
                break;
            case 'c':
                out += name;
                break;
            case 'k':
                out += entryFile;
                break;
            default:
                break; // %i inside a word, deprecated and unknown codes expand to nothing
            }
        }
        // A word that was only dropped codes is no argument; an empty quoted one is.
        if (!(codeOnly && out.isEmpty()) || token.quoted)
            command << out;
    }
    // An empty first word, such as a quoted "" program, leaves no program to start.
    if (command.isEmpty() || command.first().isEmpty())
        return {};
    // No code asked for the address, so it is appended: Exec=firefox gives firefox followed by the
    // address.
    if (!addressGiven)
        command << address;
    return command;
}

} // namespace platform
