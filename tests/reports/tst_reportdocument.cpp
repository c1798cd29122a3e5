/*
 * Tests for ReportDocument. Each test fills a document through its text, table, picture and
 * page-break calls. It then checks the result four ways: the laid-out pages from pageTextItems and
 * pagePictures, the pixels from paintPage, the PDFs from printTo, and the RTF from toRtf and
 * writeRtf, which the readback helpers parse back into text or a page count. Page positions are
 * compared in twips, where 1440 is one inch. Most tests begin with startWithTitle, so page one
 * starts with three page line items, then the title, then an empty line. Later pages start with
 * just the three page line items, and the item indexes used below depend on this.
 */
#include "ReadBack.h"
#include "ReportDocument.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using reports::ReportDocument;

namespace {

// Three parts joined by '|', which the tests expect as three separate items on each page; "%d"
// becomes the page number, so page one shows "Page 1".
const QString kPageLine = QStringLiteral("Quandrivol Zuza|12/13/2026|Page %d");

// Letter with one inch margins, or a paper whose usable width is the given number of twips.
QPageLayout layoutWithUsableWidth(int usableTwips)
{
    // Paper width in points is the usable twips plus two one-inch margins, divided by 20. For
    // 10000 twips this gives (10000 + 2880) / 20 = 644 pt; the height of 792 pt is 11 inches.
    const double widthPt = (usableTwips + 2 * 1440) / 20.0;
    // ExactMatch keeps the computed custom size instead of snapping it to the nearest standard
    // paper size.
    return QPageLayout(QPageSize(QSizeF(widthPt, 792), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
}

// Keeps the order pageTextItems returns, which the index-based checks treat as layout order: page
// line first, then the body top to bottom.
QStringList pageTexts(const ReportDocument &doc, int page)
{
    QStringList texts;
    for (const auto &item : doc.pageTextItems(page))
        texts << item.text;
    return texts;
}

// Pages are numbered from 1 through pageCount inclusive.
QStringList allTexts(const ReportDocument &doc)
{
    QStringList texts;
    for (int p = 1; p <= doc.pageCount(); ++p)
        texts << pageTexts(doc, p);
    return texts;
}

// The document start that the reports share: page line and a centred bold title.
void startWithTitle(ReportDocument &doc, const QString &title)
{
    // startDocument comes first so that no page line, bold state or border style from earlier use
    // carries over, as startDocumentClears checks.
    doc.startDocument();
    doc.setPageLine(kPageLine);
    doc.setTextAlign(ReportDocument::TextAlign::Centre);
    doc.setBold(true);
    // The two CR LF pairs end the title line and add an empty line after it; that empty line is
    // the fifth item titleOnly expects.
    doc.addText(title + QStringLiteral("\r\n\r\n"));
    // Bold and alignment are reset so that whatever a test adds next is plain and left aligned.
    doc.setBold(false);
    doc.setTextAlign(ReportDocument::TextAlign::Left);
}

// A picture file of one colour.
QByteArray pngOf(int width, int height, const QColor &colour)
{
    // RGB32 has no alpha, so the colour read back from a painted page matches the fill exactly.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // These PNG bytes are what the picture test later expects to find hex-encoded in the RTF.
    image.save(&buffer, "PNG");
    return png;
}

QString recordText(int i)
{
    // Both "%1" markers take the same number: for i = 2 this gives "Record 2" and "$2,000.00". The
    // '%' in "6.5%" stays as it is, because a CR follows it rather than a digit.
    return QStringLiteral("Loan Name: Record %1\r\nPrice: $%1,000.00\r\nRate: 6.5%\r\n\r\n").arg(i);
}

// The cell right edges of the RTF's first table row, in twips.
QList<int> firstRowCellEdges(const QByteArray &rtf)
{
    const QString text = QString::fromLatin1(rtf);
    // The row is the text from the first "\trowd" up to the end of that line, which is assumed to
    // hold the whole row definition.
    const qsizetype start = text.indexOf(QLatin1String("\\trowd"));
    const QString row = text.mid(start, text.indexOf(QLatin1Char('\n'), start) - start);
    // In the pattern, the four backslashes of the C++ literal become an escaped backslash, so it
    // matches a literal "\cellx" followed by digits.
    static const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
    QList<int> edges;
    // For a row holding "\cellx3333\cellx6666", this gives [3333, 6666]; the edges are cumulative
    // distances from the left margin.
    for (const auto &m : cellx.globalMatch(row))
        edges << m.captured(1).toInt();
    return edges;
}

} // namespace

// Each private slot is one test case run by QTEST_MAIN; a slot ending in "_data" supplies the rows
// its partner slot fetches with QFETCH.
class tst_ReportDocument : public QObject
{
    Q_OBJECT
private slots:
    void fontIsLiberationSerif()
    {
        ReportDocument doc;
        // QFontInfo reports the font actually resolved, so this fails if the family is missing and
        // a substitute gets used.
        QCOMPARE(QFontInfo(doc.bodyFont()).family(), QStringLiteral("Liberation Serif"));
        QVERIFY(QFontInfo(doc.boldFont()).bold());
    }

    void pageMeasures()
    {
        ReportDocument doc;
        // 8.5 in × 1440 = 12240 twips; the height is 11 in × 1440 = 15840.
        QCOMPARE(doc.pageWidth(), 12240); // Letter, 8.5 in
        QCOMPARE(doc.pageHeight(), 15840);
        QCOMPARE(doc.leftMargin(), 1440);
        QCOMPARE(doc.rightMargin(), 1440);
        doc.setPageLayout(layoutWithUsableWidth(10000));
        // The custom paper is 12880 twips wide, and 12880 − 1440 − 1440 = 10000.
        QCOMPARE(doc.pageWidth() - doc.leftMargin() - doc.rightMargin(), 10000);
    }

    // A detailed report whose records each start a new page: breaks between records, none before the first.
    void forcedBreaks_data()
    {
        // newPage chooses whether a break goes between records; pages is the page count expected
        // as a result.
        QTest::addColumn<bool>("newPage");
        QTest::addColumn<int>("pages");
        QTest::newRow("a page per record") << true << 3;
        QTest::newRow("records follow each other") << false << 1;
    }
    void forcedBreaks()
    {
        QFETCH(bool, newPage);
        QFETCH(int, pages);
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol Detailed Report"));
        // The flag skips the break before the first record, so the title and record 1 share page
        // one.
        bool first = true;
        for (int i = 1; i <= 3; ++i) {
            if (newPage && !first)
                doc.newPage();
            first = false;
            // Each record is an empty line, the record lines, and a line of 31 underscores used as
            // a separator.
            doc.addText(QStringLiteral("\r\n") + recordText(i) + QString(31, QLatin1Char('_'))
                        + QStringLiteral("\r\n"));
        }
        QCOMPARE(doc.pageCount(), pages);
        const QStringList page1 = pageTexts(doc, 1);
        // The first four items are the three page line parts, then the title.
        QCOMPARE(page1.mid(0, 4),
                 QStringList({"Quandrivol Zuza", "12/13/2026", "Page 1", "Quandrivol Detailed Report"}));
        QVERIFY(page1.contains("Loan Name: Record 1"));
        if (newPage) {
            for (int p = 2; p <= 3; ++p) {
                const QStringList texts = pageTexts(doc, p);
                QCOMPARE(texts.mid(0, 3),
                         QStringList({"Quandrivol Zuza", "12/13/2026", QStringLiteral("Page %1").arg(p)}));
                QVERIFY(texts.contains(QStringLiteral("Loan Name: Record %1").arg(p)));
                // The record before belongs only to the previous page, so each break falls exactly
                // between records.
                QVERIFY(!texts.contains(QStringLiteral("Loan Name: Record %1").arg(p - 1)));
            }
        } else {
            // QStringList::count counts items equal to the separator; all three records stand on
            // page one.
            QCOMPARE(page1.count(QString(31, QLatin1Char('_'))), 3);
        }
    }

    // A break where nothing stands yet on the page leaves no blank page.
    void breakOnEmptyPageIsNotTaken()
    {
        ReportDocument doc;
        doc.setPageLine(kPageLine);
        // This break comes before any text and is expected to add no page.
        doc.newPage();
        doc.addText(QStringLiteral("one"));
        doc.newPage();
        // The second of two breaks in a row is expected to be dropped, so "two" lands on page 2,
        // not page 3.
        doc.newPage();
        doc.addText(QStringLiteral("two"));
        QCOMPARE(doc.pageCount(), 2);
        // On page 2, "two" is last, after the repeated page line.
        QCOMPARE(pageTexts(doc, 2).last(), QStringLiteral("two"));
    }

    void titleOnly()
    {
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol List Report"));
        QCOMPARE(doc.pageCount(), 1);
        const auto items = doc.pageTextItems(1);
        // The five items are the three page line parts, the title, and the empty line from the
        // title's second CR LF.
        QCOMPARE(items.size(), size_t(5)); // three page line parts, title, empty line
        const auto &title = items[3];
        QCOMPARE(title.text, QStringLiteral("Quandrivol List Report"));
        QVERIFY(title.bold);
        // The margins are equal, so the centre between them is the page centre: 12240 / 2 = 6120
        // twips.
        QVERIFY(qAbs(title.rect.center().x() - doc.pageWidth() / 2.0) < 1); // centred between the margins
        QVERIFY(items[4].text.isEmpty());
        QVERIFY(items[4].rect.top() > title.rect.top());
    }

    // A long table runs over pages; its header row is repeated at the top of every page and is bold.
    void longTableRepeatsHeader()
    {
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol List Report"));
        // Each column is an optional '*' (a column that may shrink), an alignment '<' or '>', and
        // a width in twips; '|' separates columns and '~' ends the format. Here 3 × 3120 = 9360,
        // the full usable width of Letter.
        const QString format = QStringLiteral("*<3120|*>3120|*<3120~");
        // A header with an empty body starts the table; the rows after it pass true to continue
        // this same table.
        QVERIFY(doc.addTable(format, QStringLiteral("Name|Payment|Rate~"), QString()));
        for (int i = 0; i < 200; ++i)
            QVERIFY(doc.addTable(format, QStringLiteral("Name|Payment|Rate~"),
                                 QStringLiteral("Loan %1|%2.00|6.5|").arg(i).arg(1000 + i), true));
        QVERIFY(doc.pageCount() > 3);
        int next = 0;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            const auto items = doc.pageTextItems(p);
            // k is the index of the header's "Name" cell: 5 on page one after the page line, title
            // and empty line, and 3 on later pages.
            int k = p == 1 ? 5 : 3; // after the page line (and on page 1 the title and its empty line)
            QCOMPARE(items[size_t(k)].text, QStringLiteral("Name"));
            QVERIFY(items[size_t(k)].bold);
            QCOMPARE(items[size_t(k + 1)].text, QStringLiteral("Payment"));
            // Three cells to a row, so each step of 3 lands on the Name cell of the next data row.
            for (size_t j = size_t(k + 3); j < items.size(); j += 3) {
                QCOMPARE(items[j].text, QStringLiteral("Loan %1").arg(next));
                QVERIFY(!items[j].bold);
                QVERIFY(items[j].rect.bottom() <= doc.pageHeight() - doc.bottomMargin());
                // right-aligned column: the text ends at the column's right edge less the padding
                QVERIFY(qAbs(items[j + 1].rect.right() - (1440 + 6240 - 60)) < 0.5);
                ++next;
            }
        }
        // Counting every data row across all pages shows each row appears once, in order, with
        // none lost at a break.
        QCOMPARE(next, 200);
    }

    // Three columns of 3333 twips on a usable width of 10000: the cells wrap inside their columns.
    void columnsOf3333()
    {
        ReportDocument doc(layoutWithUsableWidth(10000));
        startWithTitle(doc, QStringLiteral("Quandrivol List Report"));
        const QString format = QStringLiteral("*<3333|*<3333|*<3333~");
        const QString longText
            = QStringLiteral("a rather long loan name that cannot fit in one column of the list");
        QVERIFY(doc.addTable(format, QStringLiteral("Name|Price|Rate~"), QString()));
        QVERIFY(doc.addTable(format, QString(), longText + QStringLiteral("|$100,000.00|6.5|"), true));
        const auto items = doc.pageTextItems(1);
        QStringList nameLines;
        for (const auto &item : items) {
            // Items starting within the first column, which runs from 1440 up to 4773 twips.
            if (item.rect.left() >= 1440 && item.rect.left() < 1440 + 3333) {
                // items[5] is the bold "Name" header; plain items below it are the lines the long
                // name wrapped into.
                if (!item.bold && item.rect.top() > items[5].rect.top())
                    nameLines << item.text;
                // The first column is 3333 wide, less 60 padding on the right, so text ends by
                // 4713 twips; 0.5 allows rounding.
                QVERIFY(item.rect.right() <= 1440 + 3333 - 60 + 0.5);
            }
            if (item.text == QStringLiteral("$100,000.00"))
                QCOMPARE(item.rect.left(), 1440.0 + 3333 + 60);
            if (item.text == QStringLiteral("6.5"))
                QCOMPARE(item.rect.left(), 1440.0 + 6666 + 60);
        }
        QVERIFY(nameLines.size() > 1);
        // Joining the lines with single spaces gives back the text, so wrapping happened only at
        // spaces and dropped only those spaces.
        QCOMPARE(nameLines.join(QLatin1Char(' ')), longText);
        // The cumulative edges are 3333, 6666 and 9999, so together the columns stay just inside
        // the 10000 usable twips.
        QCOMPARE(firstRowCellEdges(doc.toRtf()), QList<int>({3333, 6666, 9999}));
    }

    // A word longer than its column (a note typed without blanks) is broken between characters: every piece
    // fits, each takes as much as fits, and together they are the word.
    void longWordIsBrokenToFit()
    {
        ReportDocument doc(layoutWithUsableWidth(10000));
        // The string has no blanks, so it can only be split between characters.
        const QString word = QString(300, QLatin1Char('n')) + QStringLiteral("WIDEmmm");
        // A single left-aligned column 1500 twips wide with no header, so the body row is the
        // table's first row.
        QVERIFY(doc.addTable(QStringLiteral("<1500~"), QString(), word + QLatin1Char('|')));
        QStringList pieces;
        for (const auto &item : doc.pageTextItems(1)) {
            const QFontMetricsF fm(item.bold ? doc.boldFont() : doc.bodyFont()); // a first row is bold
            pieces << item.text;
            // 1500 less 60 twips of padding on each side leaves 1380 for the text.
            QVERIFY(item.rect.width() <= 1500 - 120 + 0.5);
            if (pieces.size() > 1) // the piece before could not take this one's first character
                QVERIFY(fm.horizontalAdvance(pieces[pieces.size() - 2] + item.text.left(1)) > 1500 - 120);
        }
        QVERIFY(pieces.size() > 5);
        // Joined without separators, the pieces rebuild the word exactly, with no character lost
        // or repeated.
        QCOMPARE(pieces.join(QString()), word);
    }

    // "*" columns give way when the table is wider than the page; unmarked ones keep their width.
    void starredColumnsShrink()
    {
        ReportDocument doc(layoutWithUsableWidth(10000));
        // The columns ask for 12000 twips, but only 10000 are usable; the unmarked 4000 stays, and
        // the two starred columns share the remaining 6000.
        QVERIFY(doc.addTable(QStringLiteral("<4000|*<4000|*>4000~"), QStringLiteral("A|B|C~"), QString()));
        const auto items = doc.pageTextItems(1);
        QCOMPARE(items.size(), size_t(3));
        // B starts after the fixed 4000 column plus 60 padding: 1440 + 4000 + 60 = 5500.
        QCOMPARE(items[1].rect.left(), 1440.0 + 4000 + 60);
        // C is right aligned, so it ends at the right margin less the padding: 1440 + 10000 − 60 =
        // 11380.
        QVERIFY(qAbs(items[2].rect.right() - (1440 + 10000 - 60)) < 0.5);
    }

    void continuation()
    {
        ReportDocument doc;
        const QString format = QStringLiteral(">720|>1152~");
        // Without a table before it, the rows start a table of their own without the header.
        QVERIFY(doc.addTable(format, QStringLiteral("Pmt #|Date~"), QStringLiteral("Pmt #|Date|"), true));
        QVERIFY(doc.addTable(format, QStringLiteral("Pmt #|Date~"), QStringLiteral("1|Jan 2027|"), true));
        QVERIFY(doc.addTable(format, QStringLiteral("Pmt #|Date~"), QStringLiteral("2|Feb 2027|"), true));
        QCOMPARE(allTexts(doc), QStringList({"Pmt #", "Date", "1", "Jan 2027", "2", "Feb 2027"}));
        const auto items = doc.pageTextItems(1);
        QVERIFY(items[0].bold);
        QVERIFY(!items[2].bold);
        // Items 2 and 3 are the cells "1" and the month of one row, so they share a top.
        QCOMPARE(items[2].rect.top(), items[3].rect.top()); // one row
        QVERIFY(items[4].rect.top() > items[2].rect.top()); // below the previous one
        // Without the flag a new table starts, with its header.
        QVERIFY(doc.addTable(format, QStringLiteral("X|Y~"), QStringLiteral("3|Mar 2027|")));
        // mid(6) skips the six items of the first table.
        QCOMPARE(allTexts(doc).mid(6), QStringList({"X", "Y", "3", "Mar 2027"}));
        // Text between tables ends the table: a continuation then starts a new one, headerless.
        doc.addText(QStringLiteral("between"));
        QVERIFY(doc.addTable(format, QStringLiteral("X|Y~"), QStringLiteral("4|Apr 2027|"), true));
        // mid(10) skips the first table's six items and the second table's four.
        QCOMPARE(allTexts(doc).mid(10), QStringList({"between", "4", "Apr 2027"}));
    }

    // Cells given one by one keep the separators the table strings use.
    void rowOfCells()
    {
        ReportDocument doc;
        const QString format = QStringLiteral("*<3000|*<3000~");
        QVERIFY(doc.addTable(format, QStringLiteral("Name|Notes~"), QString()));
        // Cells passed as a list are taken literally, so '|' and '~' inside them stay as text
        // rather than separating cells.
        QVERIFY(doc.addTableRow(format, {QStringLiteral("A|B"), QStringLiteral("x~y")}));
        // One cell for two columns: the missing cell still appears, as an empty text item.
        QVERIFY(doc.addTableRow(format, {QStringLiteral("C")}));
        QCOMPARE(allTexts(doc), QStringList({"Name", "Notes", "A|B", "x~y", "C", ""}));
        QString error;
        // Too many cells fails, and the error names the counts.
        QVERIFY(!doc.addTableRow(format, {"1", "2", "3"}, &error));
        QVERIFY(error.contains(QStringLiteral("3 cells for 2 columns")));
        QString failure;
        // unrtfText reads the RTF back as text and leaves failure empty on success; this shows the
        // separators survive RTF escaping.
        const QString read = readback::unrtfText(doc.toRtf(), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(read.contains(QStringLiteral("A|B")) && read.contains(QStringLiteral("x~y")),
                 qPrintable(read));
    }

    void invalidTables_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("errorPart");
        // Each row pairs a bad format or body with a fragment the error message is expected to
        // contain.
        QTest::newRow("no column") << "~"
                                   << ""
                                   << "has no column";
        QTest::newRow("width not a number") << "<abc|<100~"
                                            << ""
                                            << "\"<abc\"";
        QTest::newRow("negative width") << "<-100~"
                                        << ""
                                        << "\"<-100\"";
        QTest::newRow("too many cells") << "<100|<100~"
                                        << "a|b|c|"
                                        << "3 cells for 2 columns";
    }
    void invalidTables()
    {
        QFETCH(QString, format);
        QFETCH(QString, body);
        QFETCH(QString, errorPart);
        ReportDocument doc;
        doc.addText(QStringLiteral("before"));
        QString error;
        QVERIFY(!doc.addTable(format, QString(), body, false, &error));
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        // A failed addTable leaves the document as it was, holding only the earlier text.
        QCOMPARE(allTexts(doc), QStringList({"before"}));
    }

    // The widths the amortization table passes: fractional twips written with a decimal point.
    void fractionalWidths()
    {
        ReportDocument doc;
        QVERIFY(
            doc.addTable(QStringLiteral(">780.5|>1248.8~"), QStringLiteral("A|B~"), QStringLiteral("1|2|")));
        // The edges are rounded from running sums, not from rounded widths. 780.5 rounds to 781,
        // and 780.5 + 1248.8 = 2029.3 rounds to 2029; adding rounded widths (781 + 1249) would
        // give 2030.
        QCOMPARE(firstRowCellEdges(doc.toRtf()), QList<int>({781, 2029}));
    }

    // A new page layout lays the same contents out anew (the page setup rebuilds through it).
    void pageLayoutChangeRelaysOut()
    {
        ReportDocument doc;
        doc.setPageLine(kPageLine);
        // 120 lines fill more than one page, so the page count shows the relayout.
        for (int i = 0; i < 120; ++i)
            doc.addText(QStringLiteral("line %1").arg(i));
        const int portrait = doc.pageCount();
        QPageLayout landscape = doc.pageLayout();
        landscape.setOrientation(QPageLayout::Landscape);
        doc.setPageLayout(landscape);
        // Landscape swaps the sides: the width becomes 11 in, or 15840 twips, and the page gets
        // shorter.
        QCOMPARE(doc.pageWidth(), 15840);
        QVERIFY(doc.pageCount() > portrait);
        // The RTF paper size follows the orientation, together with the landscape flag.
        QVERIFY(doc.toRtf().contains("\\paperw15840\\paperh12240"));
        QVERIFY(doc.toRtf().contains("\\landscape"));
        // filter keeps the items containing "line "; all 120 survive the relayout.
        QCOMPARE(allTexts(doc).filter(QStringLiteral("line ")).size(), 120);
    }

    void paintIntoImage()
    {
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol List Report"));
        QVERIFY(doc.addTable(QStringLiteral("*<3120|*<3120|*<3120~"), QStringLiteral("A|B|C~"),
                             QStringLiteral("x|y|z|")));
        // 612 × 792 pixels is 8.5 × 11 in at 72 dpi, so one pixel is 20 twips.
        QImage image(612, 792, QImage::Format_RGB32); // Letter at 72 dpi
        // The red fill shows any area paintPage leaves unpainted.
        image.fill(Qt::red);
        QPainter painter(&image);
        doc.paintPage(painter, 1, image.rect());
        painter.end();
        // The whole paper is painted white, with ink only where the layout put something.
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(image.pixelColor(606, 786), QColor(Qt::white));
        int dark = 0;
        // Rows 0 to 71 are the one-inch top margin, where the page line is drawn.
        for (int y = 0; y < 72; ++y) // the top margin: the page line
            for (int x = 0; x < 612; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY(dark > 20);
        int darkBelow = 0;
        // Row 200 is 4000 twips down; the title and the one-row table end above it.
        for (int y = 200; y < 792; ++y) // below the table: nothing
            for (int x = 0; x < 612; ++x)
                darkBelow += qGray(image.pixel(x, y)) < 128;
        QCOMPARE(darkBelow, 0);
        // A page out of range paints nothing.
        QImage untouched(10, 10, QImage::Format_RGB32);
        untouched.fill(Qt::red);
        QPainter p2(&untouched);
        doc.paintPage(p2, 2, untouched.rect());
        p2.end();
        QCOMPARE(untouched.pixelColor(5, 5), QColor(Qt::red));
    }

    // A picture stands between the blocks around it at the left margin, narrowed to the usable width with
    // its proportions; it is painted where the layout put it and kept in the RTF as its PNG with its size.
    void picture()
    {
        // A 200 × 100 pixel picture has a 2:1 aspect ratio.
        const QByteArray png = pngOf(200, 100, QColor(0, 0, 255));
        ReportDocument doc; // Letter with one inch margins: 9360 twips usable
        startWithTitle(doc, QStringLiteral("Quandrivol Amortization Report"));
        doc.addText(QStringLiteral("Fees: 1500.00\r\n"));
        QString error;
        // Asked for 12000 × 6000 twips, the picture is wider than the 9360 usable twips; it is
        // scaled to 9360 wide and 9360 × 6000 / 12000 = 4680 high.
        QVERIFY2(doc.addPicture(png, 12000, 6000, &error), qPrintable(error));
        doc.addText(QStringLiteral("Amortization Table...\r\n"));
        QCOMPARE(doc.pageCount(), 1);
        const std::vector<QRectF> boxes = doc.pagePictures(1);
        QCOMPARE(boxes.size(), size_t(1));
        const QRectF box = boxes.front();
        QCOMPARE(box.left(), 1440.0);
        QCOMPARE(box.width(), 9360.0);
        QCOMPARE(box.height(), 4680.0);
        QRectF fees, table;
        for (const auto &item : doc.pageTextItems(1)) {
            if (item.text == QLatin1String("Fees: 1500.00"))
                fees = item.rect;
            if (item.text == QLatin1String("Amortization Table..."))
                table = item.rect;
        }
        // The text before the picture ends above it, and the text after it starts below it.
        QVERIFY(fees.bottom() <= box.top() && table.top() >= box.bottom());

        QImage page(612, 792, QImage::Format_RGB32); // Letter at 72 dpi: 20 twips a pixel
        QPainter painter(&page);
        doc.paintPage(painter, 1, page.rect());
        painter.end();
        // Dividing twips by 20 gives pixels; the centre at x = 1440 + 4680 = 6120 twips is pixel
        // 306.
        QCOMPARE(page.pixelColor((box.center() / 20).toPoint()), QColor(0, 0, 255));
        // Five pixels left of the picture is inside the left margin, which must be white.
        QCOMPARE(page.pixelColor(int(box.left() / 20) - 5, int(box.center().y() / 20)), QColor(Qt::white));

        const QByteArray rtf = doc.toRtf();
        // The pattern expects picw and pich as the PNG's pixel size and the goal values as the
        // laid-out twips, followed by lower-case hex that may be split across lines.
        static const QRegularExpression pict(
            QStringLiteral("\\{\\\\pict\\\\pngblip\\\\picw200\\\\pich100\\\\picwgoal9360\\\\pichgoal4680\\s(["
                           "0-9a-f\\s]+)\\}"));
        const auto match = pict.match(QString::fromLatin1(rtf));
        QVERIFY2(match.hasMatch(), rtf.left(2000).constData());
        // Once the line breaks are removed, the hex decodes to exactly the PNG bytes that were
        // added.
        QCOMPARE(QByteArray::fromHex(match.captured(1).remove(QLatin1Char('\n')).toLatin1()), png);
        // In the RTF the picture sits between the two text blocks, as it does on the page.
        QVERIFY(rtf.indexOf("Fees: 1500.00") < rtf.indexOf("\\pict")
                && rtf.indexOf("\\pict") < rtf.indexOf("Amortization Table..."));
        QString failure;
        const QString text = readback::unrtfText(rtf, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(text.indexOf("Fees: 1500.00") >= 0
                     && text.indexOf("Amortization Table...") > text.indexOf("Fees"),
                 qPrintable(text));
    }

    // A picture that does not fit below what the page holds starts the next page; one that fits stays.
    void pictureStartsANewPage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("page");
        // After the title, 5 lines leave room for a 4680 twip picture; 35 lines do not.
        QTest::newRow("fits") << 5 << 1;
        QTest::newRow("does not fit") << 35 << 2;
    }
    void pictureStartsANewPage()
    {
        QFETCH(int, lines);
        QFETCH(int, page);
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol Amortization Report"));
        for (int i = 0; i < lines; ++i)
            doc.addText(QStringLiteral("line %1\r\n").arg(i));
        // 9360 × 4680 is already the usable width, so no scaling is involved and only the
        // remaining height decides the page.
        QVERIFY(doc.addPicture(pngOf(40, 20, Qt::green), 9360, 4680));
        QCOMPARE(doc.pageCount(), page);
        QCOMPARE(doc.pagePictures(page).size(), size_t(1));
        if (page > 1) {
            QVERIFY(doc.pagePictures(1).empty());
            // A picture moved to a new page starts at its top margin.
            QCOMPARE(doc.pagePictures(page).front().top(), double(doc.topMargin()));
        }
    }

    // Bytes that are no picture, or no size, add nothing and say why.
    void notAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("error");
        QTest::newRow("text") << QByteArray("not a picture") << 100
                              << "The picture of 13 bytes is not a picture file.";
        QTest::newRow("no bytes") << QByteArray() << 100 << "The picture of 0 bytes is not a picture file.";
        // The bytes are a valid PNG, so only the zero width can cause the failure.
        QTest::newRow("no width") << pngOf(4, 4, Qt::red) << 0
                                  << "The picture size 0 x 100 twips is not positive.";
    }
    void notAPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(QString, error);
        ReportDocument doc;
        QString why;
        QVERIFY(!doc.addPicture(bytes, width, 100, &why));
        QCOMPARE(why, error);
        // Page 1 of the empty document still reports no pictures, and the RTF holds no picture
        // group.
        QVERIFY(doc.pagePictures(1).empty());
        QVERIFY(!doc.toRtf().contains("\\pict"));
    }

