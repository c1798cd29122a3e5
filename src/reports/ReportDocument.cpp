/*
 * Holds a report as an ordered list of blocks (paragraphs, tables, page breaks and pictures) and
 * turns it into pages for painting or printing, and into an RTF file. The add methods append
 * blocks using the current alignment, bold and border settings, and each change to the content
 * drops the cached layout. layout() then rebuilds, on demand, per-page lists of drawing steps
 * (text, rules and images) in twips, and pageCount, pageTextItems, pagePictures, paintPage and
 * printTo all read that cache. Text is measured with a serif font whose pixel size is given in
 * twips, so one unit of painter coordinates is one twip. toRtf writes the same blocks directly,
 * without the layout, and leaves pagination to the reader except for explicit page breaks.
 */
#include "ReportDocument.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Used as the font's pixel size. Layout coordinates are twips (20 per point), so 220 gives 11 pt,
// the same size as \fs22 in the RTF.
constexpr int kFontTwips = 220; // 11 pt
constexpr double kCellPadX = 60; // twips left and right of a cell's text
constexpr double kCellPadY = 30; // twips above and below a cell's text
// Pen width for every table rule when painting; the RTF borders use the same \brdrw10.
constexpr double kRuleWidth = 10; // twips, half a point

// One table column as parsed from a format entry: its width in twips before any shrinking, the
// alignment of its cells, and whether it may give up width.
struct Column
{
    double width = 0;
    ReportDocument::TextAlign align = ReportDocument::TextAlign::Left;
    bool shrink = false;
};

// Splits at CRLF, LF or CR, and a single trailing line end adds no empty last line. For example,
// "a\nb\n" gives ["a","b"], while both "" and "\n" give [""], so there is always at least one
// line.
QStringList splitLines(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The length of the longest start of text (from "from") that fits in width, at least one character. The
// characters' own advances give a close first guess, so a long word costs a few measures per piece, not one
// per character; measuring the piece itself then corrects for kerning.
qsizetype fittingLength(const QString &text, qsizetype from, double width, const QFontMetricsF &fm)
{
    const qsizetype size = text.size() - from;
    qsizetype n = 0;
    double guess = 0;
    // First guess: add single-character advances until the next character would overflow the
    // width.
    while (n < size) {
        const double advance = fm.horizontalAdvance(text.at(from + n));
        if (guess + advance > width)
            break;
        guess += advance;
        ++n;
    }
    // Shrink while the measured piece is still too wide, as kerning can make a piece wider than
    // the sum of its characters.
    while (n > 1 && fm.horizontalAdvance(text.mid(from, n)) > width)
        --n;
    // Grow while one more character still fits, as the piece can also be narrower than that sum.
    while (n < size && fm.horizontalAdvance(text.mid(from, n + 1)) <= width)
        ++n;
    // A single character wider than the width is still returned, so callers always advance. If the
    // cut would split a surrogate pair, it moves back one character, or forward to include the low
    // half when the piece is only the high surrogate.
    n = std::max<qsizetype>(n, 1);
    // A surrogate pair stays whole.
    if (n < size && text.at(from + n - 1).isHighSurrogate())
        n = n > 1 ? n - 1 : n + 1;
    return n;
}

// Greedy word wrap at blanks; a word wider than the width is broken between characters.
QStringList wrapLine(const QString &line, double width, const QFontMetricsF &fm)
{
    // A line that already fits is returned unchanged, so an empty line gives one empty line.
    if (fm.horizontalAdvance(line) <= width)
        return {line};
    QStringList out;
    QString current;
    const QStringList words = line.split(QLatin1Char(' '));
    for (const QString &word : words) {
        QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= width) {
            current = candidate;
            continue;
        }
        // A word that doesn't join the open line closes that line. The word then starts a new one,
        // cut into fittingLength pieces while it is still too wide on its own.
        if (!current.isEmpty())
            out << current;
        qsizetype from = 0;
        for (;;) {
            const qsizetype n = fittingLength(word, from, width, fm);
            // The word's last piece stays open as current, so the following words can still join
            // it.
            if (from + n >= word.size()) {
                current = word.mid(from);
                break;
            }
            out << word.mid(from, n);
            from += n;
        }
    }
    // The open line is always emitted, so the result has at least one entry.
    out << current;
    return out;
}

// Each hard line end starts a new line, and each line is then wrapped by itself; the result holds
// one entry per drawn line.
QStringList wrapText(const QString &text, double width, const QFontMetricsF &fm)
{
    QStringList out;
    for (const QString &line : splitLines(text))
        out << wrapLine(line, width, fm);
    return out;
}

// "|"-separated cells of one table string row; a row's cells are each followed by "|", so one trailing "|" is
// dropped before splitting.
QStringList splitCells(QString row)
{
    // For example, "a|b|" and "a|b" both give ["a","b"], and "" gives one empty cell.
    if (row.endsWith(QLatin1Char('|')))
        row.chop(1);
    return row.split(QLatin1Char('|'));
}

