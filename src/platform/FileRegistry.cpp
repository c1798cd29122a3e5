/*
 * Keeps the two registry roots, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, as .reg text files in
 * one folder, each mirrored by an in-memory tree of Key nodes. Each key or value call first splits
 * its path, then has Impl::load read the root's file again and parse it only when its bytes
 * changed, then walks the tree with findKey. Changing calls hold a ChangeLock from before the load
 * until after the save, check the file's write bits, edit the tree, and save rewrites the whole
 * root through serialize and writeFileAtomically. Failures return a RegResult code and leave their
 * text in lastError; HKEY_LOCAL_MACHINE may start as a copy of a seed file.
 */
#include "FileRegistry.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The first non-blank file line must equal this once trimmed, and serialize writes it first.
const QString headerLine = QStringLiteral("Windows Registry Editor Version 5.00");

// As in the Windows registry, a key lies at most this many levels below its root. The tree code (the
// destructor, the writer) recurses once per level, so the bound also keeps a crafted file from crashing it.
constexpr qsizetype kMaxDepth = 512;

// Used for the root name at the head of a [key] line, so "[hkey_current_user\X]" is accepted.
bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A value with an empty name is the key's default value, written and read as @.
struct Value
{
    QString name;
    RegValue value;
};

// Names compare without regard to case; the folded name is the same for every spelling.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

// One node of a root's tree; children are owned by value, so erasing a subkey drops its whole
// subtree. Invariant: each index maps a folded name to that entry's current position in its
// vector.
struct Key
{
    explicit Key(const QString &keyName = QString())
        : name(keyName)
    {
    }

    QString name;
    std::vector<Value> values; // in the order they were first set
    std::vector<Key> subkeys; // in creation order, which is also the enumeration order
    // Folded name -> position in values and subkeys: a key among thousands of siblings is found at once,
    // while the vectors keep the order the file was written in.
    QHash<QString, std::size_t> valueIndex;
    QHash<QString, std::size_t> subkeyIndex;

    // The returned pointer points into subkeys, so any later ensureSubkey (which may reallocate)
    // or removeSubkey makes it dangle.
    Key *subkey(const QString &wanted)
    {
        const auto found = subkeyIndex.constFind(folded(wanted));
        return found == subkeyIndex.cend() ? nullptr : &subkeys[*found];
    }

    // The first spelling wins: after ensureSubkey("Foo"), ensureSubkey("FOO") returns the same
    // key, still named "Foo". The index entry takes size() before the push, which is the new key's
    // position.
    Key &ensureSubkey(const QString &wanted)
    {
        if (Key *existing = subkey(wanted))
            return *existing;
        subkeyIndex.insert(folded(wanted), subkeys.size());
        subkeys.emplace_back(wanted);
        return subkeys.back();
    }

    // key must point into this node's subkeys. Erasing shifts every later key down one place, so
    // the whole index is rebuilt: removing B from [A, B, C] puts C at position 1.
    void removeSubkey(const Key *key)
    {
        subkeys.erase(subkeys.begin() + (key - subkeys.data()));
        subkeyIndex.clear();
        for (std::size_t i = 0; i < subkeys.size(); ++i)
            subkeyIndex.insert(folded(subkeys[i].name), i);
    }

    // Same lookup and same pointer lifetime as subkey().
    Value *value(const QString &wanted)
    {
        const auto found = valueIndex.constFind(folded(wanted));
        return found == valueIndex.cend() ? nullptr : &values[*found];
    }

    // Overwriting keeps the value's place in the order and its first spelling of the name.
    void setValue(const QString &valueName, const RegValue &data)
    {
        if (Value *existing = value(valueName)) {
            existing->value = data;
            return;
        }
        valueIndex.insert(folded(valueName), values.size());
        values.push_back(Value {valueName, data});
    }

    // entry must point into values; the index is rebuilt for the same reason as in removeSubkey.
    void removeValue(const Value *entry)
    {
        values.erase(values.begin() + (entry - values.data()));
        valueIndex.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            valueIndex.insert(folded(values[i].name), i);
    }
};

