/*
 * Stacks the blocks of a post from top to bottom, some as child widgets and some as pictures it
 * paints itself, and draws the quote rules and list markers beside them. Appending only stores an
 * item; placeNewBlocks() gives the new ones their places, and a layout request, a new width or a
 * show event arranges the whole column. Text is costly to measure, so far-off or over-budget text
 * gets an estimated height first, and later event loop turns replace the estimates. The layout
 * methods share one record of what is placed and one cached height, which has to be dropped
 * whenever a height may have changed.
 */
#include "widgets/post/post_block_column.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/near_viewport_watcher.h"
#include "widgets/common/sheetless_view.h"
#include "widgets/post/post_picture.h"
#include "widgets/post/rich_text_block.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kQuoteRuleWidth = 3;

int pixels(double value)
{
    return int(std::lround(value));
}

// Text laid out per event loop turn, over all columns.
constexpr qint64 kLayoutBudgetMs = 12;

// The clock of this turn's text layout: started by the first layout of a turn and stopped at
// the start of the next.
QElapsedTimer& turnLayoutClock()
{
    // One clock serves all columns, so many posts on a page share a single budget rather than
    // taking one each.
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
        QTimer::singleShot(0, [] { turnLayoutClock().invalidate(); });
    }
    return clock;
}

} // namespace

PostBlockColumn::PostBlockColumn(QWidget* parent)
    : QWidget(parent)
{
    // Makes a parent layout ask heightForWidth(), since the height depends on how the text wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // For the pointing hand over pictures.
    setMouseTracking(true);
}

PostBlockColumn::~PostBlockColumn() = default;

QRect PostBlockColumn::Item::geometry() const
{
    // An item holds either a view or a picture, and the other pointer is null.
    return view ? view->geometry() : picture->rect();
}

void PostBlockColumn::appendBlock(const NewBlock& block)
{
    block.view->setParent(this);
    m_items.push_back(Item{block.view, nullptr, block.placement, block.paintsOwnRules});
    // Changing the parent hides a widget, and a child added to a visible parent starts hidden too,
    // so it has to be shown explicitly.
    block.view->show();
}

void PostBlockColumn::appendPicture(std::unique_ptr<PostPicture> picture,
                                    const PostBlockPlacement& placement)
{
    picture->setOnResize([this] { requestLayout(); });
    m_items.push_back(Item{nullptr, std::move(picture), placement, false});
}

QWidget* PostBlockColumn::viewAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)].view : nullptr;
}

PostPicture* PostBlockColumn::pictureAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)].picture.get() : nullptr;
}

QRect PostBlockColumn::blockGeometry(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)].geometry() : QRect();
}

QList<PostPicture*> PostBlockColumn::pictures() const
{
    QList<PostPicture*> out;
    for (const Item& item : m_items) {
        if (item.picture) {
            out.append(item.picture.get());
        }
    }
    return out;
}

int PostBlockColumn::pictureIndexAt(const QPoint& point) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].picture && m_items[i].picture->rect().contains(point)) {
            return int(i);
        }
    }
    return -1;
}

void PostBlockColumn::setPictureWidthFactors(double triggerWidthFactor, double targetWidthFactor)
{
    for (const Item& item : m_items) {
        if (item.picture) {
            item.picture->setWidthFactors(triggerWidthFactor, targetWidthFactor);
        }
    }
}