// Rows are separated by "~". An empty text gives no rows, and a final "~" adds no empty row:
// "A|B|~C|D|~" gives [["A","B"],["C","D"]].
std::vector<QStringList> splitRows(const QString &text)
{
    std::vector<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList parts = text.split(QLatin1Char('~'));
    if (parts.constLast().isEmpty())
        parts.removeLast();
    for (const QString &part : parts)
        rows.push_back(splitCells(part));
    return rows;
}

// Each "|"-separated entry, trimmed, is a width in twips (decimals allowed) with an optional
// alignment mark: "<" or none for left, ">" for right, "^" for centre. A "*" before or after the
// mark lets the column shrink. For example, "*<2000|>1500" gives a shrinkable left column of 2000
// and a right column of 1500. A trailing "~" is ignored. On a bad entry, the columns parsed before
// it stay appended.
bool parseFormat(const QString &format, std::vector<Column> &columns, QString *error)
{
    static const QRegularExpression entryRe(QStringLiteral("^(\\*?)([<>^]?)(\\*?)([0-9]+(?:\\.[0-9]*)?)$"));
    QString f = format;
    if (f.endsWith(QLatin1Char('~')))
        f.chop(1);
    if (f.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("The table format \"%1\" has no column.").arg(format);
        return false;
    }
    for (const QString &entry : f.split(QLatin1Char('|'))) {
        const auto m = entryRe.match(entry.trimmed());
        if (!m.hasMatch()) {
            if (error)
                *error
                    = QStringLiteral("The table format entry \"%1\" is not a width in twips with an optional "
                                     "\"*\" and alignment mark.")
                          .arg(entry);
            return false;
        }
        Column c;
        c.shrink = !m.captured(1).isEmpty() || !m.captured(3).isEmpty();
        const QString mark = m.captured(2);
        c.align = mark == QLatin1String(">") ? ReportDocument::TextAlign::Right
            : mark == QLatin1String("^")     ? ReportDocument::TextAlign::Centre
                                             : ReportDocument::TextAlign::Left;
        c.width = m.captured(4).toDouble();
        columns.push_back(c);
    }
    return true;
}

// Column widths as laid out: "*" columns give up width when the table is wider than the usable width.
std::vector<double> resolvedWidths(const std::vector<Column> &columns, double usable)
{
    std::vector<double> widths;
    double total = 0, starred = 0;
    for (const Column &c : columns) {
        widths.push_back(c.width);
        total += c.width;
        if (c.shrink)
            starred += c.width;
    }
    // The excess, total minus usable, is taken from the starred columns in proportion to their
    // widths. For example, with usable 9360, a fixed 6000 and a starred 4000, the excess is 640,
    // the factor is 0.84, and the starred column becomes 3360. When the starred columns can't
    // absorb the excess, the factor is 0 and the fixed columns still overflow.
    if (total > usable && starred > 0) {
        const double factor = std::max(0.0, (starred - (total - usable)) / starred);
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].shrink)
                widths[i] *= factor;
    }
    return widths;
}

// Gives the x of a text of textWidth aligned within a span; when centred or right-aligned, text
// wider than the span starts left of the span.
double alignedX(double left, double width, double textWidth, ReportDocument::TextAlign align)
{
    switch (align) {
    case ReportDocument::TextAlign::Centre:
        return left + (width - textWidth) / 2;
    case ReportDocument::TextAlign::Right:
        return left + width - textWidth;
    case ReportDocument::TextAlign::Left:
        break;
    }
    return left;
}

// A picture's box in twips, narrowed to the usable width with its proportions.
QSizeF fittedPicture(const QSizeF &size, double usable)
{
    // A picture is only ever narrowed, never enlarged. For example, 12000 x 6000 twips in a usable
    // width of 9360 becomes 9360 x 4680.
    return size.width() > usable ? QSizeF(usable, size.height() * usable / size.width()) : size;
}

// The pixel size is in twips, matching the layout's coordinates. Hinting is off, so glyphs are not
// fitted to a pixel grid, and the serif style hint guides Qt's fallback when the named family is
// absent.
QFont makeFont(bool bold)
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(kFontTwips);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleHint(QFont::Serif);
    return f;
}

} // namespace

// One unit of content in document order; kind decides which fields are used. Table rows are padded
// to the column count when added, so layout and toRtf can index each row by any column.
struct ReportDocument::Block
{
    enum Kind { Paragraph, Table, PageBreak, Picture } kind = Paragraph;
    QString text; // paragraph
    TextAlign align = TextAlign::Left;
    bool bold = false;
    std::vector<Column> columns; // table
    std::vector<QStringList> rows; // table, row 0 the bold first row
    // Copied from the current border setting when the table is created; only the values 8 and 10
    // occur.
    int border = 10;
    QByteArray png; // picture
    // Ops of the cached layout point at this image. Every method that changes m_blocks resets the
    // layout, so no page keeps a pointer into a moved Block.
    QImage image; // picture, decoded once
    QSizeF twips; // picture
};

