#include "widgets/common/lazy_card_column.h"

#include "widgets/common/tab_order.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Room made around the visible part before and after it, at least this much.
constexpr int kMinOverscan = 200;
constexpr int kMaxPasses = 8;

int measure(const QWidget* card, int width)
{
    const int height =
        card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    // A card that only fixes its height (a divider) has no size hint: its minimum is its height.
    return std::max({0, height, card->minimumHeight()});
}

} // namespace

LazyCardColumn::LazyCardColumn(QScrollArea* area, Delegate delegate, QWidget* parent)
    : QWidget(parent)
    , m_viewport(area->viewport())
    , m_bar(area->verticalScrollBar())
    , m_delegate(std::move(delegate))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] {
        if (!m_correctingScroll) {
            readerActed();
        }
        sync();
    });
    connect(m_bar, &QScrollBar::rangeChanged, this, [this] {
        // What still does not fit once the range has grown never will.
        flushScrollCorrection();
        m_pendingScroll = 0;
        sync();
    });
    m_viewport->installEventFilter(this);
}

LazyCardColumn::~LazyCardColumn() = default;

void LazyCardColumn::setSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    updateGeometry();
    sync();
}

void LazyCardColumn::setEstimatedHeight(int height)
{
    m_estimatedHeight = std::max(1, height);
    updateGeometry();
}

void LazyCardColumn::setTurnBudget(int milliseconds)
{
    m_turnBudgetMs = std::max(0, milliseconds);
}

void LazyCardColumn::setKeptCards(int limit)
{
    m_keptCards = std::max(0, limit);
    if (m_keptCards == 0) {
        for (Item& item : m_parked) {
            dropCard(item);
        }
        m_parked.clear();
        for (Item& item : m_items) {
            if (item.kept) {
                dropCard(item);
            }
        }
    }
    sync();
}

void LazyCardColumn::setItems(const QStringList& keys, Placement placement)
{
    // What the reader looks at, and where it stands in the column now.
    QHash<QString, qsizetype> wanted;
    qsizetype anchor = -1;
    int anchorTop = 0;
    const int totalBefore = totalHeight();
    if (placement == Placement::keepInSight) {
        wanted.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            wanted.insert(keys.at(i), i);
        }
        anchor = steadyItemInSight(wanted, keys, anchorTop);
        anchor = anchor >= 0 ? wanted.value(m_items[size_t(anchor)].key) : -1;
    }
    QHash<QString, qsizetype> previous;
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        previous.insert(m_items[size_t(i)].key, i);
    }
    std::vector<Item> items;
    items.reserve(size_t(keys.size()));
    for (const QString& key : keys) {
        Item item;
        item.key = key;
        if (const auto it = previous.find(key); it != previous.end()) {
            Item& old = m_items[size_t(it.value())];
            item = old;
            old.card = nullptr;
            previous.erase(it);
            // The item behind the key may have changed: measure its card again.
            item.fresh = false;
        } else if (m_keptCards > 0) {
            const auto parked = std::find_if(m_parked.begin(), m_parked.end(),
                                             [&key](const Item& p) { return p.key == key; });
            if (parked != m_parked.end()) {
                item = *parked;
                item.fresh = false;
                m_parked.erase(parked);
            }
        }
        items.push_back(item);
    }
    for (Item& old : m_items) {
        if (old.card && m_keptCards > 0) {
            handFocusToArea(old.card);
            old.card->hide();
            old.kept = true;
            m_parked.push_back(old);
            old.card = nullptr;
        } else {
            dropCard(old);
        }
    }
    m_items = std::move(items);
    m_paintedItems = false;
    readerActed();
    m_pendingScroll = 0;
    m_newItems = true;
    if (m_delegate.update) {
        for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
            if (QWidget* card = m_items[size_t(i)].card) {
                m_delegate.update(card, i);
            }
        }
    }
    updateGeometry();
    if (anchor >= 0) {
        // The view moves down by what came above the item. The bar reaches that far once the
        // area's widget has grown by what the items added; until then the rest waits, and the
        // cards are made where the view is going.
        m_newItems = false;
        const QWidget* content = areaContent();
        const int grown = totalHeight() - totalBefore;
        const int reachable =
            std::max(m_bar->maximum(), content->height() + grown - m_viewport->height());
        const int target =
            std::clamp(m_bar->value() + itemTop(anchor) - anchorTop, 0, std::max(0, reachable));
        m_pendingScroll = target - m_bar->value();
        // While its neighbours are made and measured, that item is what stays in place.
        m_heldAnchor = anchor;
        flushScrollCorrection();
    }
    sync();
    m_heldAnchor = -1;
}

