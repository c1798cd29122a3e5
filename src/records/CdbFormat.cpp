#include "CdbFormat.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace CdbFormat {

namespace {

constexpr QLatin1String Comma(",");
constexpr QLatin1String CommaQuote(",\"");
constexpr QLatin1String QuoteComma("\",");
constexpr QLatin1String QuoteCommaQuote("\",\"");
// The same, ready to append without conversion.
constexpr QStringView CommaText = u",";
constexpr QStringView CommaQuoteText = u",\"";
constexpr QStringView QuoteCommaText = u"\",";
constexpr QStringView QuoteCommaQuoteText = u"\",\"";
constexpr QStringView QuoteText = u"\"";
constexpr QStringView CrLfText = u"\r\n";
constexpr QStringView DoubledQuoteText = u"\"\"";
constexpr QStringView EscapedLineBreakText = u"\\n";

// The position of the first double quote at or after from, or size. Values are mostly short and a library
// call costs more than the search: an inline loop, eight characters a step where the processor has SSE2.
qsizetype nextQuote(const QChar *text, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i quote = _mm_set1_epi16('"');
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, quote));
        if (mask != 0)
            return i + qCountTrailingZeroBits(uint(mask)) / 2;
    }
#endif
    while (i < size && text[i] != u'"')
        ++i;
    return i;
}

// The line not yet consumed; a value that cannot be split off leaves it as it is.
class Rest
{
public:
    explicit Rest(QStringView line)
        : m_rest(line)
    {
    }
    // Takes the text before the first separator into value, after which the rest continues; false (value
    // empty) when there is none. hadQuote: the text holds a double quote (and may need unescaping).
    bool upTo(QLatin1String separator, QStringView &value, bool *hadQuote = nullptr)
    {
        if (hadQuote)
            *hadQuote = false;
        const qsizetype at = find(separator, hadQuote);
        if (at < 0) {
            value = QStringView();
            return false;
        }
        value = m_rest.first(at);
        m_rest = m_rest.sliced(at + separator.size());
        return true;
    }
    QStringView all() const { return m_rest; }

private:
    // "," is looked for directly; every other separator starts or ends with a quote: look for the quotes (a
    // vectorised search), then compare around them.
    qsizetype find(QLatin1String separator, bool *hadQuote) const
    {
        const qsizetype length = separator.size();
        if (length == 1)
            return m_rest.indexOf(QLatin1Char(separator.front()));
        const char *sep = separator.data();
        const qsizetype quoteAt = sep[0] == '"' ? 0 : length - 1;
        const QChar *text = m_rest.data();
        const qsizetype size = m_rest.size();
        for (qsizetype from = quoteAt;;) {
            const qsizetype quote = nextQuote(text, from, size);
            if (quote >= size)
                return -1;
            const qsizetype at = quote - quoteAt;
            if (at + length <= size) {
                qsizetype i = 0;
                while (i < length && text[at + i].unicode() == char16_t(uchar(sep[i])))
                    ++i;
                if (i == length)
                    return at;
            }
            if (hadQuote)
                *hadQuote = true;
            from = quote + 1;
        }
    }

    QStringView m_rest;
};

// value with every "" replaced by ", scanning from the left; a null string when there is none.
QString unescaped(QStringView value)
{
    qsizetype quote = value.indexOf(u'"');
    while (quote >= 0 && quote + 1 < value.size() && value[quote + 1] != u'"')
        quote = value.indexOf(u'"', quote + 1);
    if (quote < 0 || quote + 1 >= value.size())
        return QString();
    QString text(value.size(), Qt::Uninitialized);
    QChar *out = text.data();
    const QChar *in = value.data();
    const QChar *end = in + value.size();
    while (in != end) {
        const QChar c = *in++;
        *out++ = c;
        if (c == u'"' && in != end && *in == u'"')
            ++in;
    }
    text.truncate(out - text.constData());
    return text;
}

QString phrase(const char *text)
{
    return QString::fromLatin1(text);
}

// The characters that can matter in a value; everything else is passed over at once. A comma and a "#"
// matter only in the two bare values, REC_ID and STATUS (Bare); in a quoted value, only with a quote.
constexpr std::array<bool, 128> SpecialAscii = [] {
    std::array<bool, 128> table {};
    for (const char c : {'"', ',', '\r', '\n', '#'})
        table[size_t(c)] = true;
    return table;
}();
template<bool Bare> inline bool isSpecial(char16_t c)
{
    return c >= 0x80 || (Bare ? SpecialAscii[c] : c == u'"' || c == u'\r' || c == u'\n');
}

