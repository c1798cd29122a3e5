/*
 * Draws report pages as white sheets on a dark desk inside a scroll area, laid out from the zoom
 * mode and the viewport's size. grid decides how many pages stand side by side and in rows, scale
 * turns twips into pixels for the mode, and contentSize and pageRects place the pages from those
 * two. updateScrollBars sizes the scroll ranges to that content, so a change of mode, percent,
 * document or size runs it and then repaints. Page turning is left to the owning window: the pane
 * keeps the first page shown in range and signals wheel turns and changes in how many pages fit.
 */
#include "PreviewPane.h"

#include "ReportDocument.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const double Gap = 12; // pixels of desk around and between the pages
const int ThumbnailRows = 2;
const double ThumbnailMinWidth = 90; // pixels: below this a thumbnail shows nothing worth seeing

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setBackgroundRole(QPalette::Dark);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PreviewPane::setDocument(const reports::ReportDocument *document)
{
    m_document = document;
    documentChanged();
}

void PreviewPane::documentChanged()
{
    // The document may have shrunk, so the first page shown is pulled back into 1..pageCount.
    m_page = std::clamp(m_page, 1, pageCount());
    updateScrollBars();
    viewport()->update();
}

int PreviewPane::pageCount() const
{
    // Without a document the pane still counts one page, so the clamps always have an upper bound
    // of at least 1.
    return m_document ? m_document->pageCount() : 1;
}