qsizetype LazyCardColumn::steadyItemInSight(const QHash<QString, qsizetype>& keys,
                                            const QStringList& order, int& itemTop) const
{
    int top = 0;
    int bottom = 0;
    if (!visibleWindow(top, bottom)) {
        return -1;
    }
    const int average = averageHeight();
    int y = 0;
    for (qsizetype i = 0; i < count() && y < bottom; ++i) {
        const Item& item = m_items[size_t(i)];
        const int height = countedHeight(item, average);
        if (y + height > std::max(0, top)) {
            if (const auto it = keys.find(item.key); it != keys.end()) {
                const QString next = i + 1 < count() ? m_items[size_t(i + 1)].key : QString();
                const QString nextThen =
                    it.value() + 1 < order.size() ? order.at(it.value() + 1) : QString();
                if (next == nextThen) {
                    itemTop = y;
                    return i;
                }
            }
        }
        y += height + m_spacing;
    }
    return -1;
}

void LazyCardColumn::reset(qsizetype count)
{
    for (Item& item : m_items) {
        dropCard(item);
    }
    for (Item& item : m_parked) {
        dropCard(item);
    }
    m_parked.clear();
    m_items.assign(size_t(std::max<qsizetype>(0, count)), Item());
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        m_items[size_t(i)].key = QString::number(i);
    }
    m_paintedItems = false;
    readerActed();
    m_pendingScroll = 0;
    m_newItems = true;
    updateGeometry();
    sync();
}

QList<QWidget*> LazyCardColumn::cards() const
{
    QList<QWidget*> cards;
    for (const Item& item : m_items) {
        if (item.card) {
            cards.append(item.card);
        }
    }
    return cards;
}

QWidget* LazyCardColumn::cardAt(qsizetype index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].card : nullptr;
}

int LazyCardColumn::itemTop(qsizetype index) const
{
    const int average = averageHeight();
    int y = 0;
    for (qsizetype i = 0; i < std::min(index, count()); ++i) {
        y += countedHeight(m_items[size_t(i)], average) + m_spacing;
    }
    return y;
}

int LazyCardColumn::countedHeight(const Item& item, int average) const
{
    return item.height >= 0 ? item.height : average;
}

int LazyCardColumn::averageHeight() const
{
    qint64 sum = 0;
    qint64 measured = 0;
    for (const Item& item : m_items) {
        if (item.measured) {
            sum += item.height;
            ++measured;
        }
    }
    return measured > 0 ? int(sum / measured) : m_estimatedHeight;
}

int LazyCardColumn::totalHeight() const
{
    if (m_items.empty()) {
        return 0;
    }
    const int average = averageHeight();
    qint64 total = 0;
    for (const Item& item : m_items) {
        total += countedHeight(item, average) + m_spacing;
    }
    return int(std::min<qint64>(total - m_spacing, QWIDGETSIZE_MAX));
}

int LazyCardColumn::heightForWidth(int) const
{
    return totalHeight();
}

QSize LazyCardColumn::sizeHint() const
{
    return {320, totalHeight()};
}

QSize LazyCardColumn::minimumSizeHint() const
{
    return {0, 0};
}

void LazyCardColumn::dropCard(Item& item)
{
    QWidget* card = std::exchange(item.card, nullptr);
    item.kept = false;
    if (!card) {
        return;
    }
    handFocusToArea(card);
    // A card may go from inside its own tap, so it goes on the next turn; until then it is a
    // hidden child without a name. It keeps its parent: giving it another (or none) would
    // polish it and all its children again.
    card->hide();
    card->setObjectName(QString());
    card->deleteLater();
}

void LazyCardColumn::handFocusToArea(QWidget* card)
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != card && !card->isAncestorOf(focused)) || !m_viewport) {
        return;
    }
    // Hidden with the focus, the card would pass it on along the chain, and the area would
    // scroll to wherever it lands.
    if (QWidget* area = m_viewport->parentWidget()) {
        area->setFocus(Qt::OtherFocusReason);
    }
}

qsizetype LazyCardColumn::builtCards() const
{
    return std::count_if(m_items.begin(), m_items.end(),
                         [](const Item& item) { return item.card != nullptr; });
}

