/*
 * Shows page numbers as a scrolling grid of square cells, painted by one widget with no child per
 * cell. The width decides the column count and cell side, and the scroll bar's value is the single
 * record of the scroll position: wheel, keys and animation change it through setOffset, and its
 * valueChanged repaints. Painting and hit testing use the same pitch (side plus gap) and offset,
 * so a click finds the cell that is drawn there. Columns, side and scroll range are set by
 * layoutGrid, first run once the widget is shown, and scrolling to a page waits for that.
 */
#include "widgets/thread/page_picker_grid.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pagePickerGeometry {

int columnCount(double width)
{
    if (width < 360) {
        return 4;
    }
    return width < 480 ? 5 : 6;
}

// The columns share what is left after the gaps between them, so five columns give up four gaps. A
// width too small for the gaps yields 0, not a negative side.
double cellSide(double width, int columns)
{
    if (columns <= 0) {
        return 0;
    }
    return std::max(0.0, (width - (columns - 1) * kGap) / columns);
}

double scrollOffset(int page, int columns, double side)
{
    if (columns <= 0) {
        return 0;
    }
    // Pages count from 1 and rows from 0: with 5 columns, page 13 is in row 12 / 5 = 2.
    const int row = (std::max(page, 1) - 1) / columns;
    // The row's top, less half the grid's nominal height, plus half a cell, puts the row's middle
    // at the grid's middle. Early rows stop at 0; the end of the content is not known here, so
    // callers clamp to it.
    return std::max(0.0, row * (side + kGap) - kGridHeight / 2.0 + side / 2);
}

// Shrinks the font until the number fits between the cell's paddings, and returns it unchanged if
// it already does. For a room of 20, an advance of 40 and a size of 16, the next size tried is
// floor(16 * 20 / 40) = 8, or the minimum if that is larger.
QFont numberFont(const QFont& font, const QString& number, double side)
{
    const double room = side - 2 * kNumberPadding;
    QFont fitted = font;
    const bool inPixels = font.pixelSize() > 0;
    // Hinting makes width not quite proportional to size, so it takes a few steps.
    for (int step = 0; step < 4; ++step) {
        const double advance = QFontMetricsF(fitted).horizontalAdvance(number);
        if (advance <= room || room <= 0) {
            break;
        }
        // A font set in points reports a pixel size of -1, so its real size comes from QFontInfo.
        const double size = inPixels ? fitted.pixelSize() : QFontInfo(fitted).pixelSize();
        const double smaller = std::max(kMinNumberPixels, std::floor(size * room / advance));
        // No smaller size is left to try, as when the minimum has been reached.
        if (smaller >= size) {
            break;
        }
        fitted.setPixelSize(int(smaller));
    }
    return fitted;
}

} // namespace pagePickerGeometry

namespace {

using pagePickerGeometry::kGap;
using pagePickerGeometry::kGridHeight;

constexpr double kCellRadius = 12;
constexpr int kScrollBarWidth = 10;
// Smallest height the grid gives up to a short window: one row of small cells.
constexpr int kMinimumHeight = 56;

} // namespace

PagePickerGrid::PagePickerGrid(int totalPages, int initialPage, QWidget* parent)
    : QWidget(parent)
    , m_totalPages(std::max(totalPages, 1))
    , m_initialPage(std::clamp(initialPage, 1, m_totalPages))
    , m_highlighted(m_initialPage)
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and cells would show no
    // hover.
    setMouseTracking(true);
    // The hinted height is the most the grid takes; a short window may squeeze it down to the
    // minimum hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_scrollBar->setObjectName(QStringLiteral("page-picker-grid-scroll-bar"));
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setCursor(Qt::ArrowCursor);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
    // A running scroll animation would keep pulling the slider away from the user's hand. The
    // animation does not exist until the first animateToPage.
    connect(m_scrollBar, &QScrollBar::sliderPressed, this, [this] {
        if (m_scroll) {
            m_scroll->stop();
        }
    });
}

int PagePickerGrid::rowCount() const
{
    // Division rounded up: 13 pages in 5 columns give 17 / 5 = 3 rows.
    return (m_totalPages + m_columns - 1) / m_columns;
}

int PagePickerGrid::maxScrollOffset() const
{
    const int rows = rowCount();
    const double content = rows * m_side + (rows - 1) * kGap;
    // Rounded up so that the last fraction of a pixel of the bottom row can be reached; 0 when
    // everything fits.
    return std::max(0, int(std::ceil(content)) - height());
}

int PagePickerGrid::scrollOffset() const
{
    return m_scrollBar->value();
}

void PagePickerGrid::setOffset(int offset)
{
    m_scrollBar->setValue(std::clamp(offset, 0, maxScrollOffset()));
}

