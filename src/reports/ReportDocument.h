#pragma once

#include "AtomicFile.h"

#include <QByteArray>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace reports {

// Our report component's document: paragraphs and tables appended in order, laid out on pages of a
// QPageLayout. One layout feeds the painted pages (preview, printer, PDF) and the RTF file.
//
// Units: every position and width is in twips (1/1440 inch) on the paper, origin at its top-left corner.
// Text is Liberation Serif (metric-compatible with Times New Roman), 11 pt, measured with font metrics at
// 1440 units per inch and without hinting, so pages break the same on every machine and every device.
//
// The layout is made lazily by the first call that needs it (pageCount, paintPage, printTo) and kept
// until the document or its page layout changes, so turning pages never lays the document out again.
class ReportDocument
{
public:
    enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

    // Default page: US Letter, portrait, one inch margins.
    ReportDocument();
    explicit ReportDocument(const QPageLayout &layout);
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // Paper size, orientation and margins. Changing them keeps the contents and lays them out anew.
    void setPageLayout(const QPageLayout &layout);
    QPageLayout pageLayout() const;
    int pageWidth() const; // twips, the paper's width in its orientation
    int pageHeight() const; // twips
    int leftMargin() const; // twips
    int rightMargin() const; // twips
    int topMargin() const; // twips
    int bottomMargin() const; // twips

    // Starts a new empty document: contents, page line, alignment, bold and table border are reset
    // (left, not bold, border style 10). The page layout is kept.
    void startDocument();

    // The running page line printed on every page: up to three parts separated by "|" (left, centre,
    // right); "%d" in any part stands for the page number, e.g. "Quandrivol Zuza|12/13/2026|Page %d".
    // Empty: no page line.
    void setPageLine(const QString &line);
    QString pageLine() const;
    // The page line of a page as printed (1-based page), parts joined by "|".
    QString pageLineText(int page) const;

    // Alignment and bold of the text blocks added afterwards.
    void setTextAlign(TextAlign align);
    void setBold(bool bold);

    // Appends text as paragraphs: every CR LF (or lone LF / CR) ends a paragraph; a final line end does not
    // add an empty paragraph, so "Title\r\n\r\n" is the title and one empty paragraph. Lines longer than the
    // usable width are word-wrapped.
    void addText(const QString &text);

    // Border style of the tables added afterwards: 10 draws a frame around the table and a line beneath its
    // first row; 8 also draws a line beneath every row. Other values are treated as 10.
    void setTableBorder(int style);

    // Appends table rows. format: one entry per column, separated by "|", ended by "~"; an entry is an
    // optional "*" (the column may shrink when the columns are wider than the usable width), an optional
    // alignment mark ("<" left, ">" right, "^" centre; default left) and the column width in twips
    // (a decimal number with "." as its point, e.g. "*<3333" or ">1649.5"). header: the column captions
    // separated by "|", ended by "~". body: rows separated by "~", each row's cells followed by "|".
    // Cells are word-wrapped in their column; a cell's CR LF starts a new line in the cell.
    // The table's first row is bold and is repeated at the top of every further page the table runs onto.
    //   continuation false: a new table starts, with the header as its first row (when header is not empty).
    //   continuation true: the body rows are appended below the rows of the table added last, which keeps
    //     its own format and header; when the last thing added is not a table, a new table starts with the
    //     given format but without the header row (its first body row becomes the bold first row).
    // Returns false, adding nothing, when the format is not valid or a row has more cells than the table has
    // columns; error (when given) then says which value was wrong. Rows with fewer cells are filled with
    // empty cells.
    bool addTable(const QString &format, const QString &header, const QString &body,
                  bool continuation = false, QString *error = nullptr);
    // One row appended as addTable(format, {}, body, true) appends it, with the cells' texts taken as they
    // are: a cell may hold "|" or "~" (a record's name or notes), which the body string cannot carry.
    bool addTableRow(const QString &format, const QStringList &cells, QString *error = nullptr);

    // Appends a picture as a block of its own, widthTwips by heightTwips at the left margin (narrowed to the
    // usable width, keeping its proportions); it starts a new page when it does not fit below what the page
    // already holds. bytes: a picture file Qt reads (PNG, kept as PNG in the RTF file). Returns false, adding
    // nothing, when the bytes are no picture or a size is not positive; error then says which.
    bool addPicture(const QByteArray &bytes, int widthTwips, int heightTwips, QString *error = nullptr);

    // The following output starts on a new page. A break on a page that has nothing on it yet (besides the
    // page line) is not taken, so breaks never leave blank pages.
    void newPage();

    // Number of pages, at least 1 (a document without contents has one empty page with its page line).
    int pageCount() const;

    // What a page shows, in drawing order: the page line's parts first, then every line of text with its
    // box in twips (left end and width of the text, top and height of its line) and whether it is bold.
    // Empty for a page out of range. For the preview's and the tests' look at a page without pixels.
    struct TextItem
    {
        QString text;
        QRectF rect;
        bool bold = false;
    };
    std::vector<TextItem> pageTextItems(int page) const;
    // The boxes of the pictures on a page, in twips, in drawing order.
    std::vector<QRectF> pagePictures(int page) const;

    // Paints page (1-based, 1..pageCount()) scaled so that the whole paper fills target (in the painter's
    // coordinates). The painter's state is restored afterwards. Out-of-range pages paint nothing.
    void paintPage(QPainter &painter, int page, const QRectF &target) const;

    // Prints pages first..last (1-based, clamped to the document) on a printer or PDF writer: sets the
    // device's page layout to ours (full page, so our margins are the only ones) and paints each page.
    // Returns false when nothing could be painted (the painter could not start or the range is empty).
    bool printTo(QPagedPaintDevice &device, int first, int last) const;
    // Prints the given pages in the given order; pages outside the document are left out.
    bool printTo(QPagedPaintDevice &device, const QList<int> &pages) const;

    // The document as RTF 1.x (Windows-1252 text with \'xx, \uN for other characters): paragraphs,
    // bold, alignment, tables with cell widths and borders, pictures as PNG (\pict\pngblip with their size),
    // the page line as the page header with a PAGE field, forced page breaks. Natural page breaks are left to
    // the program that opens the file.
    QByteArray toRtf() const;
    // Writes toRtf() to path atomically. Returns false with the system's reason in error when it fails.
    bool writeRtf(const QString &path, QString *error = nullptr,
                  platform::FileAccess access = platform::FileAccess::Shared) const;

    // The fonts the layout measures with (pixel size in twips).
    QFont bodyFont() const;
    QFont boldFont() const;
    // The width in twips a table column needs to show text on one line, its cell padding included.
    double cellWidth(const QString &text, bool bold = false) const;

    struct Block; // contents, defined in the implementation
    struct Layout;

private:
    bool appendRows(const QString &format, std::vector<QStringList> rows, bool continuation, QString *error);
    void invalidate();
    const Layout &layout() const;

    QPageLayout m_pageLayout;
    QString m_pageLine;
    TextAlign m_align = TextAlign::Left;
    bool m_bold = false;
    int m_border = 10;
    std::vector<Block> m_blocks;
    mutable std::unique_ptr<Layout> m_layout;
};

} // namespace reports