// An empty list yields the root itself; the first missing part ends the walk with nullptr.
Key *findKey(Key &root, const QStringList &parts)
{
    Key *key = &root;
    for (const QString &part : parts) {
        key = key->subkey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

// Characters a .reg line cannot carry in a name.
bool isWritableName(const QString &name)
{
    // A CR or LF would split the written .reg line, so such names are kept out of the tree.
    return !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n')) && !name.contains(QChar(0));
}

// "A\B\C" -> {A, B, C}; "" is the root itself. Empty parts ("A\\B", "\A", "A\") and paths deeper than
// kMaxDepth are refused.
std::optional<QStringList> splitPath(const QString &path)
{
    // An empty path names the root; a non-empty path with no backslash is a single part.
    if (path.isEmpty())
        return QStringList();
    QStringList parts = path.split(QLatin1Char('\\'));
    // Exactly kMaxDepth parts is still accepted; one more is refused.
    if (parts.size() > kMaxDepth)
        return std::nullopt;
    for (const QString &part : parts) {
        // An empty part comes from a doubled, leading or trailing backslash.
        if (part.isEmpty() || !isWritableName(part))
            return std::nullopt;
    }
    return parts;
}

// Any root other than CurrentUser maps to the LocalMachine name; the name also heads every [key]
// line and names the tree's top Key.
QString rootName(RegRoot root)
{
    return root == RegRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                        : QStringLiteral("HKEY_LOCAL_MACHINE");
}

// ---- Reading -------------------------------------------------------------------------------------------

struct ParseError
{
    // One-based number of the offending line.
    int line = 0;
    QString what;
};

// Splits the file into lines, accepting UTF-16LE (with or without its BOM) and UTF-8 (with or without).
std::optional<ParseError> decodeLines(const QByteArray &bytes, QStringList *lines)
{
    // The UTF-16LE byte order mark, FF FE.
    const bool utf16Bom = bytes.startsWith("\xff\xfe");
    // A file without BOM whose first character has a zero high byte is UTF-16LE text too.
    const bool utf16 = utf16Bom || (bytes.size() >= 2 && bytes.at(0) != 0 && bytes.at(1) == 0);
    if (utf16) {
        const QByteArray body = bytes.mid(utf16Bom ? 2 : 0);
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder(body);
        *lines = text.split(QLatin1Char('\n'));
        // An odd byte count leaves half a character; the reported line is then the last one.
        if (body.size() % 2 != 0 || decoder.hasError())
            return ParseError {int(lines->size()),
                               QStringLiteral("the file ends in the middle of a UTF-16 character")};
    } else {
        // Only one leading UTF-8 BOM is dropped.
        const QByteArray body = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
        const QList<QByteArray> rawLines = body.split('\n');
        lines->clear();
        for (const QByteArray &raw : rawLines) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            lines->append(decoder(raw));
            if (decoder.hasError())
                return ParseError {int(lines->size()), QStringLiteral("the text is not valid UTF-8")};
        }
    }
    // Lines were split on LF alone, so CRLF files leave a CR to drop here.
    for (QString &line : *lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return std::nullopt;
}

// Reads a "quoted" name or string starting at *pos; \\ and \" are escapes, any other backslash is kept.
bool readQuoted(const QString &line, qsizetype *pos, QString *out)
{
    // *pos must sit on the opening quote; on success it moves just past the closing one. For
    // "a\"b"=x from 0, out becomes a"b and *pos becomes 6, the '='.
    out->clear();
    qsizetype i = *pos + 1;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            *pos = i + 1;
            return true;
        }
        // A backslash before any other character is kept as is, so "C:\dir" reads as C:\dir.
        if (c == QLatin1Char('\\') && i + 1 < line.size()
            && (line.at(i + 1) == QLatin1Char('\\') || line.at(i + 1) == QLatin1Char('"'))) {
            out->append(line.at(i + 1));
            i += 2;
            continue;
        }
        out->append(c);
        ++i;
    }
    // No closing quote on this line: quoted text never spans lines.
    return false;
}