// The order matters: the side needs the columns, the scroll range needs both, and the range must
// be set before the first offset, because a scroll bar cuts its value to its range.
void PagePickerGrid::layoutGrid()
{
    const int width = this->width();
    m_columns = pagePickerGeometry::columnCount(width);
    m_side = pagePickerGeometry::cellSide(width, m_columns);
    const int max = maxScrollOffset();
    m_scrollBar->setRange(0, max);
    m_scrollBar->setPageStep(std::max(1, height()));
    // One step of the bar moves by about one row.
    m_scrollBar->setSingleStep(std::max(1, int(std::lround(m_side + kGap))));
    m_scrollBar->setGeometry(width - kScrollBarWidth, 0, kScrollBarWidth, height());
    m_scrollBar->setVisible(max > 0);
    // Only the first layout jumps to the initial page; later ones keep the user's offset, as far
    // as the new range allows.
    if (!m_laidOutWidth) {
        // The current page is in view when the picker opens.
        setOffset(
            int(std::lround(pagePickerGeometry::scrollOffset(m_initialPage, m_columns, m_side))));
    }
    m_laidOutWidth = width;
    update();
}

void PagePickerGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sizes given while hidden are guesses of the layout; the first real one comes once shown.
    if (isVisible()) {
        layoutGrid();
    }
}

void PagePickerGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_laidOutWidth) {
        // The sheet places its card after its children are shown; a resize may come first.
        QTimer::singleShot(0, this, [this] {
            if (!m_laidOutWidth && isVisible()) {
                layoutGrid();
            }
        });
    }
}

QSize PagePickerGrid::sizeHint() const
{
    // Room for five cells of 56 with their four gaps.
    return {5 * 56 + 4 * kGap, kGridHeight};
}

QSize PagePickerGrid::minimumSizeHint() const
{
    return {4 * 32 + 3 * kGap, kMinimumHeight};
}

// Moves the highlight without scrolling and without emitting highlightMoved; that signal is sent
// for key moves only.
void PagePickerGrid::setHighlightedPage(int page)
{
    page = std::clamp(page, 1, m_totalPages);
    if (page != m_highlighted) {
        m_highlighted = page;
        update();
    }
}

// The cell in widget coordinates, so its top is negative once scrolled above the view. With 5
// columns page 13 has index 12: row 2, column 2.
QRectF PagePickerGrid::cellRect(int page) const
{
    const int index = page - 1;
    const int row = index / m_columns;
    const int column = index % m_columns;
    return {column * (m_side + kGap), row * (m_side + kGap) - scrollOffset(), m_side, m_side};
}

// The inverse of cellRect; returns 0 for no page, which works as a marker because pages start at
// 1.
int PagePickerGrid::pageAt(QPointF point) const
{
    const double pitch = m_side + kGap;
    if (pitch <= 0 || point.x() < 0 || point.y() < 0 || point.x() >= width() ||
        point.y() >= height()) {
        return 0;
    }
    const double y = point.y() + scrollOffset();
    const int row = int(y / pitch);
    const int column = int(point.x() / pitch);
    // What remains after whole pitches is the place within the cell and its gap. With a side of 60
    // and a pitch of 68, x = 64 is column 0 with 64 left, past the side and so in the gap.
    if (column >= m_columns || y - row * pitch >= m_side || point.x() - column * pitch >= m_side) {
        // In a gap.
        return 0;
    }
    const int page = row * m_columns + column + 1;
    // The last row may be partly empty.
    return page <= m_totalPages ? page : 0;
}

void PagePickerGrid::animateToPage(int page)
{
    if (!m_laidOutWidth) {
        return;
    }
    // Clamped here as well as in setOffset, so the easing ends at the real end of the content
    // instead of spending its last part against the limit.
    const int target =
        std::clamp(int(std::lround(pagePickerGeometry::scrollOffset(page, m_columns, m_side))), 0,
                   maxScrollOffset());
    if (!m_scroll) {
        m_scroll = new QVariantAnimation(this);
        m_scroll->setDuration(kScrollMs);
        m_scroll->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setOffset(value.toInt()); });
    }
    m_scroll->stop();
    // Starts from where the grid is now, so a second call during a scroll carries on smoothly to
    // the new target.
    m_scroll->setStartValue(scrollOffset());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

// Scrolls by the least amount that brings the whole cell in. Rounding goes outwards: a top of
// -12.5 scrolls up by 13, and a bottom 10.2 below the view scrolls down by 11.
void PagePickerGrid::ensureVisible(int page)
{
    const QRectF cell = cellRect(page);
    if (cell.top() < 0) {
        setOffset(scrollOffset() + int(std::floor(cell.top())));
    } else if (cell.bottom() > height()) {
        setOffset(scrollOffset() + int(std::ceil(cell.bottom() - height())));
    }
}