void PreviewPane::setCurrentPage(int page)
{
    page = std::clamp(page, 1, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    // A newly shown page starts at its top rather than at the old page's scroll position.
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int PreviewPane::pagesShownAtOnce() const
{
    const Grid g = grid();
    return g.columns * g.rows;
}

void PreviewPane::setZoomMode(ZoomMode mode)
{
    // Percentage needs a value, so asking for it here falls back to WholePage; setZoomPercent is
    // the way into Percentage.
    m_mode = mode == Percentage ? WholePage : mode;
    updateScrollBars();
    viewport()->update();
}

void PreviewPane::setZoomPercent(double percent)
{
    m_mode = Percentage;
    m_percent = std::clamp(percent, 5.0, 1000.0);
    updateScrollBars();
    viewport()->update();
}

double PreviewPane::zoomPercent() const
{
    // Inverse of the Percentage case in scale: at 96 dpi and 100 percent, scale is 96/1440 ≈
    // 0.0667 pixels per twip, and this gives 100 back. In the fitting modes it reports the percent
    // the fit produced.
    return scale() * 1440.0 / logicalDpiX() * 100.0;
}

QSizeF PreviewPane::paperTwips() const
{
    // A fixed paper size stands in without a document, so scale and the grid still work.
    if (!m_document)
        return QSizeF(12240, 15840);
    return QSizeF(m_document->pageWidth(), m_document->pageHeight());
}

PreviewPane::Grid PreviewPane::grid() const
{
    switch (m_mode) {
    case TwoPages:
        return {2, 1};
    case Thumbnail: {
        // Two rows of pages as tall as the window allows, as many side by side as fit.
        const QSizeF paper = paperTwips();
        const double height = (viewport()->height() - Gap * (ThumbnailRows + 1)) / ThumbnailRows;
        const double width = std::max(ThumbnailMinWidth, height * paper.width() / paper.height());
        // Example: viewport 600 by 400, paper 12240 by 15840 twips: height = (400 − 36) / 2 = 182,
        // width = 182 × 12240 / 15840 ≈ 140.6, columns = int(588 / 152.6) = 3, so six pages show
        // at once.
        const int columns = int((viewport()->width() - Gap) / (width + Gap));
        return {std::max(1, columns), ThumbnailRows};
    }
    default:
        return {1, 1};
    }
}

double PreviewPane::scale() const
{
    const QSizeF paper = paperTwips();
    const double w = viewport()->width();
    const double h = viewport()->height();
    const Grid g = grid();
    double s = 0;
    switch (m_mode) {
    case Percentage:
        s = m_percent / 100.0 * logicalDpiX() / 1440.0;
        break;
    case PageWidth:
        s = (w - 2 * Gap) / paper.width();
        break;
    case Thumbnail: {
        const double height = (h - Gap * (g.rows + 1)) / g.rows;
        // The same row height as in grid, so thumbnails line up with the columns grid counted; the
        // minimum width keeps tiny windows from shrinking pages to nothing.
        s = std::max(ThumbnailMinWidth / paper.width(), height / paper.height());
        break;
    }
    default: // whole pages, one or two side by side
        // The smaller of the fit-to-width and fit-to-height scales, so whole pages show without
        // scrolling.
        s = std::min((w - Gap * (g.columns + 1)) / (g.columns * paper.width()),
                     (h - 2 * Gap) / paper.height());
        break;
    }
    // A floor of one pixel per inch of paper keeps the scale positive when the viewport is smaller
    // than its gaps.
    return std::max(s, 1.0 / 1440.0);
}

QSizeF PreviewPane::contentSize() const
{
    const QSizeF paper = paperTwips() * scale();
    const Grid g = grid();
    return QSizeF(g.columns * (paper.width() + Gap) + Gap, g.rows * (paper.height() + Gap) + Gap);
}

void PreviewPane::updateScrollBars()
{
    const QSizeF content = contentSize();
    const QSize view = viewport()->size();
    // The ranges cover only the content beyond the viewport; content that fits gives a range of
    // 0..0.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.width())) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.height())) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

std::vector<QRectF> PreviewPane::pageRects() const
{
    std::vector<QRectF> rects;
    const QSizeF paper = paperTwips() * scale();
    const QSizeF content = contentSize();
    const Grid g = grid();
    // Smaller than the window: centred; larger: scrolled.
    const double left = content.width() < viewport()->width() ? (viewport()->width() - content.width()) / 2
                                                              : -horizontalScrollBar()->value();
    const double top = content.height() < viewport()->height() ? (viewport()->height() - content.height()) / 2
                                                               : -verticalScrollBar()->value();
    // Stops at the document's last page: with page 5 of 5 shown in a two-page grid, last = min(5,
    // 6) = 5 and one sheet is placed.
    const int last = std::min(pageCount(), m_page + g.columns * g.rows - 1);
    for (int page = m_page; page <= last; ++page) {
        const int index = page - m_page;
        const int column = index % g.columns;
        const int row = index / g.columns;
        rects.emplace_back(left + Gap + column * (paper.width() + Gap),
                           top + Gap + row * (paper.height() + Gap), paper.width(), paper.height());
    }
    return rects;
}

void PreviewPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const std::vector<QRectF> rects = pageRects();
    for (size_t index = 0; index < rects.size(); ++index) {
        const QRectF &rect = rects[index];
        // The 4-pixel growth takes in the shadow offset by 3 and the outline, so a page only
        // partly exposed is still redrawn.
        if (!rect.adjusted(0, 0, 4, 4).intersects(event->rect()))
            continue;
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90)); // the paper's shadow
        painter.fillRect(rect, Qt::white);
        if (m_document)
            m_document->paintPage(painter, m_page + int(index), rect);
        painter.setPen(QColor(96, 96, 96));
        painter.drawRect(rect);
    }
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    const int shown = pagesShownAtOnce();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // Compares the count worked out before and after the base handler, so the window hears only of
    // a real change.
    if (pagesShownAtOnce() != shown)
        emit pagesShownChanged();
}

void PreviewPane::scrollContentsBy(int, int)
{
    // pageRects reads the scroll bars' values directly, so scrolling repaints the whole viewport
    // instead of moving pixels.
    viewport()->update();
}

void PreviewPane::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    QScrollBar *bar = verticalScrollBar();
    // Within a page the wheel scrolls; at its top or bottom edge it turns to the page before or after.
    if (delta > 0 && bar->value() == bar->minimum()) {
        emit turnRequested(-1);
        event->accept();
    } else if (delta < 0 && bar->value() == bar->maximum()) {
        emit turnRequested(1);
        event->accept();
    } else {
        QAbstractScrollArea::wheelEvent(event);
    }
}