namespace {

// One drawing step on a laid-out page, in twips: a rule when isLine is set, a picture when image
// is set, and text at pos otherwise.
struct Op
{
    bool isLine = false;
    const QImage *image = nullptr; // a picture drawn in rect
    QRectF rect;
    bool bold = false;
    QPointF pos; // text: left end of the baseline
    QString text;
    QLineF line;
};

} // namespace

// The pages of drawing steps, plus the body font's line height and ascent, which pageTextItems
// uses to turn baselines into boxes.
struct ReportDocument::Layout
{
    std::vector<std::vector<Op>> pages;
    double lineHeight = 0;
    double ascent = 0;
};

// US Letter, portrait, with 72 pt margins: a 12240 x 15840 twip page with 1440 twip margins.
ReportDocument::ReportDocument()
    : ReportDocument(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                 QMarginsF(72, 72, 72, 72), QPageLayout::Point))
{
}

ReportDocument::ReportDocument(const QPageLayout &layout)
    : m_pageLayout(layout)
{
}

ReportDocument::~ReportDocument() = default;

// Page size and margins decide wrapping and page breaks, so the cached pages are dropped.
void ReportDocument::setPageLayout(const QPageLayout &layout)
{
    m_pageLayout = layout;
    invalidate();
}

QPageLayout ReportDocument::pageLayout() const
{
    return m_pageLayout;
}

// Points times 20 gives twips, so a 612 pt wide page is 12240. The margin getters below convert
// the same way.
int ReportDocument::pageWidth() const
{
    return qRound(m_pageLayout.fullRect(QPageLayout::Point).width() * 20);
}

int ReportDocument::pageHeight() const
{
    return qRound(m_pageLayout.fullRect(QPageLayout::Point).height() * 20);
}

int ReportDocument::leftMargin() const
{
    return qRound(m_pageLayout.margins(QPageLayout::Point).left() * 20);
}

int ReportDocument::rightMargin() const
{
    return qRound(m_pageLayout.margins(QPageLayout::Point).right() * 20);
}

int ReportDocument::topMargin() const
{
    return qRound(m_pageLayout.margins(QPageLayout::Point).top() * 20);
}

int ReportDocument::bottomMargin() const
{
    return qRound(m_pageLayout.margins(QPageLayout::Point).bottom() * 20);
}

// Empties the content and resets the style settings to their defaults, but keeps the page layout.
void ReportDocument::startDocument()
{
    m_blocks.clear();
    m_pageLine.clear();
    m_align = TextAlign::Left;
    m_bold = false;
    m_border = 10;
    invalidate();
}

void ReportDocument::setPageLine(const QString &line)
{
    m_pageLine = line;
    invalidate();
}

QString ReportDocument::pageLine() const
{
    return m_pageLine;
}

// Every "%d" becomes the page number; for example, "Report|Page %d" on page 3 gives "Report|Page
// 3".
QString ReportDocument::pageLineText(int page) const
{
    QString text = m_pageLine;
    return text.replace(QLatin1String("%d"), QString::number(page));
}

// Alignment and bold apply only to later addText calls. Existing blocks are unchanged, so there is
// nothing to invalidate.
void ReportDocument::setTextAlign(TextAlign align)
{
    m_align = align;
}

void ReportDocument::setBold(bool bold)
{
    m_bold = bold;
}

// Each line of the text becomes its own paragraph, so an empty text still adds one empty line.
void ReportDocument::addText(const QString &text)
{
    for (const QString &line : splitLines(text)) {
        Block b;
        b.kind = Block::Paragraph;
        b.text = line;
        b.align = m_align;
        b.bold = m_bold;
        m_blocks.push_back(std::move(b));
    }
    invalidate();
}

// Any style other than 8 is kept as 10. With 8, every row gets a rule below it; with 10, only the
// first row and the table's foot do, both in layout and in RTF.
void ReportDocument::setTableBorder(int style)
{
    m_border = style == 8 ? 8 : 10;
}

// The header rows are used only for a new table. With continuation, the body rows go onto the last
// block if it is a table. Otherwise a new table starts, and its first body row becomes the bold
// first row.
bool ReportDocument::addTable(const QString &format, const QString &header, const QString &body,
                              bool continuation, QString *error)
{
    std::vector<QStringList> rows;
    if (!continuation)
        rows = splitRows(header);
    for (QStringList &row : splitRows(body))
        rows.push_back(std::move(row));
    return appendRows(format, std::move(rows), continuation, error);
}

// Continues the last table with one row. If the last block is not a table, the row starts a new
// table as its bold first row.
bool ReportDocument::addTableRow(const QString &format, const QStringList &cells, QString *error)
{
    return appendRows(format, {cells}, true, error);
}