    void printToPdf()
    {
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol List Report"));
        QVERIFY(doc.addTable(QStringLiteral("*<3120|*<3120|*<3120~"), QStringLiteral("A|B|C~"), QString()));
        for (int i = 0; i < 150; ++i)
            QVERIFY(doc.addTable(QStringLiteral("*<3120|*<3120|*<3120~"), QString(),
                                 QStringLiteral("r%1|b|c|").arg(i), true));
        const int pages = doc.pageCount();
        QVERIFY(pages >= 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        {
            // The printer lives in its own block, so it is destroyed, and its file finished,
            // before the PDF is opened.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            // The range from 1 through pages prints every page.
            QVERIFY(doc.printTo(printer, 1, pages));
        }
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(readback::pdfPageCount(pdf.readAll()), pages);
        // A page range.
        const QString part = dir.filePath(QStringLiteral("part.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(part);
            // The range is inclusive: pages 2 and 3 make a two-page PDF.
            QVERIFY(doc.printTo(printer, 2, 3));
        }
        QFile partPdf(part);
        QVERIFY(partPdf.open(QIODevice::ReadOnly));
        QCOMPARE(readback::pdfPageCount(partPdf.readAll()), 2);
        QPrinter unused(QPrinter::HighResolution);
        unused.setOutputFormat(QPrinter::PdfFormat);
        unused.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
        // A range that starts after the last page prints nothing and returns false.
        QVERIFY(!doc.printTo(unused, pages + 1, pages + 5));
    }

    // The RTF holds what the pages show: title, every row and block, the page line.
    void rtfReadBack()
    {
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("Quandrivol Detailed Report"));
        doc.addText(QStringLiteral("\r\n") + recordText(1) + QString(31, QLatin1Char('_'))
                    + QStringLiteral("\r\n"));
        doc.newPage();
        // Border style 8 is the style the count below expects to put a line under every row.
        doc.setTableBorder(8);
        QVERIFY(doc.addTable(QStringLiteral("*<3120|*>3120~"), QStringLiteral("Name|Payment~"), QString()));
        QVERIFY(
            doc.addTable(QStringLiteral("*<3120|*>3120~"), QString(), QStringLiteral("House|959.28|"), true));
        QVERIFY(
            doc.addTable(QStringLiteral("*<3120|*>3120~"), QString(), QStringLiteral("Car|312.00|"), true));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.rtf"));
        QString error;
        QVERIFY2(doc.writeRtf(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        // writeRtf writes the same bytes that toRtf returns.
        QCOMPARE(rtf, doc.toRtf());
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        // The single newPage call becomes the one "\page" followed by a line break.
        QCOMPARE(rtf.count("\\page\n"), 1);
        // One header row and two data rows.
        QCOMPARE(rtf.count("\\row"), 3);
        QVERIFY(rtf.contains("\\qc\\b Quandrivol Detailed Report\\par"));
        // Three rows of two cells each give six bottom borders.
        QCOMPARE(rtf.count("\\clbrdrb"), 6); // style 8: a line under every row

        QString failure;
        const QString text = readback::unrtfText(rtf, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QStringList expected = allTexts(doc);
        expected.removeAll(QString());
        // The header's PAGE field reads back as a single number, so the second page's item has no
        // counterpart in the RTF text.
        expected.removeAll(QStringLiteral("Page 2")); // the header field's result stands for every page
        // The page line: the header's three parts, its PAGE field showing the first page's number.
        const QString header = readback::unrtfText(readback::headerAsDocument(rtf), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const int left = header.indexOf(QStringLiteral("Quandrivol Zuza"));
        const int centre = header.indexOf(QStringLiteral("12/13/2026"));
        QVERIFY2(left >= 0 && centre > left && header.indexOf(QStringLiteral("Page 1")) > centre,
                 qPrintable(header));
        QVERIFY(rtf.contains("{\\field{\\*\\fldinst PAGE}"));
        int from = 0;
        // Each expected line must appear after the one before it, which checks order as well as
        // presence.
        for (const QString &line : std::as_const(expected)) {
            if (line == QLatin1String("Quandrivol Zuza") || line == QLatin1String("12/13/2026")
                || line == QLatin1String("Page 1"))
                continue; // the page line, read above
            const int at = text.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable(line + QStringLiteral(" missing or out of order in:\n") + text));
            from = at + line.size();
        }
    }

    void rtfEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        // Each row is a piece of text and the bytes the RTF body is expected to hold for it.
        QTest::newRow("backslash and braces")
            << QStringLiteral("C:\\loans {old}") << QByteArray("C:\\\\loans \\{old\\}");
        QTest::newRow("latin-1 letters")
            << QStringLiteral("Crème brûlée Ø ÿ") << QByteArray("Cr\\'e8me br\\'fbl\\'e9e \\'d8 \\'ff");
        // Characters whose Windows-1252 codes lie in 128-159 are written as those codes in "\'hh"
        // form.
        QTest::newRow("cp1252 128-159")
            << QStringLiteral("€ 5 – “quoted” …") << QByteArray("\\'80 5 \\'96 \\'93quoted\\'94 \\'85");
        QTest::newRow("outside cp1252")
            << QStringLiteral("Ω ≠ €") << QByteArray("{\\u937?} {\\u8800?} \\'80");
        QTest::newRow("above 32767") << QString(QChar(0xFB01)) + QStringLiteral("x")
                                     << QByteArray("{\\u-1279?}x");
    }
    void rtfEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        ReportDocument doc;
        doc.addText(text);
        const QByteArray rtf = doc.toRtf();
        // A left-aligned line of addText is expected as "\ql ", the escaped text, and "\par".
        const QByteArray expectedLine = "\\ql " + encoded + "\\par";
        QVERIFY2(rtf.contains(expectedLine), rtf.constData());
        QString failure;
        // The third argument asks for the HTML reading, which is expected to restore every
        // character.
        const QString html = readback::unrtfText(rtf, &failure, true);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(html.contains(text), qPrintable(html));
        // The text reading writes the file's bytes as they are: it holds the text when every character is
        // one where Windows-1252 and Latin-1 agree (unrtf's text output maps 128-159 on its own).
        const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        });
        const QString read = readback::unrtfText(rtf, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (latin1)
            QVERIFY2(read.contains(text), qPrintable(read));
    }

    void rtfWriteFailure()
    {
        ReportDocument doc;
        doc.addText(QStringLiteral("x"));
        QString error;
        // The folder does not exist, so the write fails, and the test expects an error message.
        QVERIFY(!doc.writeRtf(QStringLiteral("/nonexistent-folder-qz/report.rtf"), &error));
        QVERIFY(!error.isEmpty());
    }

    void startDocumentClears()
    {
        ReportDocument doc;
        startWithTitle(doc, QStringLiteral("old"));
        doc.setBold(true);
        doc.setTableBorder(8);
        // Restarting is expected to clear the content, the bold state, the border style and the
        // page line.
        doc.startDocument();
        doc.addText(QStringLiteral("new"));
        QVERIFY(doc.addTable(QStringLiteral("<1000~"), QStringLiteral("H~"), QStringLiteral("v|")));
        QCOMPARE(allTexts(doc), QStringList({"new", "H", "v"}));
        // Bold was on before the restart, but the new text is plain.
        QVERIFY(!doc.pageTextItems(1)[0].bold);
        // With the default style 10 and two rows, the test expects one line under the header and
        // one under the last row.
        QCOMPARE(doc.toRtf().count("\\clbrdrb"), 2); // style 10 again: under the first row and the last
        // No page line was set after the restart, so the RTF has no header group.
        QVERIFY(!doc.toRtf().contains("{\\header"));
    }
};

// QTEST_MAIN creates the main function that runs every slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_ReportDocument)
#include "tst_reportdocument.moc"