// Empty text is refused, so "dword:" with no digits fails here.
bool isHexText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    return !text.isEmpty();
}

// Messages quote at most 60 characters: 57 of the text and "...".
QString shown(const QString &text)
{
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// m_index is shared between parse() and hexData(): a continued hex value advances it, so the main
// loop resumes after the continuation lines and errors name the right line.
class Parser
{
public:
    Parser(const QStringList &lines, const QString &root)
        : m_lines(lines)
        , m_root(root)
    {
    }

    // tree should be a fresh root; a file of only blank lines leaves it empty and is not an error.
    std::optional<ParseError> parse(Key *tree)
    {
        bool blank = true;
        for (const QString &line : m_lines)
            blank = blank && line.trimmed().isEmpty();
        if (blank)
            return std::nullopt; // an empty file holds an empty root
        if (m_lines.at(0).trimmed() != headerLine)
            return error(QStringLiteral("the first line is not \"%1\"").arg(headerLine));

        // The key that following value lines go into; set by each [key] line.
        Key *current = nullptr;
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            const QString line = m_lines.at(m_index).trimmed();
            // Lines starting with ';' are comments.
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                current = section(line, tree);
                if (!current)
                    return m_error;
            } else if (line.startsWith(QLatin1Char('"')) || line.startsWith(QLatin1Char('@'))) {
                if (!current)
                    return error(QStringLiteral("a value comes before any [key] line"));
                if (!value(line, current))
                    return m_error;
            } else {
                return error(QStringLiteral("expected a [key] line or a \"name\"=value line, found: %1")
                                 .arg(shown(line)));
            }
        }
        return std::nullopt;
    }