// The format is always parsed, so a bad format fails even when appending. An appended row,
// however, is checked against the existing table's column count, not the new format's.
bool ReportDocument::appendRows(const QString &format, std::vector<QStringList> rows, bool continuation,
                                QString *error)
{
    std::vector<Column> columns;
    if (!parseFormat(format, columns, error))
        return false;
    const bool append = continuation && !m_blocks.empty() && m_blocks.back().kind == Block::Table;
    const size_t n = append ? m_blocks.back().columns.size() : columns.size();
    for (QStringList &row : rows) {
        // Nothing is added when any row has too many cells: with 2 columns, "a|b|c" fails, while
        // "a" is padded to ["a",""].
        if (size_t(row.size()) > n) {
            if (error)
                *error = QStringLiteral("The table row \"%1\" has %2 cells for %3 columns.")
                             .arg(row.join(QLatin1Char('|')))
                             .arg(row.size())
                             .arg(n);
            return false;
        }
        while (size_t(row.size()) < n)
            row << QString();
    }
    if (append) {
        auto &target = m_blocks.back().rows;
        target.insert(target.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    } else {
        Block b;
        b.kind = Block::Table;
        b.columns = std::move(columns);
        b.rows = std::move(rows);
        b.border = m_border;
        m_blocks.push_back(std::move(b));
    }
    invalidate();
    return true;
}

// Fails without adding anything when the size is not positive or the bytes don't decode as an
// image.
bool ReportDocument::addPicture(const QByteArray &bytes, int widthTwips, int heightTwips, QString *error)
{
    if (widthTwips <= 0 || heightTwips <= 0) {
        if (error)
            *error = QStringLiteral("The picture size %1 x %2 twips is not positive.")
                         .arg(widthTwips)
                         .arg(heightTwips);
        return false;
    }
    Block b;
    b.kind = Block::Picture;
    if (!b.image.loadFromData(bytes)) {
        if (error)
            *error = QStringLiteral("The picture of %1 bytes is not a picture file.").arg(bytes.size());
        return false;
    }
    b.png = bytes;
    // Bytes without the PNG signature are re-encoded from the decoded image, so png always holds
    // PNG data.
    if (!bytes.startsWith("\x89PNG")) {
        // The RTF file keeps PNG only.
        b.png.clear();
        QBuffer buffer(&b.png);
        buffer.open(QIODevice::WriteOnly);
        b.image.save(&buffer, "PNG");
    }
    b.twips = QSizeF(widthTwips, heightTwips);
    m_blocks.push_back(std::move(b));
    invalidate();
    return true;
}

// Both the layout and the RTF ignore a break when nothing has been placed since the last page
// start, so repeated breaks make no blank page.
void ReportDocument::newPage()
{
    Block b;
    b.kind = Block::PageBreak;
    m_blocks.push_back(std::move(b));
    invalidate();
}

QFont ReportDocument::bodyFont() const
{
    return makeFont(false);
}

QFont ReportDocument::boldFont() const
{
    return makeFont(true);
}

// Gives the width a column needs to show the text on one line; for example, an advance of 1000
// gives 1120. This matches layout(), which wraps a cell at its width minus twice kCellPadX.
double ReportDocument::cellWidth(const QString &text, bool bold) const
{
    return QFontMetricsF(bold ? boldFont() : bodyFont()).horizontalAdvance(text) + 2 * kCellPadX;
}

// The next layout() call rebuilds the pages from the current blocks and page layout.
void ReportDocument::invalidate()
{
    m_layout.reset();
}

// Returns the cached pages, or builds them from the blocks, top to bottom from contentTop. A piece
// that would cross bottom starts a new page only when the current page already has content, so
// oversized content is placed instead of looping forever.
const ReportDocument::Layout &ReportDocument::layout() const
{
    if (m_layout)
        return *m_layout;
    auto result = std::make_unique<Layout>();
    const QFontMetricsF fmNormal(bodyFont());
    const QFontMetricsF fmBold(boldFont());
    const double lineH = fmNormal.lineSpacing();
    const double ascent = fmNormal.ascent();
    result->lineHeight = lineH;
    result->ascent = ascent;
    const double left = leftMargin();
    const double right = pageWidth() - rightMargin();
    // At least 1, so wrap widths and picture fitting never see zero or a negative width.
    const double usable = std::max(1.0, right - left);
    const double bottom = pageHeight() - bottomMargin();
    // The page line sits in the top margin when it has room for it, else on the first lines of the page.
    const bool lineInMargin = m_pageLine.isEmpty() || topMargin() >= 2 * lineH;
    // When the page line doesn't fit in the margin, two line heights at the top of every page are
    // kept for it.
    const double contentTop = topMargin() + (lineInMargin ? 0 : 2 * lineH);

    std::vector<Op> *ops = nullptr;
    double y = contentTop;
    bool pageHasContent = false;
    auto addText = [&](double x, double baseline, const QString &text, bool bold) {
        Op op;
        op.pos = QPointF(x, baseline);
        op.text = text;
        op.bold = bold;
        ops->push_back(std::move(op));
    };
    auto addLine = [&](double x1, double y1, double x2, double y2) {
        Op op;
        op.isLine = true;
        op.line = QLineF(x1, y1, x2, y2);
        ops->push_back(std::move(op));
    };
    // Opens a new page list and resets y. The page line is split at "|" into at most three parts,
    // drawn left, centred and right, and further parts are dropped. In the margin, its line is
    // centred vertically; otherwise, it takes the first reserved line.
    auto startPage = [&] {
        result->pages.emplace_back();
        ops = &result->pages.back();
        y = contentTop;
        pageHasContent = false;
        if (m_pageLine.isEmpty())
            return;
        const int page = int(result->pages.size());
        const QStringList parts = pageLineText(page).split(QLatin1Char('|'));
        const double baseline = (lineInMargin ? (topMargin() - lineH) / 2 : topMargin()) + ascent;
        for (int i = 0; i < parts.size() && i < 3; ++i) {
            const TextAlign align = i == 0 ? TextAlign::Left : i == 1 ? TextAlign::Centre : TextAlign::Right;
            addText(alignedX(left, usable, fmNormal.horizontalAdvance(parts[i]), align), baseline, parts[i],
                    false);
        }
    };
    // The first page always exists, so even an empty document has one page.
    startPage();

    for (const Block &block : m_blocks) {
        if (block.kind == Block::PageBreak) {
            if (pageHasContent)
                startPage();
            continue;
        }
        if (block.kind == Block::Picture) {
            const QSizeF size = fittedPicture(block.twips, usable);
            // A picture that doesn't fit below y moves to a new page. On an empty page, it is
            // placed even if it is taller than the page.
            if (y + size.height() > bottom && pageHasContent)
                startPage();
            Op op;
            op.image = &block.image;
            op.rect = QRectF(QPointF(left, y), size);
            ops->push_back(std::move(op));
            y += size.height();
            pageHasContent = true;
            continue;
        }
        if (block.kind == Block::Paragraph) {
            const QFontMetricsF &fm = block.bold ? fmBold : fmNormal;
            // Each wrapped line checks the page foot for itself, so a long paragraph continues
            // over pages line by line.
            for (const QString &line : wrapText(block.text, usable, fm)) {
                if (y + lineH > bottom && pageHasContent)
                    startPage();
                addText(alignedX(left, usable, fm.horizontalAdvance(line), block.align), y + ascent, line,
                        block.bold);
                y += lineH;
                pageHasContent = true;
            }
            continue;
        }
        // Table: rows laid out once, drawn where they fall; row 0 repeated on every further page.
        const std::vector<double> widths = resolvedWidths(block.columns, usable);
        // The sum of the resolved widths; it can reach past the right margin when the fixed
        // columns alone are too wide.
        double tableRight = left;
        for (double w : widths)
            tableRight += w;
        struct Measured
        {
            std::vector<QStringList> cells;
            size_t lines = 1; // of the cell with the most
            double height = 0;
        };
        // Wraps each cell to its column width less the padding. The row's height is its tallest
        // cell's line count times lineH plus 60; for example, cells of 1 and 3 lines give 3*lineH
        // + 60.
        auto measure = [&](const QStringList &row, bool bold) {
            const QFontMetricsF &fm = bold ? fmBold : fmNormal;
            Measured m;
            for (size_t c = 0; c < widths.size(); ++c) {
                m.cells.push_back(wrapText(row[c], std::max(1.0, widths[c] - 2 * kCellPadX), fm));
                m.lines = std::max(m.lines, size_t(m.cells.back().size()));
            }
            m.height = double(m.lines) * lineH + 2 * kCellPadY;
            return m;
        };
        // The first row is measured once, in bold; an empty table has no row to draw.
        const Measured head = block.rows.empty() ? Measured() : measure(block.rows[0], true);
        // segmentOpen marks a run of rows on this page whose top rule is already drawn.
        // bottomDrawn tells closeSegment that the last row already drew the rule under it.
        bool segmentOpen = false;
        bool bottomDrawn = false;
        auto closeSegment = [&] {
            if (segmentOpen && !bottomDrawn)
                addLine(left, y, tableRight, y);
            segmentOpen = false;
        };
        // Draws the lines from..from + count of each cell of a row.
        auto drawRow = [&](const Measured &row, size_t from, size_t count, bool bold, bool ruleBelow) {
            if (!segmentOpen)
                addLine(left, y, tableRight, y);
            segmentOpen = true;
            const double h = double(count) * lineH + 2 * kCellPadY;
            const QFontMetricsF &fm = bold ? fmBold : fmNormal;
            double x = left;
            for (size_t c = 0; c < widths.size(); ++c) {
                double baseline = y + kCellPadY + ascent;
                const QStringList &lines = row.cells[c];
                for (size_t l = from; l < from + count && l < size_t(lines.size()); ++l) {
                    const QString &line = lines.at(qsizetype(l));
                    addText(alignedX(x + kCellPadX, widths[c] - 2 * kCellPadX, fm.horizontalAdvance(line),
                                     block.columns[c].align),
                            baseline, line, bold);
                    baseline += lineH;
                }
                x += widths[c];
            }
            addLine(left, y, left, y + h);
            addLine(tableRight, y, tableRight, y + h);
            y += h;
            bottomDrawn = ruleBelow;
            if (ruleBelow)
                addLine(left, y, tableRight, y);
            pageHasContent = true;
        };
        // Closes the segment with its bottom rule, then repeats the bold first row on a new page.
        auto continueOnNewPage = [&] {
            closeSegment();
            startPage();
            drawRow(head, 0, head.lines, true, true);
        };
        // The room a page has for a row below the repeated first row.
        const double pageRoom = bottom - contentTop - head.height;
        for (size_t r = 0; r < block.rows.size(); ++r) {
            if (r == 0) {
                // The first row keeps with the row after it.
                double need = head.height;
                if (block.rows.size() > 1)
                    need += std::min(measure(block.rows[1], false).height, pageRoom);
                // The first row moves to a new page unless it fits together with the next row,
                // whose height is capped at pageRoom, so it is not left alone at a page foot.
                if (y + need > bottom && pageHasContent)
                    startPage();
                drawRow(head, 0, head.lines, true, true);
                continue;
            }
            const Measured row = measure(block.rows[r], false);
            // A row that fits on a page but not in the rest of this one moves whole to a new page.
            // A row taller than pageRoom starts here and is split.
            if (y + row.height > bottom && pageHasContent && row.height <= pageRoom)
                continueOnNewPage();
            // A row taller than a page goes on over as many pages as it needs, its lines split between them:
            // nothing runs off the paper.
            size_t from = 0;
            while (from < row.lines) {
                // Room for text below y after the padding; for example, a room of 700 with a lineH
                // of 250 fits 2 lines.
                const double room = bottom - y - 2 * kCellPadY;
                size_t fit = room >= lineH ? size_t(std::floor(room / lineH)) : 0;
                if (fit == 0) {
                    // With no room, move on unless the page holds only the repeated first row,
                    // which would loop forever; then one line is forced.
                    if (pageHasContent && y > contentTop + head.height) {
                        continueOnNewPage();
                        continue;
                    }
                    fit = 1; // a page with no room for one line still shows one, as any text does
                }
                const size_t count = std::min(fit, row.lines - from);
                const bool last = from + count == row.lines;
                // The pieces before the last have no rule below, since continueOnNewPage closes
                // their segment. The last piece gets a rule only in border style 8.
                drawRow(row, from, count, false, last && block.border == 8);
                from += count;
                if (!last)
                    continueOnNewPage();
            }
        }
        // Draws the table's foot rule unless the last row already drew one.
        closeSegment();
    }
    m_layout = std::move(result);
    return *m_layout;
}

// Builds the layout if needed; the count is always at least 1.
int ReportDocument::pageCount() const
{
    return int(layout().pages.size());
}

// Pages are 1-based. Each text box starts one ascent above its baseline, is one line high, and is
// as wide as the text's advance in its font. Rules and pictures are left out, and an out-of-range
// page gives an empty list.
std::vector<ReportDocument::TextItem> ReportDocument::pageTextItems(int page) const
{
    const Layout &l = layout();
    std::vector<TextItem> items;
    if (page < 1 || page > int(l.pages.size()))
        return items;
    const QFontMetricsF fmNormal(bodyFont());
    const QFontMetricsF fmBold(boldFont());
    for (const Op &op : l.pages[size_t(page - 1)]) {
        if (op.isLine || op.image)
            continue;
        const double width = (op.bold ? fmBold : fmNormal).horizontalAdvance(op.text);
        items.push_back({op.text, QRectF(op.pos.x(), op.pos.y() - l.ascent, width, l.lineHeight), op.bold});
    }
    return items;
}

// Boxes in twips of the pictures on a 1-based page; an out-of-range page gives an empty list.
std::vector<QRectF> ReportDocument::pagePictures(int page) const
{
    const Layout &l = layout();
    std::vector<QRectF> boxes;
    if (page < 1 || page > int(l.pages.size()))
        return boxes;
    for (const Op &op : l.pages[size_t(page - 1)]) {
        if (op.image)
            boxes.push_back(op.rect);
    }
    return boxes;
}

// Translates and scales twips onto target, so the same steps draw a preview of any size or a
// printer sheet. It fills white, then draws the steps in order, switching fonts only when boldness
// changes. save and restore leave the caller's painter state as it was.
void ReportDocument::paintPage(QPainter &painter, int page, const QRectF &target) const
{
    const Layout &l = layout();
    if (page < 1 || page > int(l.pages.size()) || pageWidth() <= 0 || pageHeight() <= 0)
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / pageWidth(), target.height() / pageHeight());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(0, 0, pageWidth(), pageHeight()), Qt::white);
    painter.setPen(QPen(Qt::black, kRuleWidth));
    const QFont normal = bodyFont();
    const QFont bold = boldFont();
    bool currentBold = false;
    painter.setFont(normal);
    for (const Op &op : l.pages[size_t(page - 1)]) {
        if (op.isLine) {
            painter.drawLine(op.line);
            continue;
        }
        if (op.image) {
            painter.drawImage(op.rect, *op.image);
            continue;
        }
        if (op.bold != currentBold) {
            currentBold = op.bold;
            painter.setFont(currentBold ? bold : normal);
        }
        painter.drawText(op.pos, op.text);
    }
    painter.restore();
}