void LazyCardColumn::placeTabStops(qsizetype index)
{
    const QList<QWidget*> own = tabOrder::stopsOf(m_items[size_t(index)].card);
    if (own.isEmpty()) {
        return;
    }
    // Between the last stop of the nearest card before it (else the stop before the column)
    // and the first of the nearest card after it.
    QList<QWidget*> stops;
    for (qsizetype i = index - 1; i >= 0 && stops.isEmpty(); --i) {
        if (const Item& item = m_items[size_t(i)]; item.card && !item.kept) {
            const QList<QWidget*> before = tabOrder::stopsOf(item.card);
            if (!before.isEmpty()) {
                stops.append(before.last());
            }
        }
    }
    if (stops.isEmpty()) {
        if (QWidget* before = tabOrder::stopBefore(this)) {
            stops.append(before);
        }
    }
    stops.append(own);
    for (qsizetype i = index + 1; i < count(); ++i) {
        if (const Item& item = m_items[size_t(i)]; item.card && !item.kept) {
            const QList<QWidget*> after = tabOrder::stopsOf(item.card);
            if (!after.isEmpty()) {
                stops.append(after.first());
                break;
            }
        }
    }
    tabOrder::chain(stops);
}

void LazyCardColumn::orderTabStops()
{
    QList<QWidget*> stops;
    for (const Item& item : m_items) {
        if (item.card && !item.kept) {
            stops.append(tabOrder::stopsOf(item.card));
        }
    }
    if (stops.isEmpty()) {
        return;
    }
    if (QWidget* before = tabOrder::stopBefore(this)) {
        stops.prepend(before);
    }
    tabOrder::chain(stops);
}

void LazyCardColumn::trimKept(int keepTop, int keepBottom)
{
    if (m_keptCards == 0) {
        return;
    }
    qsizetype excess = builtCards() + qsizetype(m_parked.size()) - m_keptCards;
    while (excess > 0 && !m_parked.empty()) {
        dropCard(m_parked.front());
        m_parked.erase(m_parked.begin());
        --excess;
    }
    if (excess <= 0) {
        return;
    }
    // The kept cards farthest from the window go first.
    std::vector<std::pair<int, qsizetype>> distances;
    const int average = averageHeight();
    int y = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        const Item& item = m_items[size_t(i)];
        const int height = countedHeight(item, average);
        if (item.card && item.kept) {
            distances.emplace_back(y < keepTop ? keepTop - y : y - keepBottom, i);
        }
        y += height + m_spacing;
    }
    std::sort(distances.begin(), distances.end(), std::greater<>());
    for (const auto& [distance, index] : distances) {
        if (excess-- <= 0) {
            break;
        }
        dropCard(m_items[size_t(index)]);
    }
}

bool LazyCardColumn::placedInArea() const
{
    for (const QWidget* widget = this; widget && widget != m_viewport;
         widget = widget->parentWidget()) {
        if (!widget->testAttribute(Qt::WA_Resized)) {
            return false;
        }
    }
    return true;
}

const QWidget* LazyCardColumn::areaContent() const
{
    const QWidget* content = this;
    while (content && content->parentWidget() != m_viewport) {
        content = content->parentWidget();
    }
    return content;
}

bool LazyCardColumn::visibleWindow(int& top, int& bottom) const
{
    const QWidget* content = areaContent();
    if (!content) {
        return false;
    }
    top = m_bar->value() + m_pendingScroll - mapTo(content, QPoint(0, 0)).y();
    bottom = top + m_viewport->height();
    return true;
}

void LazyCardColumn::markStale()
{
    for (Item& item : m_items) {
        item.fresh = false;
    }
}

void LazyCardColumn::sync()
{
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    // Until a layout has placed the column, where it stands is not known: it could make cards
    // it does not need (the layout's resize brings it back here).
    if (!isVisible() || !m_bar || !m_viewport || !placedInArea()) {
        return;
    }
    watchContent();
    m_syncing = true;
    m_synced = false;
    m_nearBudget = 1;
    startTurn();
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        m_syncAgain = false;
        bool madeCards = false;
        int moved = 0;
        syncOnce(madeCards, moved);
        if (!madeCards && moved == 0 && !m_syncAgain) {
            break;
        }
    }
    m_syncing = false;
    if (m_synced) {
        m_newItems = false;
    }
    if (m_syncAgain) {
        scheduleSync();
    } else {
        scheduleBuildAhead();
    }
}

void LazyCardColumn::startTurn()
{
    if (m_turnOpen || m_turnBudgetMs == 0) {
        return;
    }
    // Several syncs may run in one turn (a show, a resize, the bar's new range): they share
    // the turn's time.
    m_turnOpen = true;
    m_madeInTurn = 0;
    m_turnClock.start();
    QTimer::singleShot(0, this, [this] { m_turnOpen = false; });
}