// The position of the first of those characters at or after from, or size when there is none. Most values
// hold none: where the processor has SSE2, eight characters are looked at in one step.
template<bool Bare> qsizetype nextSpecial(const char16_t *text, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i hash = _mm_set1_epi16('#');
    const __m128i highBits = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, quote));
        if constexpr (Bare)
            hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, comma), _mm_cmpeq_epi16(v, hash)));
        hit = _mm_or_si128(
            hit, _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, highBits), zero), _mm_set1_epi16(-1)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return i + qCountTrailingZeroBits(uint(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        if (isSpecial<Bare>(text[i]))
            return i;
    }
    return size;
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

// Whether no character of a quoted loan value needs care: a double quote, a line break, a backslash or a
// character beyond ASCII. Only a value that holds one can need an escape or be one the file cannot carry
// (valueProblem), and ASCII is itself in every code page. Most values hold none.
bool isPlain(QStringView text)
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i highBits = _mm_set1_epi16(short(0xFF80));
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash));
        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
        any = _mm_or_si128(any, _mm_or_si128(hit, _mm_and_si128(v, highBits)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    for (; i < size; ++i) {
        const char16_t c = chars[i];
        if (c >= 0x80 || c == u'"' || c == u'\r' || c == u'\n' || c == u'\\')
            return false;
    }
    return true;
}

// Copies ASCII text to out as bytes, unchecked. Where the processor has SSE2 it copies eight characters a
// step and may read up to readEnd and write up to eight bytes past the text's end; the caller has room
// there and overwrites them.
char *narrow(QStringView text, char *out, const char16_t *readEnd)
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; i < size && chars + i + 8 <= readEnd; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, v));
    }
    if (i >= size)
        return out + size;
#else
    Q_UNUSED(readEnd);
#endif
    for (; i < size; ++i)
        out[i] = char(chars[i]);
    return out + size;
}

// Copies REC_ID or STATUS to out as bytes when it is letters and digits alone, as the program and the
// handheld write them: such a value needs no check. Returns false otherwise.
bool copyBare(QStringView value, char *out)
{
    const char16_t *text = value.utf16();
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = text[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
        out[i] = char(c);
    }
    return true;
}

// Whether the text holds a backslash followed by "n". A search for the backslash alone: the library's
// search for the pair costs far more on a long note.
bool holdsEscapedLineBreak(QStringView value)
{
    for (qsizetype i = value.indexOf(u'\\'); i >= 0 && i + 1 < value.size();
         i = value.indexOf(u'\\', i + 1)) {
        if (value[i + 1] == u'n')
            return true;
    }
    return false;
}

// Writes value to out as bytes with every double quote doubled and every CR LF written as \n, when it is
// ASCII alone (which every code page keeps as it is); returns the end of what was written, or nullptr for a
// value beyond ASCII. out has room for twice the value.
char *copyEscaped(QStringView value, char *out)
{
    const char16_t *text = value.utf16();
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= 0x80)
            return nullptr;
        if (c == u'"') {
            *out++ = '"';
            *out++ = '"';
        } else if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            *out++ = '\\';
            *out++ = 'n';
            ++i;
        } else {
            *out++ = char(c);
        }
    }
    return out;
}

// Appends value with every double quote doubled and every CR LF written as \n.
void appendEscaped(QString &out, QStringView value)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool lineBreak = c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n';
        if (c != u'"' && !lineBreak)
            continue;
        out += value.sliced(from, i - from);
        out += lineBreak ? EscapedLineBreakText : DoubledQuoteText;
        if (lineBreak)
            ++i;
        from = i + 1;
    }
    out += value.sliced(from);
}