// Clamps the range to 1..pageCount; an empty range makes the list overload return false.
bool ReportDocument::printTo(QPagedPaintDevice &device, int first, int last) const
{
    QList<int> pages;
    for (int page = std::max(first, 1); page <= std::min(last, pageCount()); ++page)
        pages << page;
    return printTo(device, pages);
}

// Out-of-range pages are dropped, and the remaining order and any duplicates are printed as given.
// It returns false with no page left, when the painter can't begin, or when a new page fails;
// otherwise it returns painter.end().
bool ReportDocument::printTo(QPagedPaintDevice &device, const QList<int> &pages) const
{
    QList<int> wanted;
    for (int page : pages) {
        if (page >= 1 && page <= pageCount())
            wanted << page;
    }
    if (wanted.isEmpty())
        return false;
    // Our margins are part of the page we paint, so the device gets none of its own.
    QPageLayout full(m_pageLayout.pageSize(), m_pageLayout.orientation(), QMarginsF(0, 0, 0, 0),
                     QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    // Full-page mode lets device.width() and height() span the whole sheet, which paintPage fills.
    full.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(full);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    bool first = true;
    for (int page : std::as_const(wanted)) {
        // begin already opened the first sheet, so a new page is needed only before each later
        // one.
        if (!first && !device.newPage())
            return false;
        first = false;
        paintPage(painter, page, QRectF(0, 0, device.width(), device.height()));
    }
    return painter.end();
}

namespace {

// Unicode -> Windows-1252 byte for the characters 128-255 of that code page, from Qt's own codec.
const QHash<char16_t, uchar> &cp1252Bytes()
{
    static const QHash<char16_t, uchar> table = [] {
        QHash<char16_t, uchar> t;
        QStringDecoder decoder("windows-1252");
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString s = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1))
                                                : (b >= 0xA0 ? QString(QChar(b)) : QString());
            decoder.resetState();
            if (s.size() != 1 || s[0] == QChar::ReplacementCharacter
                || (s[0].unicode() >= 0x80 && s[0].unicode() < 0xA0))
                continue;
            t.insert(s[0].unicode(), uchar(b));
        }
        return t;
    }();
    return table;
}