private:
    // Converts the zero-based m_index to a one-based line number and keeps the error, so helpers
    // that return nullptr or false leave it for parse() to hand back.
    std::optional<ParseError> error(const QString &what)
    {
        m_error = ParseError {int(m_index) + 1, what};
        return m_error;
    }

    // Creates each missing key along the path, so a section repeated later reopens the same key
    // and its values merge with the earlier ones.
    Key *section(const QString &line, Key *tree)
    {
        if (!line.endsWith(QLatin1Char(']'))) {
            error(QStringLiteral("the key line has no closing ]"));
            return nullptr;
        }
        // Strips the brackets; "[HKEY_CURRENT_USER]" leaves just the root name, so after
        // removeFirst the values go to the root itself.
        QStringList parts = line.mid(1, line.size() - 2).split(QLatin1Char('\\'));
        if (!sameName(parts.first(), m_root)) {
            error(QStringLiteral("the key %1 is not under %2").arg(shown(line), m_root));
            return nullptr;
        }
        parts.removeFirst();
        // Checked before any key is created, so a refused line adds nothing to the tree.
        if (parts.size() > kMaxDepth) {
            error(QStringLiteral(
                      "the key %1 lies %2 levels deep; a key may lie at most %3 levels below its root")
                      .arg(shown(line))
                      .arg(parts.size())
                      .arg(kMaxDepth));
            return nullptr;
        }
        Key *key = tree;
        for (const QString &part : parts) {
            if (part.isEmpty()) {
                error(QStringLiteral("the key %1 has an empty name in its path").arg(shown(line)));
                return nullptr;
            }
            key = &key->ensureSubkey(part);
        }
        return key;
    }

    // name stays empty for an @ line, and pos starts at 1 to step over the '@'.
    bool value(const QString &line, Key *key)
    {
        QString name;
        qsizetype pos = 1;
        if (line.startsWith(QLatin1Char('"'))) {
            pos = 0;
            if (!readQuoted(line, &pos, &name)) {
                error(QStringLiteral("the value name has no closing quote"));
                return false;
            }
        }
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
            error(QStringLiteral("expected = after the value name"));
            return false;
        }
        const QString data = line.mid(pos + 1).trimmed();
        std::optional<RegValue> parsed;
        if (data.startsWith(QLatin1Char('"')))
            parsed = stringData(data);
        else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive))
            parsed = dwordData(data.mid(6).trimmed());
        else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive))
            parsed = hexData(data);
        else
            error(QStringLiteral("the value of \"%1\" is not a \"string\", dword: or hex: value")
                      .arg(shown(name)));
        // parsed is empty both when a helper failed, having set m_error itself, and when the data
        // matched no form.
        if (!parsed)
            return false;
        // A later line with the same name in any case overwrites the earlier value.
        key->setValue(name, *parsed);
        return true;
    }

    // Anything after the closing quote, even a comment, is refused.
    std::optional<RegValue> stringData(const QString &data)
    {
        qsizetype pos = 0;
        QString text;
        if (!readQuoted(data, &pos, &text)) {
            error(QStringLiteral("the string has no closing quote"));
            return std::nullopt;
        }
        if (pos != data.size()) {
            error(QStringLiteral("unexpected text after the closing quote: %1").arg(shown(data.mid(pos))));
            return std::nullopt;
        }
        return RegValue::fromString(text);
    }

    // At most 8 digits, so the number fits 32 bits: "dword:0000002a" gives 42.
    std::optional<RegValue> dwordData(const QString &digits)
    {
        if (digits.size() > 8 || !isHexText(digits)) {
            error(QStringLiteral("dword: needs 1 to 8 hexadecimal digits, found: %1").arg(shown(digits)));
            return std::nullopt;
        }
        return RegValue::fromDword(digits.toUInt(nullptr, 16));
    }

    // hex:01,02 or hex(N):01,02 where N is the type in hexadecimal; a line ending in \ goes on on the next.
    std::optional<RegValue> hexData(const QString &data)
    {
        // Plain "hex:" means Binary; hex(N) replaces the type below.
        RegValue value {RegType::Binary, {}};
        // Index 3 is just past "hex", which was matched without regard to case.
        qsizetype pos = 3;
        if (pos < data.size() && data.at(pos) == QLatin1Char('(')) {
            const qsizetype close = data.indexOf(QLatin1Char(')'), pos);
            // With no ')' the type is empty, which isHexText refuses.
            const QString type = close < 0 ? QString() : data.mid(pos + 1, close - pos - 1);
            if (type.size() > 8 || !isHexText(type)) {
                error(QStringLiteral("hex( needs a hexadecimal type and a closing )"));
                return std::nullopt;
            }
            // The number is taken as it stands, so hex(7): yields RegType 7 whether or not RegType
            // names it.
            value.type = RegType(type.toUInt(nullptr, 16));
            pos = close + 1;
        }
        if (pos >= data.size() || data.at(pos) != QLatin1Char(':')) {
            error(QStringLiteral("expected : after hex"));
            return std::nullopt;
        }
        QString chunk = data.mid(pos + 1);
        for (;;) {
            chunk = chunk.trimmed();
            // A trailing backslash continues the byte list on the next file line.
            const bool continued = chunk.endsWith(QLatin1Char('\\'));
            if (continued)
                chunk.chop(1);
            const QStringList bytes = chunk.split(QLatin1Char(','));
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const QString byte = bytes.at(i).trimmed();
                // An empty last field, as in "01,02,", is skipped; an empty field anywhere else is
                // an error.
                if (byte.isEmpty() && i == bytes.size() - 1)
                    break; // a trailing comma before the line break
                if (byte.size() > 2 || !isHexText(byte)) {
                    error(QStringLiteral("\"%1\" is not a hexadecimal byte").arg(shown(byte)));
                    return std::nullopt;
                }
                // At most two hex digits, so the value fits in one byte.
                value.data.append(char(byte.toUInt(nullptr, 16)));
            }
            if (!continued)
                return value;
            if (m_index + 1 >= m_lines.size()) {
                error(QStringLiteral("the hex value goes on past the end of the file"));
                return std::nullopt;
            }
            // Continuation lines are taken untrimmed here; the loop top trims them.
            chunk = m_lines.at(++m_index);
        }
    }

    // A reference to the caller's list, so a Parser must not outlive it.
    const QStringList &m_lines;
    const QString m_root;
    qsizetype m_index = 0;
    ParseError m_error;
};