void PagePickerGrid::paintEvent(QPaintEvent*)
{
    if (m_side <= 0) {
        return;
    }
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QFont plain = PelorandThemeContext::font(this, TextRole::labelLarge);
    QFont bold = plain;
    bold.setBold(true);

    // Only the rows in view: the grid may hold thousands of pages.
    const double pitch = m_side + kGap;
    const int offset = scrollOffset();
    const int firstRow = int(offset / pitch);
    // The last row touched by the bottom edge, even if only in part, but never past the final row.
    const int lastRow = std::min(rowCount() - 1, int((offset + height()) / pitch));
    const double radius = std::min(kCellRadius, m_side / 4);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const int page = row * m_columns + column + 1;
            if (page > m_totalPages) {
                break;
            }
            const bool highlighted = page == m_highlighted;
            QColor fill = highlighted ? scheme.primary : scheme.surfaceContainerHighest;
            const QColor text = highlighted ? scheme.onPrimary : scheme.onSurface;
            // The pressed look lasts only while the pointer is on the cell it went down on;
            // dragging off removes it, and coming back restores it.
            if (page == m_pressed && page == m_hovered) {
                fill = blendOver(fill, text, stateLayer::pressOpacity);
            } else if (page == m_hovered) {
                fill = blendOver(fill, text, stateLayer::hoverOpacity);
            }
            const QRectF cell = cellRect(page);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(cell, radius, radius);
            painter.setPen(text);
            const QString number = QString::number(page);
            // Fitted for each number, since longer numbers and the bold highlighted one need more
            // room.
            painter.setFont(
                pagePickerGeometry::numberFont(highlighted ? bold : plain, number, cell.width()));
            painter.drawText(cell, Qt::AlignCenter, number);
        }
    }
}

void PagePickerGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Stops the cells moving under the pointer, so that press and release can meet on the same
    // page.
    if (m_scroll) {
        m_scroll->stop();
    }
    m_pressed = pageAt(event->position());
    // A press may come with no move before it, and the pressed look needs both values to match.
    m_hovered = m_pressed;
    update();
    event->accept();
}

void PagePickerGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int page = pageAt(event->position());
    if (page != m_hovered) {
        m_hovered = page;
        setCursor(page ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    event->accept();
}

void PagePickerGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int page = pageAt(event->position());
    // A tap is a press and a release on the same page; a press in a gap stores 0 and can never
    // become one.
    const bool tap = page != 0 && page == m_pressed;
    m_pressed = 0;
    update();
    event->accept();
    // Emitted last, when the pressed state is cleared and the event accepted, so a handler finds
    // the grid at rest.
    if (tap) {
        Q_EMIT cellTapped(page);
    }
}

void PagePickerGrid::leaveEvent(QEvent* event)
{
    m_hovered = 0;
    update();
    QWidget::leaveEvent(event);
}

void PagePickerGrid::wheelEvent(QWheelEvent* event)
{
    if (m_scroll) {
        m_scroll->stop();
    }
    const double pitch = m_side + kGap;
    // Touchpads that report pixels scroll by just those; otherwise one wheel notch, an angle of
    // 120, scrolls one row. Positive values mean up, hence the subtraction below.
    const double delta = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                       : event->angleDelta().y() * pitch / 120.0;
    setOffset(scrollOffset() - int(std::lround(delta)));
    // Accepted even at either end, so the wheel does not go on to scroll a parent.
    event->accept();
}

void PagePickerGrid::keyPressEvent(QKeyEvent* event)
{
    const int page = m_highlighted;
    int target = page;
    switch (event->key()) {
    case Qt::Key_Left:
        target = page - 1;
        break;
    case Qt::Key_Right:
        target = page + 1;
        break;
    case Qt::Key_Up:
        target = page - m_columns;
        break;
    case Qt::Key_Down:
        // With 13 pages in 5 columns, Down from page 10 aims at 15 and lands on 13, as page 13 is
        // in a lower row. From page 12, already in the last row, the target stays 17 and is
        // refused below.
        target = page + m_columns;
        // Into a shorter last row: its last cell.
        if (target > m_totalPages && (m_totalPages - 1) / m_columns > (page - 1) / m_columns) {
            target = m_totalPages;
        }
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter chooses the highlighted page by the same signal as a mouse tap.
        Q_EMIT cellTapped(page);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted before the range check, so an arrow key at the edge of the grid does nothing
    // instead of passing to the parent.
    event->accept();
    if (target < 1 || target > m_totalPages || target == page) {
        return;
    }
    // A running animation would overwrite the offset that ensureVisible is about to set.
    if (m_scroll) {
        m_scroll->stop();
    }
    setHighlightedPage(target);
    ensureVisible(target);
    Q_EMIT highlightMoved(target);
}