void appendEscaped(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const auto &table = cp1252Bytes();
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue; // other control characters have no place in the text
        } else if (u < 0x80) {
            out += char(u);
        } else if (auto it = table.constFind(u); it != table.constEnd()) {
            out += "\\'";
            out += hex[*it >> 4];
            out += hex[*it & 0xF];
        } else {
            // \uN takes a signed 16-bit number; the "?" is what a reader without Unicode shows (\uc1). The
            // group ends the skipping of that fallback, for readers that skip too much after \uN.
            out += "{\\u";
            out += QByteArray::number(qint16(u));
            out += "?}";
        }
    }
}

// Text with line ends as RTF line breaks inside one paragraph or cell.
void appendLines(QByteArray &out, const QString &text)
{
    // No \line follows the last line, since splitLines drops a final line end.
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\\line ";
        appendEscaped(out, lines[i]);
    }
}

const char *alignWord(ReportDocument::TextAlign align)
{
    switch (align) {
    case ReportDocument::TextAlign::Centre:
        return "\\qc";
    case ReportDocument::TextAlign::Right:
        return "\\qr";
    case ReportDocument::TextAlign::Left:
        break;
    }
    return "\\ql";
}

} // namespace

// Writes the document as RTF from the blocks, not from the layout: page size and margins in twips,
// the page line as a header, then each block in order. \fs22 is 11 pt in half-points, matching the
// layout font.
QByteArray ReportDocument::toRtf() const
{
    const int usable = std::max(1, pageWidth() - leftMargin() - rightMargin());
    QByteArray out;
    out.reserve(int(m_blocks.size()) * 64 + 1024);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
           "{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}}\n";
    out += "\\paperw" + QByteArray::number(pageWidth()) + "\\paperh" + QByteArray::number(pageHeight());
    out += "\\margl" + QByteArray::number(leftMargin()) + "\\margr" + QByteArray::number(rightMargin());
    out += "\\margt" + QByteArray::number(topMargin()) + "\\margb" + QByteArray::number(bottomMargin());
    if (m_pageLayout.orientation() == QPageLayout::Landscape)
        out += "\\landscape";
    // Places the header half the top margin down, less half the 220-twip font size, centring it in
    // the margin as the layout does, and never negative: a 1440 margin gives 610.
    out += "\\headery" + QByteArray::number(std::max(0, topMargin() / 2 - 110)) + "\n";
    if (!m_pageLine.isEmpty()) {
        // A centred tab stop at half the usable width and a right tab stop at its end put the
        // three page-line parts left, centre and right.
        out += "{\\header\\pard\\plain\\f0\\fs22\\tqc\\tx" + QByteArray::number(usable / 2) + "\\tqr\\tx"
            + QByteArray::number(usable) + " ";
        const QStringList parts = m_pageLine.split(QLatin1Char('|'));
        for (int i = 0; i < parts.size() && i < 3; ++i) {
            if (i > 0)
                out += "\\tab ";
            // Each "%d" becomes a PAGE field, showing "1" until the reader updates it.
            const QStringList pieces = parts[i].split(QLatin1String("%d"));
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                if (k > 0)
                    out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
                appendEscaped(out, pieces[k]);
            }
        }
        out += "\\par}\n";
    }
    bool contentSinceBreak = false;
    for (const Block &block : m_blocks) {
        switch (block.kind) {
        case Block::PageBreak:
            if (contentSinceBreak)
                out += "\\page\n";
            contentSinceBreak = false;
            break;
        case Block::Picture: {
            // picw and pich give the image in pixels; the goal size is the twip box, fitted as in
            // the layout.
            const QSizeF size = fittedPicture(block.twips, usable);
            out += "\\pard\\plain\\f0\\fs22\\ql {\\pict\\pngblip\\picw"
                + QByteArray::number(block.image.width()) + "\\pich"
                + QByteArray::number(block.image.height()) + "\\picwgoal"
                + QByteArray::number(qRound(size.width())) + "\\pichgoal"
                + QByteArray::number(qRound(size.height())) + "\n";
            const QByteArray hex = block.png.toHex();
            // Lines of 128 hex digits keep the file's lines short; RTF readers skip line ends
            // inside picture data.
            for (qsizetype i = 0; i < hex.size(); i += 128)
                out += hex.mid(i, 128) + "\n";
            out += "}\\par\n";
            contentSinceBreak = true;
            break;
        }
        case Block::Paragraph:
            out += "\\pard\\plain\\f0\\fs22";
            out += alignWord(block.align);
            out += block.bold ? "\\b " : " ";
            appendEscaped(out, block.text);
            out += "\\par\n";
            contentSinceBreak = true;
            break;
        case Block::Table: {
            // Widths are resolved as in the layout. \trhdr makes the reader repeat the first row,
            // \trgaph equals kCellPadX, and each \cellx is a running right edge: widths 2000 and
            // 1500 give \cellx2000 and \cellx3500. Borders follow the layout's rules: a top border
            // on the first row, left and right on the outer cells, and a bottom border on the
            // first and last rows, or on every row in style 8.
            const std::vector<double> widths = resolvedWidths(block.columns, usable);
            const size_t n = widths.size();
            for (size_t r = 0; r < block.rows.size(); ++r) {
                const bool last = r + 1 == block.rows.size();
                out += "\\trowd\\trgaph" + QByteArray::number(int(kCellPadX)) + "\\trleft0";
                if (r == 0)
                    out += "\\trhdr";
                double x = 0;
                for (size_t c = 0; c < n; ++c) {
                    if (r == 0)
                        out += "\\clbrdrt\\brdrs\\brdrw10";
                    if (c == 0)
                        out += "\\clbrdrl\\brdrs\\brdrw10";
                    if (c + 1 == n)
                        out += "\\clbrdrr\\brdrs\\brdrw10";
                    if (r == 0 || last || block.border == 8)
                        out += "\\clbrdrb\\brdrs\\brdrw10";
                    x += widths[c];
                    out += "\\cellx" + QByteArray::number(qRound(x));
                }
                out += "\n";
                for (size_t c = 0; c < n; ++c) {
                    out += "\\pard\\plain\\intbl\\f0\\fs22";
                    out += alignWord(block.columns[c].align);
                    out += r == 0 ? "\\b " : " ";
                    // Line ends in a cell become \line inside that one cell; rows were padded, so
                    // index c always exists.
                    appendLines(out, block.rows[r][qsizetype(c)]);
                    out += "\\cell\n";
                }
                out += "\\row\n";
            }
            contentSinceBreak = true;
            break;
        }
        }
    }
    out += "}\n";
    return out;
}

// Hands the RTF bytes, the access mode and the error pointer to platform::writeFileAtomically and
// returns its result.
bool ReportDocument::writeRtf(const QString &path, QString *error, platform::FileAccess access) const
{
    return platform::writeFileAtomically(path, toRtf(), error, nullptr, access);
}

} // namespace reports