void PostBlockColumn::requestLayout()
{
    // Folded with the requests of the views into one per turn.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void PostBlockColumn::watchPictures()
{
    // Nothing is watched until at least one picture waits for its view.
    if (std::none_of(m_items.begin(), m_items.end(), [](const Item& item) {
            return item.picture && item.picture->waitsForView();
        })) {
        return;
    }
    if (m_watchingPictures) {
        NearViewportWatcher::recheck(this);
        return;
    }
    // The callback goes through m_items afresh each time, so pictures appended later are covered
    // by the same watch and need only a recheck.
    m_watchingPictures =
        NearViewportWatcher::watchParts(this, [this](const NearViewportWatcher::Reach& reach) {
            for (const Item& item : m_items) {
                if (item.picture && item.picture->waitsForView() &&
                    reach.isNear(item.picture->rect().top(), item.picture->rect().bottom(),
                                 false)) {
                    item.picture->makeView(this);
                }
            }
        });
    if (!m_watchingPictures) {
        // In no scroll area: shown is near.
        for (const Item& item : m_items) {
            if (item.picture) {
                item.picture->makeView(this);
            }
        }
    }
}

// Places what was appended since the last pass without measuring the blocks above again. With 40
// items placed down to y = 3000 and 5 more appended, only items 40 to 44 are measured, starting
// from 3000 plus the first gap. That holds only while the column is visible and as wide as at the
// last pass; otherwise the whole column is arranged, or left to showEvent() when hidden.
void PostBlockColumn::placeNewBlocks()
{
    const int columnWidth = width();
    if (!isVisible() || m_placed.width != columnWidth) {
        m_cachedWidth = -1;
        updateGeometry();
        if (isVisible()) {
            arrange(columnWidth, true);
            watchPictures();
        }
        return;
    }
    if (m_placed.count == qsizetype(m_items.size())) {
        return;
    }
    Pass pass;
    m_placed = arrangeFrom(m_placed.count, m_placed, columnWidth, true, pass);
    watchPictures();
    // The column's height follows from the new bottom; the views above were not asked again.
    if (m_cachedWidth == columnWidth) {
        m_cachedHeight = m_placed.bottom;
    } else {
        m_cachedWidth = -1;
    }
    updateGeometry();
}

void PostBlockColumn::clear()
{
    // The list is emptied first, so that events sent while the views are deleted find no item
    // pointing to a dying view. The pictures go when the local list ends.
    const std::vector<Item> items = std::exchange(m_items, {});
    for (const Item& item : items) {
        delete item.view;
    }
    // This is an index into the old items and would point to another picture after a refill.
    m_pressedPicture = -1;
    m_placed = {};
    m_cachedWidth = -1;
    updateGeometry();
}

// The height of the nearest scroll area's viewport, else that of the window; 0 when neither is on
// screen, which callers take as unknown.
int PostBlockColumn::screenHeight() const
{
    for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(ancestor)) {
            return area->isVisible() ? area->viewport()->height() : 0;
        }
    }
    const QWidget* top = window();
    return top != this && top->isVisible() ? top->height() : 0;
}

// Text starting at or below this y may wait. A viewport of 800 gives 1200 at first; once painting
// has reached y = 1500, paintEvent() has raised it to 1500 + 400 = 1900. With no known screen
// nothing counts as out of reach.
int PostBlockColumn::layoutReach() const
{
    const int screen = screenHeight();
    if (screen <= 0) {
        return std::numeric_limits<int>::max();
    }
    return std::max(screen + screen / 2, m_paintedReach);
}

void PostBlockColumn::deferBelowReach() const
{
    m_deferred = true;
    if (!m_aheadTimer) {
        auto* self = const_cast<PostBlockColumn*>(this);
        m_aheadTimer = new QTimer(self);
        m_aheadTimer->setSingleShot(true);
        m_aheadTimer->setInterval(kLayOutAheadPauseMs);
        connect(m_aheadTimer, &QTimer::timeout, self, &PostBlockColumn::layOutAhead);
    }
    // A running timer is left alone, so repeated passes cannot keep pushing the pause back.
    if (!m_aheadTimer->isActive()) {
        m_aheadTimer->start();
    }
}

void PostBlockColumn::layOutAheadNow()
{
    if (m_aheadNow) {
        return;
    }
    // Lifts the reach limit, but not the time budget: a long post still takes several turns.
    m_aheadNow = true;
    if (m_aheadTimer) {
        m_aheadTimer->stop();
    }
    layOutLater();
}

void PostBlockColumn::layOutAhead()
{
    m_layingOutAhead = true;
    layOutLater();
}

