/*
 * Packs items into wrapped rows. arrange() serves both sides of the layout's work:
 * heightForWidth() runs it without touching the items and setGeometry() runs it to place them, so
 * both follow the same wrapping. With balanced rows it first narrows the area through wrapWidth(),
 * which searches with rowsAt(). Empty items, such as hidden widgets, take no room and no gap.
 */
#include "widgets/common/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <utility>

FlowLayout::FlowLayout(QWidget* parent, int horizontalGap, int verticalGap)
    : QLayout(parent)
    , m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

// The caller owns the item it gets; null past the end stops a loop that takes items until none is
// left.
QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items) {
        // An item can end up alone on a row, so the widest and the tallest one set the limit.
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        // The hint is one unwrapped row: widths 50 and 70 with a gap of 12 give 132.
        width += (width > 0 ? m_horizontalGap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::rowsAt(int width) const
{
    int rows = 0;
    int x = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const int itemWidth = std::min(item->sizeHint().width(), width);
        if (rows == 0 || (x > 0 && x + itemWidth > width)) {
            ++rows;
            x = 0;
        }
        x += itemWidth + m_horizontalGap;
    }
    return rows;
}

int FlowLayout::wrapWidth(int areaWidth) const
{
    if (!m_balancesRows || areaWidth <= 0) {
        return areaWidth;
    }
    const int rows = rowsAt(areaWidth);
    if (rows <= 1) {
        return areaWidth;
    }
    // The narrowest width that still takes no more rows.
    int low = 1;
    int high = areaWidth;
    // high stays a width that needs no more than `rows` rows. Five items of 100 with gaps of 12
    // wrap as 4 and 1 in 440; the search ends at 324, which wraps them as 3 and 2.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rowsAt(middle) <= rows) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return high;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    QRect area = rect.marginsRemoved(contentsMargins());
    area.setWidth(wrapWidth(area.width()));
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // The items of the current row with their sizes, placed when the row is complete.
    QList<std::pair<QLayoutItem*, QSize>> row;
    const auto placeRow = [&] {
        if (apply) {
            // The row's height is known only now, so centring is a second pass that keeps the x
            // each item got when it was added. In a row 40 high, an item of 20 moves down by 10.
            for (const auto& [item, size] : std::as_const(row)) {
                const int top = m_centersRows ? y + (rowHeight - size.height()) / 2 : y;
                item->setGeometry(QRect(QPoint(item->geometry().x(), top), size));
            }
        }
        row.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        QSize size = item->sizeHint();
        if (size.width() > area.width() && area.width() > 0) {
            size.setWidth(qMax(item->minimumSize().width(), area.width()));
        }
        // right() is the last pixel inside, hence the + 1. A row's first item stays on it however
        // wide it is.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            // Comes before y and rowHeight change, as placeRow() reads both.
            placeRow();
            x = area.x();
            y += rowHeight + m_verticalGap;
            rowHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), size));
        }
        row.append({item, size});
        x += size.width() + m_horizontalGap;
        rowHeight = qMax(rowHeight, size.height());
    }
    placeRow();
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
