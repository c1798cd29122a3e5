#pragma once

#include <QAbstractScrollArea>

#include <vector>

namespace reports {
class ReportDocument;
}

// The preview picture: pages of a report document drawn as paper on a grey desk, in one of four zoom modes
// or at a percentage of their real size. The pane shows the current page (and, in the multi-page modes,
// the pages after it); the window around it decides which page that is.
class PreviewPane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum ZoomMode { Percentage = 0, Thumbnail = 1, TwoPages = 2, WholePage = 3, PageWidth = 4 };

    explicit PreviewPane(QWidget *parent = nullptr);

    // The document to show (not owned; may be null). Call documentChanged after it was rebuilt.
    void setDocument(const reports::ReportDocument *document);
    void documentChanged();

    int pageCount() const;
    // First page shown, 1-based; kept within the document.
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    // How many pages the current zoom shows side by side (or in rows, for thumbnails).
    int pagesShownAtOnce() const;

    // Thumbnail .. PageWidth; Percentage is set by setZoomPercent.
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    // Real size is 100: a page as large as the paper on a screen of the window's logical resolution.
    void setZoomPercent(double percent);
    double zoomPercent() const;

    // Screen pixels per twip of paper in the current zoom.
    double scale() const;
    // Where the pages shown are drawn, in the viewport's coordinates, first page first.
    std::vector<QRectF> pageRects() const;

signals:
    // The number of pages shown at once changed with the window's size (thumbnails).
    void pagesShownChanged();
    // The wheel went past the top (-1) or the bottom (+1) of what is shown: the window turns the page.
    void turnRequested(int direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Grid
    {
        int columns = 1;
        int rows = 1;
    };
    Grid grid() const;
    QSizeF paperTwips() const;
    QSizeF contentSize() const;
    void updateScrollBars();

    const reports::ReportDocument *m_document = nullptr;
    int m_page = 1;
    ZoomMode m_mode = WholePage;
    double m_percent = 100;
};