// ---- Writing -------------------------------------------------------------------------------------------

QString quoted(const QString &text)
{
    // Backslashes are doubled first so the backslashes added before quotes are not doubled again:
    // a"b\c becomes "a\"b\\c". readQuoted undoes this.
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A REG_SZ can be written "quoted" only when reading the quoted text back gives the same bytes.
bool fitsQuoted(const RegValue &value)
{
    // Other types go to the dword or hex forms.
    if (value.type != RegType::Sz)
        return false;
    const QString text = value.text();
    // Besides the round trip, NUL, CR and LF would break the line and invalid UTF-16 would not
    // survive encoding, so such strings go out as hex.
    return RegValue::fromString(text).data == value.data && !text.contains(QChar(0))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && text.isValidUtf16();
}

QString valueLine(const Value &entry)
{
    const RegValue &value = entry.value;
    // The default value, with an empty name, is written as @.
    QString line = (entry.name.isEmpty() ? QStringLiteral("@") : quoted(entry.name)) + QLatin1Char('=');
    if (fitsQuoted(value))
        return line + quoted(value.text());
    // Only a 4-byte Dword uses this form; any other size falls through to hex(N).
    if (value.type == RegType::Dword && value.data.size() == 4)
        return line + QStringLiteral("dword:%1").arg(value.dword(), 8, 16, QLatin1Char('0'));
    // The type number is lowercase hex without padding, as hexData reads it back.
    line += value.type == RegType::Binary ? QStringLiteral("hex:")
                                          : QStringLiteral("hex(%1):").arg(quint32(value.type), 0, 16);
    // Wrapped near 80 columns as the system's own editor does, to keep the file readable.
    for (qsizetype i = 0; i < value.data.size(); ++i) {
        line += QStringLiteral("%1").arg(uchar(value.data.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < value.data.size()) {
            line += QLatin1Char(',');
            // Columns count from the last inserted newline, or from the start while there is none.
            // Past 76 the line gets a backslash, CRLF and a two-space indent, which hexData joins
            // back. A break only ever follows a comma, never the last byte.
            if (line.size() - line.lastIndexOf(QLatin1Char('\n')) > 76)
                line += QStringLiteral("\\\r\n  ");
        }
    }
    return line;
}

// Every key gets its header line even with no values, so empty keys survive a save.
void writeValues(QString *out, const QString &path, const Key &key)
{
    *out += QLatin1Char('[') + path + QStringLiteral("]\r\n");
    for (const Value &value : key.values)
        *out += valueLine(value) + QStringLiteral("\r\n");
    *out += QStringLiteral("\r\n");
}

// Depth-first, parents before children, in creation order; recursion depth is bounded by
// kMaxDepth.
void writeKey(QString *out, const QString &path, const Key &key)
{
    writeValues(out, path, key);
    for (const Key &subkey : key.subkeys)
        writeKey(out, path + QLatin1Char('\\') + subkey.name, subkey);
}

// The root's own section is written only when it holds values, while subkeys always follow. Lines
// end in CRLF and the text is UTF-16LE with a BOM, a form decodeLines reads.
QByteArray serialize(const QString &root, const Key &tree)
{
    QString text = headerLine + QStringLiteral("\r\n\r\n");
    if (!tree.values.empty())
        writeValues(&text, root, tree);
    for (const Key &subkey : tree.subkeys)
        writeKey(&text, root + QLatin1Char('\\') + subkey.name, subkey);
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// The cached state of one root; raw lets load() skip parsing while the file is unchanged.
struct RootState
{
    bool loaded = false;
    QByteArray raw; // the bytes the tree was read from
    Key tree;
    QString error; // set when raw cannot be parsed
};

} // namespace

// roots[0] holds CurrentUser and roots[1] LocalMachine, chosen by state().
struct FileRegistry::Impl
{
    QString directory;
    QString seed;
    RootState roots[2];
    // Text of the latest failure; a success does not clear it.
    QString lastError;

    RootState &state(RegRoot root) { return roots[root == RegRoot::CurrentUser ? 0 : 1]; }
    QString filePath(RegRoot root) const { return QDir(directory).filePath(FileRegistry::fileName(root)); }

    long fail(long code, const QString &text)
    {
        lastError = text;
        return code;
    }

    long invalidPath(const QString &path)
    {
        return fail(RegResult::InvalidParameter,
                    QStringLiteral("The registry path \"%1\" is not valid.").arg(path));
    }

    long missingKey(RegRoot root, const QString &path)
    {
        return fail(RegResult::FileNotFound,
                    QStringLiteral("The registry key %1 does not exist.")
                        .arg(rootName(root) + QLatin1Char('\\') + path));
    }

    long denied(RegRoot root)
    {
        return fail(RegResult::AccessDenied,
                    QStringLiteral("The registry file \"%1\" is read-only: %2 cannot be changed.")
                        .arg(QDir::toNativeSeparators(filePath(root)), rootName(root)));
    }

    // A missing file is not read-only, so the first change can create it.
    bool readOnly(RegRoot root) const
    {
        // The permission bits, not access(): root may write anywhere, but a file marked read-only stays so.
        const QFileInfo info(filePath(root));
        constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        return info.exists() && !(info.permissions() & anyWrite);
    }

    // Brings the root up to date with its file; the file is read on every call so other programs' changes
    // are seen, and parsed again only when its bytes changed.
    long load(RegRoot root)
    {
        RootState &st = state(root);
        // May switch to the seed path below, so messages name the file the bytes came from.
        QString source = filePath(root);
        QByteArray bytes;
        // The seed serves only LocalMachine, and only while that root's own file is missing; its
        // bytes are copied to become the file.
        if (!QFileInfo::exists(source) && root == RegRoot::LocalMachine && !seed.isEmpty()
            && QFileInfo::exists(seed)) {
            QFile seedFile(seed);
            if (!seedFile.open(QIODevice::ReadOnly))
                return fail(RegResult::BadDb,
                            QStringLiteral("Cannot read the registry file \"%1\": %2")
                                .arg(QDir::toNativeSeparators(seed), seedFile.errorString()));
            bytes = seedFile.readAll();
            // When the copy cannot be made, the seed still answers reads; the first write tries again.
            if (!writeFile(source, bytes).isEmpty())
                source = seed;
        } else if (QFileInfo::exists(source)) {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly))
                return fail(RegResult::BadDb,
                            QStringLiteral("Cannot read the registry file \"%1\": %2")
                                .arg(QDir::toNativeSeparators(source), file.errorString()));
            bytes = file.readAll();
        }
        // A missing file gives empty bytes, which parse as an empty root. The first load always
        // parses, since loaded starts false.
        if (!st.loaded || bytes != st.raw) {
            st.loaded = true;
            st.raw = bytes;
            // A fresh tree, so keys gone from the file vanish from memory too.
            st.tree = Key(rootName(root));
            st.error.clear();
            QStringList lines;
            std::optional<ParseError> problem = decodeLines(bytes, &lines);
            if (!problem)
                problem = Parser(lines, rootName(root)).parse(&st.tree);
            // A bad file leaves an empty tree, and the error stays cached with raw: later calls on
            // the same bytes fail at once without parsing again.
            if (problem) {
                st.tree = Key(rootName(root));
                st.error = QStringLiteral("Cannot read the registry file \"%1\", line %2: %3.")
                               .arg(QDir::toNativeSeparators(source))
                               .arg(problem->line)
                               .arg(problem->what);
            }
        }
        // The error persists until the file's bytes change.
        if (!st.error.isEmpty())
            return fail(RegResult::BadDb, st.error);
        return RegResult::Success;
    }

    // Returns an empty string on success, else why the file could not be written.
    QString writeFile(const QString &path, const QByteArray &bytes)
    {
        // The folder is created on demand before each write.
        if (!QDir().mkpath(directory))
            return QStringLiteral("cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(directory));
        QString error;
        // Written with Shared access, as the system makes new files.
        if (!platform::writeFileAtomically(path, bytes, &error))
            return error;
        return QString();
    }

    // The whole root is written again, so each change costs a full rewrite of its file.
    long save(RegRoot root)
    {
        RootState &st = state(root);
        const QByteArray bytes = serialize(rootName(root), st.tree);
        const QString problem = writeFile(filePath(root), bytes);
        if (!problem.isEmpty()) {
            st.loaded = false; // the tree holds a change the file does not: read the file again next time
            return fail(RegResult::AccessDenied,
                        QStringLiteral("Cannot write the registry file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(filePath(root)), problem));
        }
        // Storing the written bytes as raw lets the next load find them unchanged and keep the
        // tree, which already matches.
        st.raw = bytes;
        return RegResult::Success;
    }
};

namespace {

// Keeps other programs from writing the same root between our read and our write.
class ChangeLock
{
public:
    // Locks a sibling file such as "HKEY_CURRENT_USER.reg.lock"; QLockFile::lock waits until it
    // gets the lock, and the lock is released when this object is destroyed at the end of the
    // calling method.
    explicit ChangeLock(const QString &directory, const QString &file)
        : m_lock(QDir(directory).filePath(file + QStringLiteral(".lock")))
    {
        // Without the lock (folder not writable) the change goes on; the write then reports the real problem.
        if (QDir().mkpath(directory))
            m_lock.lock();
    }

private:
    QLockFile m_lock;
};

} // namespace

// Nothing is read here; each root is loaded by the first call that uses it.
FileRegistry::FileRegistry(const QString &directory, const QString &hklmSeed)
    : d(std::make_unique<Impl>())
{
    d->directory = directory;
    d->seed = hklmSeed;
}

FileRegistry::~FileRegistry() = default;

// For example "HKEY_LOCAL_MACHINE.reg".
QString FileRegistry::fileName(RegRoot root)
{
    return rootName(root) + QStringLiteral(".reg");
}

// Takes no lock, since nothing changes. Only Full access checks that the file may be written.
long FileRegistry::openKey(RegRoot root, const QString &path, RegAccess access)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    // Any nonzero result is an error code and is passed through as it is.
    if (const long result = d->load(root))
        return result;
    if (!findKey(d->state(root).tree, *parts))
        return d->missingKey(root, path);
    if (access == RegAccess::Full && d->readOnly(root))
        return d->denied(root);
    return RegResult::Success;
}

// Every missing key along the path is created. A key that already exists returns Success without a
// write, but only after the read-only check, so a read-only file is denied even then.
long FileRegistry::createKey(RegRoot root, const QString &path)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    ChangeLock lock(d->directory, fileName(root));
    if (const long result = d->load(root))
        return result;
    if (d->readOnly(root))
        return d->denied(root);
    Key &tree = d->state(root).tree;
    if (findKey(tree, *parts))
        return RegResult::Success;
    Key *key = &tree;
    for (const QString &part : *parts)
        key = &key->ensureSubkey(part);
    return d->save(root);
}

long FileRegistry::deleteKeyTree(RegRoot root, const QString &path)
{
    std::optional<QStringList> parts = splitPath(path);
    // The root itself cannot be deleted, so an empty path is refused.
    if (!parts || parts->isEmpty())
        return d->invalidPath(path);
    ChangeLock lock(d->directory, fileName(root));
    if (const long result = d->load(root))
        return result;
    // The last part is split off to find the parent that owns it.
    const QString leaf = parts->takeLast();
    Key *parent = findKey(d->state(root).tree, *parts);
    Key *key = parent ? parent->subkey(leaf) : nullptr;
    if (!key)
        return d->missingKey(root, path);
    // A missing key is reported before a read-only file.
    if (d->readOnly(root))
        return d->denied(root);
    // Removes the key with all its subkeys and values.
    parent->removeSubkey(key);
    return d->save(root);
}

// Indexes run from 0 in creation order; the first index past the end gives NoMoreItems, which ends
// a caller's loop.
long FileRegistry::enumSubkey(RegRoot root, const QString &path, int index, QString *name)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    if (!name || index < 0)
        return d->fail(RegResult::InvalidParameter,
                       QStringLiteral("The subkey index %1 is not valid.").arg(index));
    if (const long result = d->load(root))
        return result;
    const Key *key = findKey(d->state(root).tree, *parts);
    if (!key)
        return d->missingKey(root, path);
    // index is known to be non-negative here, so the cast cannot wrap.
    if (size_t(index) >= key->subkeys.size())
        return d->fail(RegResult::NoMoreItems,
                       QStringLiteral("The registry key %1 has no subkey number %2.")
                           .arg(rootName(root) + QLatin1Char('\\') + path)
                           .arg(index));
    *name = key->subkeys.at(size_t(index)).name;
    return RegResult::Success;
}