// See slotProblem. needsEscape: the value holds a quote or a CR LF that the loan writer escapes.
QString valueProblem(Slot slot, QStringView value, bool *needsEscape)
{
    const char16_t *text = value.utf16();
    const qsizetype size = value.size();
    bool needsCodecCheck = false;
    *needsEscape = false;
    if ((slot == Slot::RecordId || slot == Slot::Status) && !value.isEmpty()
        && (isBlank(value.front()) || isBlank(value.back())) && takeAsRead(slot, value) != value)
        return phrase("has blanks around it, which the data files do not keep");
    // The file writes a note's line break as \n and has no escape for a backslash: a typed \n would come
    // back as a line break.
    if (slot == Slot::Note && holdsEscapedLineBreak(value))
        return phrase("contains a backslash followed by \"n\" (\\n), which the data files read back as a "
                      "line break");
    const bool bare = slot == Slot::RecordId || slot == Slot::Status;
    const auto findSpecial = bare ? nextSpecial<true> : nextSpecial<false>;
    for (qsizetype i = findSpecial(text, 0, size); i < size; i = findSpecial(text, i + 1, size)) {
        const char16_t c = text[i];
        if (c >= 0x80) {
            needsCodecCheck = true;
            continue;
        }
        const char16_t next = i + 1 < size ? text[i + 1] : 0;
        if (c == u'\r' || c == u'\n') {
            // Only a note keeps line breaks, and only CR LF pairs survive the \n escape.
            if (slot != Slot::Note)
                return phrase("contains a line break");
            if (c == u'\n' || next != u'\n')
                return phrase("contains a line break other than CR LF");
            *needsEscape = true;
            ++i;
            continue;
        }
        switch (slot) {
        case Slot::RecordId:
            if (c == u',')
                return phrase("contains a comma");
            if (c == u'#' && i == 0)
                return phrase("begins with \"#\", which marks a header line");
            break;
        case Slot::Status:
            if (c == u',' && next == u'"')
                return phrase("contains a comma followed by a double quote (,\")");
            break;
        case Slot::PrefsQuoted:
        case Slot::PrefsLastQuoted:
            if (slot == Slot::PrefsLastQuoted && c == u'"' && next == u',')
                return phrase("contains a double quote followed by a comma (\",)");
            [[fallthrough]];
        case Slot::Quoted:
        case Slot::Note:
            if (c != u'"')
                break;
            *needsEscape = true;
            if (next == u',') {
                if (i + 2 < size && text[i + 2] == u'"')
                    return phrase("contains a double quote, a comma and a double quote in a row (\",\")");
                if (i + 2 == size)
                    return phrase("ends with a double quote followed by a comma (\",)");
            }
            break;
        }
    }
    QChar bad;
    if (needsCodecCheck && !platform::AnsiCodec::canEncode(value.toString(), &bad))
        return QStringLiteral("contains the character \"%1\" (U+%2), which the data files cannot hold")
            .arg(QString(bad), QString::number(bad.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return QString();
}

[[noreturn]] void refuse(int position, QStringView value, const QString &problem)
{
    throw AppError(ErrorNumber::InvalidProcedureCall,
                   QStringLiteral("Value %1 of a record cannot be written to the data file (\"%2\"): it %3.")
                       .arg(position + 1)
                       .arg(value.toString(), problem));
}

// The writer's guard: it never writes a value that would read back different.
void appendChecked(QString &out, QStringView value, Slot slot, int position)
{
    bool needsEscape = false;
    const QString problem = valueProblem(slot, value, &needsEscape);
    if (!problem.isEmpty())
        refuse(position, value, problem);
    out += value;
}

// Decodes and splits each record line. The file is decoded a block of whole lines at a time: a large file is
// never held twice, and a few large decodes cost less than one per line.
template<typename Split>
void forEachRecord(const QByteArray &file, Split split, const RecordFound &recordFound)
{
    RecordLine values;
    constexpr qsizetype BlockSize = 32 * 1024;
    qsizetype start = 0;
    int lineNumber = 0;
    while (start < file.size()) {
        // The block ends after the last line end within reach (or with the file); a longer line goes whole.
        qsizetype end = std::min(start + BlockSize, file.size());
        if (end < file.size()) {
            qsizetype cut = end;
            while (cut > start && file.at(cut - 1) != '\n' && file.at(cut - 1) != '\r')
                --cut;
            if (cut == start) {
                while (end < file.size() && file.at(end) != '\n' && file.at(end) != '\r')
                    ++end;
            } else {
                end = cut;
            }
        }
        // A CR LF is not parted between two blocks: the lines keep their numbers.
        if (end < file.size() && file.at(end - 1) == '\r' && file.at(end) == '\n')
            ++end;
        const QString text
            = platform::AnsiCodec::decode(QByteArray::fromRawData(file.constData() + start, end - start));
        forEachLine(QStringView(text), [&](QStringView line) {
            ++lineNumber;
            if (isRecordLine(line)) {
                split(line, values);
                values.setLineNumber(lineNumber);
                recordFound(values);
            }
            return true;
        });
        start = end;
    }
}

} // namespace

QString slotProblem(Slot slot, QStringView value)
{
    bool needsEscape = false;
    return valueProblem(slot, value, &needsEscape);
}

bool isValidRecordId(QStringView text)
{
    if (text.size() != 10 || !text.startsWith(u"0x"))
        return false;
    return std::all_of(text.begin() + 2, text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

bool isValidStatus(QStringView text)
{
    return text == u"0x0000" || text == u"0x0002" || text == u"0x0004" || text == u"0x0008";
}

QStringView takeAsRead(Slot slot, QStringView text, bool *valid)
{
    if (slot != Slot::RecordId && slot != Slot::Status) {
        if (valid)
            *valid = true;
        return text;
    }
    const QStringView trimmed = text.trimmed();
    const bool ok
        = trimmed.isEmpty() || (slot == Slot::RecordId ? isValidRecordId(trimmed) : isValidStatus(trimmed));
    if (valid)
        *valid = ok;
    return ok ? trimmed : text;
}

QStringList RecordLine::toStringList() const
{
    QStringList list;
    list.reserve(m_values.size());
    for (const QStringView value : m_values)
        list.append(value.toString());
    return list;
}

void RecordLine::reset(qsizetype count)
{
    m_values.resize(count);
    std::fill(m_values.begin(), m_values.end(), QStringView());
    m_own.clear();
    m_hasKey = false;
}

void RecordLine::setOwn(qsizetype i, QString text)
{
    m_own.append(std::move(text));
    m_values[i] = m_own.constLast();
}

void splitLoanLine(QStringView line, int valueCount, int noteValue, RecordLine &values)
{
    values.reset(std::max(valueCount, 0));
    if (valueCount < 3)
        return;
    Rest rest(line);
    QStringView value;
    bool hadQuote = false;
    bool split = rest.upTo(Comma, values.m_values[0]);
    split = rest.upTo(CommaQuote, values.m_values[1]) && split;
    for (int i = 2; i < valueCount; ++i) {
        if (i + 1 < valueCount) {
            const bool found = rest.upTo(QuoteCommaQuote, value, &hadQuote);
            if (i == 2)
                values.m_hasKey = split && found;
            if (!found)
                continue;
        } else {
            // The last value runs to the end of the line, less the closing quote.
            if (rest.all().isEmpty())
                continue;
            value = rest.all().chopped(1);
            hadQuote = true;
        }
        QString own = hadQuote ? unescaped(value) : QString();
        if (i == noteValue && (own.isNull() ? value : QStringView(own)).contains(u'\\')) {
            if (own.isNull())
                own = value.toString();
            // \n and CR LF are both two characters: the note's line breaks are put back in place.
            QChar *text = own.data();
            for (qsizetype at = own.indexOf(u'\\'); at >= 0 && at + 1 < own.size();
                 at = own.indexOf(u'\\', at + 1)) {
                if (text[at + 1] == u'n') {
                    text[at] = u'\r';
                    text[at + 1] = u'\n';
                }
            }
        }
        if (own.isNull())
            values.m_values[i] = value;
        else
            values.setOwn(i, std::move(own));
    }
}

QStringList splitLoanLine(QStringView line, int valueCount, int noteValue)
{
    RecordLine values;
    splitLoanLine(line, valueCount, noteValue, values);
    return values.toStringList();
}

void appendLoanLine(QByteArray &out, std::span<const QStringView> values, int noteValue)
{
    const int count = int(values.size());
    if (count < 3)
        throw AppError(ErrorNumber::InvalidProcedureCall,
                       QStringLiteral("A loan record line needs at least 3 values (got %1).").arg(count));
    // Room for the line with every value escaped to twice its length; the line is cut to its size at the
    // end, or taken back whole when a value is refused.
    const qsizetype start = out.size();
    qsizetype room = 1 + 2 + 3 * (count - 3) + 1 + 2;
    for (const QStringView value : values)
        room += 2 * value.size();
    out.resize(start + room);
    char *p = out.data() + start;
    const auto put = [&p](const char *text, qsizetype size) {
        std::memcpy(p, text, size_t(size));
        p += size;
    };
    // The quoted values lie one after another in memory when they come from a record of the table, which
    // keeps its texts in one string: then one scan looks at them all, and plain ones are copied unchecked.
    bool together = true;
    for (int i = 3; i < count && together; ++i)
        together = values[i].utf16() == values[i - 1].utf16() + values[i - 1].size();
    const char16_t *const togetherEnd = values[count - 1].utf16() + values[count - 1].size();
    const bool allPlain = together && isPlain(QStringView(values[2].utf16(), togetherEnd));
    for (int i = 0; i < count; ++i) {
        const QStringView value = values[i];
        const bool bare = i <= 1;
        if (!bare && (allPlain || isPlain(value))) {
            p = narrow(value, p, allPlain ? togetherEnd : value.utf16() + value.size());
        } else if (bare && copyBare(value, p)) {
            p += value.size();
        } else {
            // The rare value with a quote, a line break or a character beyond ASCII: checked, escaped and
            // encoded on its own.
            const Slot slot = i == 0 ? Slot::RecordId
                : i == 1             ? Slot::Status
                : i == noteValue     ? Slot::Note
                                     : Slot::Quoted;
            bool needsEscape = false;
            const QString problem = valueProblem(slot, value, &needsEscape);
            if (!problem.isEmpty()) {
                out.truncate(start);
                refuse(i, value, problem);
            }
            if (char *end = needsEscape && !bare ? copyEscaped(value, p) : nullptr) {
                p = end;
            } else {
                QString text;
                if (needsEscape && !bare)
                    appendEscaped(text, value);
                else
                    text = value.toString();
                const QByteArray bytes = encode(text);
                // Room was made for two bytes a character; a code page of two-byte characters may need
                // more for an escaped value.
                if (bytes.size() > 2 * value.size()) {
                    const qsizetype at = p - out.data();
                    out.resize(out.size() + bytes.size() - 2 * value.size());
                    p = out.data() + at;
                }
                put(bytes.constData(), bytes.size());
            }
        }
        if (i == 0)
            put(",", 1);
        else if (i == 1)
            put(",\"", 2);
        else if (i + 1 < count)
            put("\",\"", 3);
        else
            put("\"\r\n", 3);
    }
    out.truncate(p - out.data());
}

void appendLoanLine(QString &out, std::span<const QStringView> values, int noteValue)
{
    QByteArray line;
    appendLoanLine(line, values, noteValue);
    out += platform::AnsiCodec::decode(line);
}

void appendLoanLine(QString &out, const QStringList &values, int noteValue)
{
    QVarLengthArray<QStringView, 32> views;
    for (const QString &value : values)
        views.append(value);
    appendLoanLine(out, std::span<const QStringView>(views.data(), size_t(views.size())), noteValue);
}

void splitPrefsLine(QStringView line, RecordLine &values)
{
    values.reset(PrefsValueCount);
    Rest rest(line);
    bool split = rest.upTo(Comma, values.m_values[0]);
    split = rest.upTo(CommaQuote, values.m_values[1]) && split;
    // No escapes are written here, so none are read: a "" stays two quotes, and every value the writer
    // writes reads back as it was.
    for (int i = 2; i < 6; ++i) {
        const bool found = rest.upTo(i < 5 ? QuoteCommaQuote : QuoteComma, values.m_values[i]);
        if (i == 2)
            values.m_hasKey = split && found;
    }
    rest.upTo(Comma, values.m_values[6]);
    rest.upTo(Comma, values.m_values[7]);
    values.m_values[8] = rest.all();
}

QStringList splitPrefsLine(QStringView line)
{
    RecordLine values;
    splitPrefsLine(line, values);
    return values.toStringList();
}

QString formatPrefsNumber(const QVariant &number)
{
    if (!number.isValid() || number.isNull())
        return QString();
    const double rounded = std::round(number.toDouble());
    return rounded == 0 ? QStringLiteral("0") : QString::number(rounded, 'f', 0);
}

void appendPrefsLine(QString &out, const QVariantList &values)
{
    if (values.size() != PrefsValueCount)
        throw AppError(ErrorNumber::InvalidProcedureCall,
                       QStringLiteral("A preference record line needs %1 values (got %2).")
                           .arg(PrefsValueCount)
                           .arg(values.size()));
    appendChecked(out, values[0].toString(), Slot::RecordId, 0);
    out += CommaText;
    appendChecked(out, values[1].toString(), Slot::Status, 1);
    out += CommaQuoteText;
    for (int i = 2; i < 5; ++i) {
        appendChecked(out, values[i].toString(), Slot::PrefsQuoted, i);
        out += QuoteCommaQuoteText;
    }
    appendChecked(out, values[5].toString(), Slot::PrefsLastQuoted, 5);
    out += QuoteCommaText;
    for (int i = 6; i < PrefsValueCount; ++i) {
        if (i > 6)
            out += CommaText;
        if (values[i].typeId() != QMetaType::QString) {
            out += formatPrefsNumber(values[i]);
            continue;
        }
        // A number given as text, as the file held it: written as it is.
        const QString text = values[i].toString();
        if (text.contains(u'\r') || text.contains(u'\n'))
            refuse(i, text, phrase("contains a line break"));
        if (i < PrefsValueCount - 1 && text.contains(u','))
            refuse(i, text, phrase("contains a comma"));
        out += text;
    }
    out += CrLfText;
}

bool givesKey(QByteArrayView line)
{
    const qsizetype afterId = line.indexOf(',');
    if (afterId < 0)
        return false;
    const qsizetype keyOpen = line.indexOf(QByteArrayView(",\""), afterId + 1);
    return keyOpen >= 0 && line.indexOf(QByteArrayView("\",\""), keyOpen + 2) >= 0;
}

FileShape shapeOf(QByteArrayView file)
{
    FileShape shape;
    bool atTop = true;
    forEachLine(file, [&](QByteArrayView line) {
        if (line.trimmed().isEmpty())
            return true;
        const bool header = line.startsWith('#');
        if (!shape.hasText)
            shape.hasHeader = header;
        shape.hasText = true;
        atTop = atTop && header;
        if (atTop || line.size() < 4)
            return true;
        if (!header && givesKey(line))
            ++shape.records;
        else
            ++shape.others;
        return true;
    });
    return shape;
}

void forEachLoanRecord(const QByteArray &file, int valueCount, int noteValue, const RecordFound &recordFound)
{
    forEachRecord(
        file,
        [&](QStringView line, RecordLine &values) { splitLoanLine(line, valueCount, noteValue, values); },
        recordFound);
}

void forEachPrefsRecord(const QByteArray &file, const RecordFound &recordFound)
{
    forEachRecord(
        file, [](QStringView line, RecordLine &values) { splitPrefsLine(line, values); }, recordFound);
}

namespace {

void openForReading(QFile &file)
{
    if (!file.exists())
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    // Only a regular file: a pipe would block the open.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::PathFileAccessError, QStringLiteral("Path/File access error"));
}

void checkRead(const QFile &file)
{
    if (file.error() != QFileDevice::NoError)
        throw AppError(ErrorNumber::PathFileAccessError, QStringLiteral("Path/File access error"));
}

} // namespace

QByteArray readFile(const QString &path, qint64 maxBytes)
{
    if (!QFileInfo::exists(path))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    QByteArray bytes;
    QString reason;
    if (!platform::readRegularFile(path, maxBytes, &bytes, &reason))
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("Path/File access error: the file ") + reason);
    return bytes;
}

QByteArray readHeaderLines(const QString &path)
{
    QFile file(path);
    openForReading(file);
    QByteArray bytes;
    // The lines are walked as they arrive, each once: next is the start of the first line not yet known to
    // be a header line, searched how far its line end has been looked for.
    qsizetype next = 0;
    qsizetype searched = 0;
    while (!file.atEnd()) {
        bytes += file.read(64 * 1024);
        checkRead(file);
        const bool all = file.atEnd();
        while (next < bytes.size()) {
            // A line that does not begin with "#" (an empty one too) ends the header.
            if (bytes.at(next) != '#')
                return bytes;
            qsizetype end = searched;
            while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
                ++end;
            searched = end;
            // An unfinished line, or a CR that may be the first half of a CR LF, waits for more.
            if (end == bytes.size() || (bytes.at(end) == '\r' && end + 1 == bytes.size() && !all))
                break;
            next = end
                + (bytes.at(end) == '\r' && end + 1 < bytes.size() && bytes.at(end + 1) == '\n' ? 2 : 1);
            searched = next;
        }
    }
    return bytes;
}

void ContentHash::add(QByteArrayView block)
{
    if (!block.isEmpty())
        m_value = qHashBits(block.data(), size_t(block.size()), m_value);
}

size_t contentsHash(QByteArrayView file)
{
    ContentHash hash;
    for (qsizetype at = 0; at < file.size(); at += ContentBlock)
        hash.add(file.sliced(at, std::min(ContentBlock, file.size() - at)));
    return hash.value();
}

QByteArray encode(const QString &text)
{
    bool ok = false;
    QChar bad;
    QByteArray bytes = platform::AnsiCodec::encode(text, &ok, &bad);
    if (!ok)
        throw AppError(ErrorNumber::InvalidProcedureCall, platform::AnsiCodec::unencodableMessage(bad));
    return bytes;
}

} // namespace CdbFormat
