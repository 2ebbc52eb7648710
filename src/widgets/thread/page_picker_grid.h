#pragma once

#include <QFont>
#include <QWidget>

#include <optional>

class QScrollBar;
class QVariantAnimation;

// Geometry of the page grid: square cells in rows, 10 px apart.
namespace pagePickerGeometry {

inline constexpr int kGap = 10;
// The grid's height when the window has room for it.
inline constexpr int kGridHeight = 180;

// 4 columns below 360 px, 5 below 480 px, 6 from there.
int columnCount(double width);
// The side of a cell when `columns` cells and their gaps fill the width.
double cellSide(double width, int columns);
// The offset that shows the page's row near the middle of a full-height grid; never negative.
double scrollOffset(int page, int columns, double side);
// The font a cell of that side draws the number in: `font` itself when the number fits with
// kNumberPadding on each side, else a smaller one that fits (long page numbers of huge
// threads), never below kMinNumberPixels.
inline constexpr double kNumberPadding = 4;
inline constexpr double kMinNumberPixels = 6;
QFont numberFont(const QFont& font, const QString& number, double side);

} // namespace pagePickerGeometry

// The grid of the page picker: one cell per page from 1 to the number of pages, drawn here
// rather than built from a widget per cell (a thread may have thousands of pages). It scrolls
// by itself, with a thin scroll bar over its right edge; the highlighted cell is filled with
// the primary colour.
//
// The first layout while shown scrolls to the initial page; later layouts keep the offset. A
// click on a cell reports cellTapped; with the keyboard focus the arrow keys move the
// highlight (highlightMoved) and Enter or Space report the highlighted page as tapped.
class PagePickerGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kScrollMs = 350;

    PagePickerGrid(int totalPages, int initialPage, QWidget* parent = nullptr);

    int totalPages() const { return m_totalPages; }
    int highlightedPage() const { return m_highlighted; }
    void setHighlightedPage(int page);

    // Columns and cell side of the last layout (5 columns before the first).
    int columns() const { return m_columns; }
    double cellSide() const { return m_side; }
    bool isLaidOut() const { return m_laidOutWidth.has_value(); }
    int scrollOffset() const;
    // The largest offset at the current layout: the rows' height less the grid's.
    int maxScrollOffset() const;
    // The page's cell in this widget's coordinates at the current offset.
    QRectF cellRect(int page) const;
    // The page under the point, or 0.
    int pageAt(QPointF point) const;

    // Scrolls so that the page's row sits near the middle, in kScrollMs with an ease-out
    // curve; nothing before the first layout.
    void animateToPage(int page);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void cellTapped(int page);
    void highlightMoved(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutGrid();
    int rowCount() const;
    void setOffset(int offset);
    // Scrolls just enough to show the whole cell.
    void ensureVisible(int page);

    int m_totalPages;
    int m_initialPage;
    int m_highlighted;
    int m_columns = 5;
    double m_side = 0;
    std::optional<int> m_laidOutWidth;
    int m_hovered = 0;
    int m_pressed = 0;
    QScrollBar* m_scrollBar;
    QVariantAnimation* m_scroll = nullptr;
};