// Same scheme as enumSubkey; the default value's name comes back empty.
long FileRegistry::enumValue(RegRoot root, const QString &path, int index, QString *name)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    if (!name || index < 0)
        return d->fail(RegResult::InvalidParameter,
                       QStringLiteral("The value index %1 is not valid.").arg(index));
    if (const long result = d->load(root))
        return result;
    const Key *key = findKey(d->state(root).tree, *parts);
    if (!key)
        return d->missingKey(root, path);
    if (size_t(index) >= key->values.size())
        return d->fail(RegResult::NoMoreItems,
                       QStringLiteral("The registry key %1 has no value number %2.")
                           .arg(rootName(root) + QLatin1Char('\\') + path)
                           .arg(index));
    *name = key->values.at(size_t(index)).name;
    return RegResult::Success;
}

// The name matches in any case; value may be null to test only whether the value exists.
long FileRegistry::queryValue(RegRoot root, const QString &path, const QString &name, RegValue *value)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    if (const long result = d->load(root))
        return result;
    Key *key = findKey(d->state(root).tree, *parts);
    if (!key)
        return d->missingKey(root, path);
    const Value *found = key->value(name);
    if (!found)
        return d->fail(RegResult::FileNotFound,
                       QStringLiteral("The registry key %1 has no value \"%2\".")
                           .arg(rootName(root) + QLatin1Char('\\') + path, name));
    if (value)
        *value = found->value;
    return RegResult::Success;
}