// Gives the real height where it is known or affordable, else an estimate with a later pass
// arranged to replace it. Only text that has not been measured for this width can be put off;
// other views are asked directly.
int PostBlockColumn::viewHeight(const Item& item, int top, int width, Pass& pass) const
{
    if (item.picture) {
        return item.picture->heightForWidth(width);
    }
    QWidget* view = item.view;
    if (view->isHidden()) {
        return 0;
    }
    if (auto* text = qobject_cast<RichTextBlock*>(view); text && !text->knowsHeightFor(width)) {
        if (!m_aheadNow && top >= layoutReach()) {
            if (!m_layingOutAhead) {
                deferBelowReach();
                return text->estimatedHeight(width);
            }
            // Out of reach, after the pause: one per turn, so that the reader's input comes
            // between them.
            if (pass.laidOutAhead) {
                layOutLater();
                return text->estimatedHeight(width);
            }
            pass.laidOutAhead = true;
        }
        // At least one text per pass, so that every pass gets further.
        if (pass.laidOutText && turnLayoutClock().elapsed() >= kLayoutBudgetMs) {
            layOutLater();
            return text->estimatedHeight(width);
        }
        pass.laidOutText = true;
    }
    if (view->hasHeightForWidth()) {
        return std::max(view->heightForWidth(width), view->minimumHeight());
    }
    return std::max(view->sizeHint().height(), view->minimumHeight());
}

// Without apply this only measures: views and m_placed stay as they are, which lets
// heightForWidth() try a width the column does not have.
int PostBlockColumn::arrange(int width, bool apply) const
{
    Pass pass;
    m_deferred = false;
    const Placed placed = arrangeFrom(0, Placed{width}, width, apply, pass);
    if (apply) {
        m_placed = placed;
    }
    return placed.bottom;
}

// Continues below what placed describes. With a bottom of 100, a gap of 12, an indent of 40 and a
// width of 300, the next view goes to x = 40, y = 112 and is 260 wide. Hidden items take neither
// height nor gap, and the first shown item gets no gap above it.
PostBlockColumn::Placed PostBlockColumn::arrangeFrom(qsizetype from, Placed placed, int width,
                                                     bool apply, Pass& pass) const
{
    int y = placed.bottom;
    for (qsizetype i = from; i < qsizetype(m_items.size()); ++i) {
        const Item& item = m_items[std::size_t(i)];
        if (item.isHidden()) {
            continue;
        }
        if (placed.anyShown) {
            y += pixels(item.placement.gapBefore);
        }
        placed.anyShown = true;
        // Keeps at least one pixel for the view: at width 30 an indent of 40 becomes 29.
        const int indent = std::min(pixels(item.placement.leftIndent), std::max(0, width - 1));
        const int viewWidth = std::max(1, width - indent);
        const int height = viewHeight(item, y, viewWidth, pass);
        if (apply) {
            const QRect geometry(indent, y, viewWidth, height);
            if (item.view) {
                item.view->setGeometry(geometry);
            } else {
                item.picture->setRect(geometry);
            }
        }
        y += height;
    }
    placed.count = qsizetype(m_items.size());
    placed.bottom = y;
    return placed;
}

void PostBlockColumn::layOutLater() const
{
    // One pass per turn is enough, however many texts were put off.
    if (m_layoutPending) {
        return;
    }
    m_layoutPending = true;
    // Called while the heights are asked for: the column changes only on a later turn.
    QTimer::singleShot(0, this, [column = const_cast<PostBlockColumn*>(this)] {
        // Reset before arranging, because arrange() may put off more text and call layOutLater()
        // again; with the flag still set that request would be lost and the estimates would stay.
        column->m_layoutPending = false;
        column->m_cachedWidth = -1;
        if (column->isVisible()) {
            column->arrange(column->width(), true);
        }
        column->updateGeometry();
        column->update();
    });
}

int PostBlockColumn::heightForWidth(int width) const
{
    // Remembers one width only; -1 in m_cachedWidth marks the height as out of date.
    if (width != m_cachedWidth) {
        m_cachedHeight = arrange(width, false);
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize PostBlockColumn::sizeHint() const
{
    // Before the column has a width of its own the hint lays nothing out.
    if (!testAttribute(Qt::WA_Resized)) {
        return {400, 0};
    }
    return {width(), heightForWidth(width())};
}

QSize PostBlockColumn::minimumSizeHint() const
{
    return {0, 0};
}

bool PostBlockColumn::event(QEvent* event)
{
    if (sheetlessView::skips(event)) {
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = pictureIndexAt(help->pos());
        const QString text = index >= 0 ? pictureAt(index)->toolTipAt(help->pos()) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            // An ignored help event goes on to the parent widget, which may have a tip of its own.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    if (event->type() == QEvent::LayoutRequest) {
        // A view changed its size: lay out again and let the parent know.
        m_cachedWidth = -1;
        arrange(width(), true);
        updateGeometry();
        update();
        return true;
    }
    return QWidget::event(event);
}

void PostBlockColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new height alone moves no view.
    if (isVisible() && (m_placed.width != width() || m_placed.count != qsizetype(m_items.size()))) {
        arrange(width(), true);
    }
    if (m_watchingPictures) {
        NearViewportWatcher::recheck(this);
    }
}

void PostBlockColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Blocks appended while the column was hidden have no places yet, and the screen height that
    // limits the layout is known only now.
    arrange(width(), true);
    watchPictures();
}