void LazyCardColumn::syncOnce(bool& madeCards, int& moved)
{
    int top = 0;
    int bottom = 0;
    if (!visibleWindow(top, bottom)) {
        return;
    }
    const int width = this->width();
    const int overscan = std::max(kMinOverscan, (bottom - top) / 2);
    const int buildTop = top - overscan;
    const int buildBottom = bottom + overscan;
    const int keepTop = buildTop - (bottom - top);
    const int keepBottom = buildBottom + (bottom - top);
    const int average = averageHeight();

    // The first item in sight (or the one held in place), and where it is now.
    qsizetype anchor = -1;
    int anchorTop = 0;
    int y = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        Item& item = m_items[size_t(i)];
        const int height = countedHeight(item, average);
        if (m_heldAnchor >= 0 ? i == m_heldAnchor : y + height > std::max(0, top)) {
            anchor = i;
            anchorTop = y;
            break;
        }
        // Items scrolled past keep the height they were counted with until measured, so a
        // later average moves nothing in sight.
        if (item.height < 0) {
            item.height = height;
        }
        y += height + m_spacing;
    }

    int made = 0;
    // The cards made or shown again, for the Tab chain.
    std::vector<qsizetype> placed;
    bool wanting = false;
    y = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        Item& item = m_items[size_t(i)];
        int height = countedHeight(item, average);
        if (!item.card && y + height > buildTop && y < buildBottom) {
            // What is in sight cannot wait; what is only near it comes one card a turn.
            const bool inSight = y + height > top && y < bottom;
            const bool inTime =
                m_turnBudgetMs == 0 || m_madeInTurn == 0 || m_turnClock.elapsed() < m_turnBudgetMs;
            if (made < kMaxCardsPerPass && inTime && m_delegate.create &&
                (inSight || m_newItems || m_nearBudget > 0)) {
                if (!inSight && !m_newItems) {
                    --m_nearBudget;
                }
                item.card = m_delegate.create(i, this);
                ++made;
                ++m_madeInTurn;
                placed.push_back(i);
            } else {
                wanting = true;
            }
        }
        // A card kept out of sight is measured again once it comes near.
        const bool near = y + height > keepTop && y < keepBottom;
        if (item.card && !item.fresh && (!item.kept || near)) {
            item.height = measure(item.card, width);
            item.measured = true;
            item.fresh = true;
            height = item.height;
        }
        y += height + m_spacing;
    }

    // Place what stays, drop (or keep out of sight) what is far away.
    int anchorNow = anchorTop;
    y = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        Item& item = m_items[size_t(i)];
        const int height = countedHeight(item, average);
        if (i == anchor) {
            anchorNow = y;
        }
        if (item.card) {
            if (y + height > keepTop && y < keepBottom) {
                const QRect box(0, y, width, height);
                if (item.card->geometry() != box) {
                    item.card->setGeometry(box);
                }
                if (item.kept) {
                    item.kept = false;
                    item.card->show();
                    placed.push_back(i);
                } else if (made > 0 && item.card->isHidden()) {
                    item.card->show();
                }
            } else if (m_keptCards > 0) {
                if (!item.kept) {
                    item.kept = true;
                    handFocusToArea(item.card);
                    item.card->hide();
                }
            } else {
                dropCard(item);
            }
        }
        y += height + m_spacing;
    }
    if (m_newItems && !placed.empty()) {
        orderTabStops();
    } else {
        // A step of the reader's scrolling adds a card or two to a chain in order already.
        std::sort(placed.begin(), placed.end());
        for (const qsizetype index : placed) {
            if (m_items[size_t(index)].card) {
                placeTabStops(index);
            }
        }
    }
    trimKept(keepTop, keepBottom);

    const int total = totalHeight();
    if (total != m_lastTotal) {
        m_lastTotal = total;
        updateGeometry();
    }
    // New items are new content: nothing in sight to keep in place.
    moved = anchor >= 0 && !m_newItems ? anchorNow - anchorTop : 0;
    if (moved != 0) {
        scrollBy(moved);
    }
    m_synced = true;
    madeCards = made > 0;
    if (wanting) {
        scheduleSync();
    }
}

void LazyCardColumn::scrollBy(int delta)
{
    // While the reader drags the bar, it stays under the hand.
    if (!m_bar || m_bar->isSliderDown()) {
        return;
    }
    m_pendingScroll += delta;
    flushScrollCorrection();
}