// The key must already exist; this does not create it. An empty name sets the default value.
long FileRegistry::setValue(RegRoot root, const QString &path, const QString &name, const RegValue &value)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    // The name ends up in a .reg line, so line breaks and NUL are refused before any file is
    // touched.
    if (!isWritableName(name))
        return d->fail(RegResult::InvalidParameter,
                       QStringLiteral("The value name \"%1\" holds a line break or a NUL.").arg(name));
    ChangeLock lock(d->directory, fileName(root));
    if (const long result = d->load(root))
        return result;
    Key *key = findKey(d->state(root).tree, *parts);
    if (!key)
        return d->missingKey(root, path);
    if (d->readOnly(root))
        return d->denied(root);
    key->setValue(name, value);
    return d->save(root);
}

long FileRegistry::deleteValue(RegRoot root, const QString &path, const QString &name)
{
    const std::optional<QStringList> parts = splitPath(path);
    if (!parts)
        return d->invalidPath(path);
    ChangeLock lock(d->directory, fileName(root));
    if (const long result = d->load(root))
        return result;
    Key *key = findKey(d->state(root).tree, *parts);
    if (!key)
        return d->missingKey(root, path);
    if (d->readOnly(root))
        return d->denied(root);
    const Value *found = key->value(name);
    if (!found)
        return d->fail(RegResult::FileNotFound,
                       QStringLiteral("The registry key %1 has no value \"%2\".")
                           .arg(rootName(root) + QLatin1Char('\\') + path, name));
    // found points into key's values, so it is used here before anything else changes them.
    key->removeValue(found);
    return d->save(root);
}

// Kept after later successes, so it is meaningful only right after a call that failed.
QString FileRegistry::lastErrorText() const
{
    return d->lastError;
}

} // namespace platform