void PostBlockColumn::mousePressEvent(QMouseEvent* event)
{
    const int index = pictureIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && pictureAt(index)->catchesPresses()) {
        m_pressedPicture = index;
        // Accepting the press makes this widget receive the release as well.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PostBlockColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressedPicture < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The picture pressed is the one told, wherever the button comes up; it gets the release
    // position. The index is cleared first, so one press gives at most one tap.
    PostPicture* picture = pictureAt(std::exchange(m_pressedPicture, -1));
    if (picture) {
        // May open the gallery: the last thing done here.
        picture->tap(event->position().toPoint());
    }
}

void PostBlockColumn::mouseMoveEvent(QMouseEvent* event)
{
    const int index = pictureIndexAt(event->position().toPoint());
    const bool pointing = index >= 0 && pictureAt(index)->takesTaps();
    // The cursor is touched only when the answer changes, not on each move.
    if (pointing != m_pointing) {
        m_pointing = pointing;
        if (pointing) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void PostBlockColumn::paintEvent(QPaintEvent* event)
{
    // The reader sees this far: what waits within half a screenful below is laid out on the
    // next turn, before it comes into sight.
    const int reach = event->rect().bottom() + screenHeight() / 2;
    if (reach > m_paintedReach) {
        m_paintedReach = reach;
        // Once laying out ahead has begun, its own passes go on through the rest and need no push
        // from here.
        if (m_deferred && !m_layingOutAhead) {
            layOutLater();
        }
    }
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = PelorandThemeContext::font(this, TextRole::bodyLarge);
    const QFontMetricsF metrics(font);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.isHidden()) {
            continue;
        }
        const QRect rect = item.geometry();
        if (item.picture && rect.intersects(event->rect())) {
            item.picture->paint(painter, scheme);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.outlineVariant);
        const Item* previous = nullptr;
        // Finds the nearest shown item above; hidden ones in between must not break a quote rule.
        for (std::size_t j = i; j > 0 && !previous; --j) {
            if (!m_items[j - 1].isHidden()) {
                previous = &m_items[j - 1];
            }
        }
        for (const double x : item.placement.quoteRules) {
            // A rule that the item above also has at its bottom starts right under that item, so
            // it bridges the gap. If that item covers y 0 to 99 and this one is 50 high from 112,
            // the rule runs from 100 to 162. For a text that paints its own rules it stops at 112,
            // filling the gap alone, and with no such item above nothing is drawn.
            double top = rect.top();
            if (previous && previous->placement.quoteRulesAtBottom.contains(x)) {
                top = previous->geometry().bottom() + 1;
            }
            const double bottom = item.paintsOwnRules ? rect.top() : rect.bottom() + 1.0;
            if (bottom > top) {
                painter.drawRoundedRect(QRectF(x, top, kQuoteRuleWidth, bottom - top), 1, 1);
            }
        }
        if (!item.placement.listMarker.isEmpty()) {
            painter.setFont(font);
            painter.setPen(scheme.onSurface);
            // Markers end at a fixed distance left of the block, so 9. and 10. line up on the
            // right. With a line height of 20 the distance is 7: for a block at x = 40, a marker
            // 12 wide runs from 21 to 33.
            const double right = rect.left() - metrics.height() * 0.35;
            painter.drawText(QPointF(right - metrics.horizontalAdvance(item.placement.listMarker),
                                     rect.top() + metrics.ascent()),
                             item.placement.listMarker);
        }
    }
}