void LazyCardColumn::flushScrollCorrection()
{
    if (m_pendingScroll == 0 || !m_bar) {
        return;
    }
    const int target = m_bar->value() + m_pendingScroll;
    const int reachable = std::clamp(target, m_bar->minimum(), m_bar->maximum());
    m_pendingScroll = target - reachable;
    m_correctingScroll = true;
    m_bar->setValue(reachable);
    m_correctingScroll = false;
}

void LazyCardColumn::scheduleSync()
{
    if (m_syncScheduled) {
        return;
    }
    m_syncScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_syncScheduled = false;
        sync();
    });
}

void LazyCardColumn::readerActed()
{
    m_sinceReader.start();
    if (m_buildAheadTimer && m_buildAheadTimer->isActive()) {
        m_buildAheadTimer->start(kBuildAheadPauseMs);
    }
}

void LazyCardColumn::scheduleBuildAhead()
{
    // What is in sight is painted first: until then the cards ahead would only hold it up.
    if (m_keptCards == 0 || !m_paintedItems) {
        return;
    }
    if (!m_sinceReader.isValid()) {
        m_sinceReader.start();
    }
    const int delayMs = int(std::max<qint64>(0, kBuildAheadPauseMs - m_sinceReader.elapsed()));
    if (!m_buildAheadTimer) {
        m_buildAheadTimer = new QTimer(this);
        m_buildAheadTimer->setSingleShot(true);
        m_buildAheadTimer->setTimerType(Qt::PreciseTimer);
        connect(m_buildAheadTimer, &QTimer::timeout, this, &LazyCardColumn::buildAhead);
    }
    m_buildAheadTimer->start(delayMs);
}

void LazyCardColumn::buildAhead()
{
    int top = 0;
    int bottom = 0;
    if (m_keptCards == 0 || !m_paintedItems || m_syncing || m_syncScheduled || !isVisible() ||
        !m_delegate.create || !placedInArea() || !visibleWindow(top, bottom)) {
        return;
    }
    if (m_sinceReader.isValid() && m_sinceReader.elapsed() < kBuildAheadPauseMs) {
        // The reader acted since this turn was planned.
        scheduleBuildAhead();
        return;
    }
    if (builtCards() >= m_keptCards) {
        return;
    }
    if (builtCards() + qsizetype(m_parked.size()) >= m_keptCards) {
        // The shown items come before the cards of items that left.
        dropCard(m_parked.front());
        m_parked.erase(m_parked.begin());
    }
    // The next item below the visible part, else the nearest one above it.
    const int average = averageHeight();
    qsizetype target = -1;
    bool above = false;
    int y = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        const Item& item = m_items[size_t(i)];
        const int height = countedHeight(item, average);
        if (!item.card) {
            if (y + height <= top) {
                target = i;
                above = true;
            } else {
                target = i;
                above = false;
                break;
            }
        }
        y += height + m_spacing;
    }
    if (target < 0) {
        return;
    }
    Item& item = m_items[size_t(target)];
    const int counted = countedHeight(item, average);
    item.card = m_delegate.create(target, this);
    if (!item.card) {
        return;
    }
    item.card->hide();
    item.kept = true;
    item.height = measure(item.card, width());
    item.measured = true;
    item.fresh = true;
    const int total = totalHeight();
    if (total != m_lastTotal) {
        m_lastTotal = total;
        updateGeometry();
    }
    if (above && item.height != counted) {
        scrollBy(item.height - counted);
    }
    scheduleBuildAhead();
}

bool LazyCardColumn::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && m_content == this) {
        notePaint();
    }
    if (event->type() == QEvent::LayoutRequest) {
        // A card asks to be measured again.
        markStale();
        sync();
    }
    return QWidget::event(event);
}

bool LazyCardColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::Resize:
            sync();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            readerActed();
            break;
        default:
            break;
        }
    }
    if (event->type() == QEvent::Paint && watched == m_content) {
        notePaint();
    }
    return QWidget::eventFilter(watched, event);
}

void LazyCardColumn::watchContent()
{
    auto* content = const_cast<QWidget*>(areaContent());
    if (content == m_content) {
        return;
    }
    if (m_content && m_content != this) {
        m_content->removeEventFilter(this);
    }
    m_content = content;
    if (m_content && m_content != this) {
        m_content->installEventFilter(this);
    }
}

void LazyCardColumn::notePaint()
{
    if (m_paintedItems || m_items.empty()) {
        return;
    }
    m_paintedItems = true;
    // After this paint, not inside it.
    QTimer::singleShot(0, this, &LazyCardColumn::scheduleBuildAhead);
}

void LazyCardColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width()) {
        readerActed();
        markStale();
    }
    sync();
}

void LazyCardColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sync();
}
