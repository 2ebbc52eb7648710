/*
 * Decides, for widgets inside a scroll area, whether each is near or far from the visible part, by
 * vertical position alone. One watcher lives on each outermost scroll area and holds a table of
 * watched widgets. Scroll bars, filtered events and recheck only call schedule, which queues a
 * single check; the check measures each widget against the viewport and calls its handler. So
 * handlers run from the event loop, not from inside watch, watchParts or recheck.
 */
#include "widgets/common/near_viewport_watcher.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cmath>

// The area is the parent, so the watcher dies with it and m_area stays valid; it is also what lets
// of() find the watcher again.
NearViewportWatcher::NearViewportWatcher(QAbstractScrollArea* area)
    : QObject(area)
    , m_area(area)
{
    setObjectName(QStringLiteral("near-viewport-watcher"));
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &NearViewportWatcher::schedule);
        connect(bar, &QScrollBar::rangeChanged, this, &NearViewportWatcher::schedule);
    }
    area->viewport()->installEventFilter(this);
}

NearViewportWatcher* NearViewportWatcher::of(QWidget* widget, bool create)
{
    // The outermost area: one inside it (a wide table scrolling sideways) may show all of its
    // own content while the outer one shows none of it.
    QAbstractScrollArea* outermost = nullptr;
    // `below` is the child through which the walk reached `ancestor`. Content sits in the viewport
    // and the viewport in the area, so the test matches when `below` is the viewport. The walk
    // goes on to the top, and a later match replaces an earlier one.
    QWidget* below = widget;
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         below = ancestor, ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(ancestor);
        // Only an area whose viewport holds the widget, not one the widget sits beside.
        if (area && area->viewport() == below) {
            outermost = area;
        }
    }
    if (!outermost) {
        return nullptr;
    }
    // Only direct children are searched, so a watcher that belongs to an area nested inside this
    // one is not taken by mistake.
    if (auto* found =
            outermost->findChild<NearViewportWatcher*>(QString(), Qt::FindDirectChildrenOnly)) {
        return found;
    }
    return create ? new NearViewportWatcher(outermost) : nullptr;
}

NearViewportWatcher::Watched* NearViewportWatcher::add(QWidget* widget)
{
    NearViewportWatcher* watcher = of(widget, true);
    if (!watcher) {
        return nullptr;
    }
    // The lookup creates an empty entry for a new widget, and its null pointer tells it apart from
    // one already watched, so `destroyed` is connected once per widget. The returned pointer leads
    // into the hash and must be used before the next insertion.
    Watched& watched = watcher->m_watched[widget];
    if (!watched.widget) {
        watched.widget = widget;
        connect(widget, &QObject::destroyed, watcher,
                [watcher, widget] { watcher->m_watched.remove(widget); });
    }
    watcher->schedule();
    return &watched;
}

bool NearViewportWatcher::watch(QWidget* widget, Handler onChange)
{
    Watched* watched = add(widget);
    if (!watched) {
        return false;
    }
    watched->onChange = std::move(onChange);
    // An entry uses one kind of handler at a time, so setting one clears the other. With `near`
    // unknown again, the next check reports the state even if it is the same as before.
    watched->onCheck = {};
    watched->near.reset();
    return true;
}

bool NearViewportWatcher::watchParts(QWidget* widget, PartsHandler onCheck)
{
    Watched* watched = add(widget);
    if (!watched) {
        return false;
    }
    watched->onChange = {};
    watched->onCheck = std::move(onCheck);
    return true;
}

bool NearViewportWatcher::Reach::isNear(int top, int bottom, std::optional<bool> was) const
{
    if (!shown) {
        return false;
    }
    // Touching the edge counts as near. Between the two limits the earlier answer is kept, which
    // stops a widget at the border from flipping on each small scroll.
    if (bottom >= nearTop && top <= nearBottom) {
        return true;
    }
    if (bottom < farTop || top > farBottom) {
        return false;
    }
    return was.value_or(false);
}

void NearViewportWatcher::recheck(QWidget* widget)
{
    if (NearViewportWatcher* watcher = of(widget, false)) {
        watcher->schedule();
    }
}

void NearViewportWatcher::schedule()
{
    if (m_scheduled) {
        return;
    }
    // Further requests are dropped until check clears the flag. It does so first, so a handler
    // that asks for a recheck gets a new one.
    m_scheduled = true;
    QTimer::singleShot(0, this, &NearViewportWatcher::check);
}

bool NearViewportWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Serves both the viewport and the content widget. The event is only observed and goes on to
    // its receiver.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
        event->type() == QEvent::LayoutRequest) {
        schedule();
    }
    return QObject::eventFilter(watched, event);
}

void NearViewportWatcher::check()
{
    m_scheduled = false;
    // Content that grows or shrinks without a scroll (a card built above) moves what is watched.
    if (auto* scroll = qobject_cast<QScrollArea*>(m_area);
        scroll && scroll->widget() != m_content) {
        // The area may have been given another content widget since the last check, so the filter
        // moves along. The old pointer is null if that widget was destroyed.
        if (m_content) {
            m_content->removeEventFilter(this);
        }
        m_content = scroll->widget();
        if (m_content) {
            m_content->installEventFilter(this);
        }
    }
    QWidget* viewport = m_area->viewport();
    const int screen = std::max(1, viewport->height());
    const int nearReach = int(std::lround(screen * nearScreenfuls));
    const int farReach = int(std::lround(screen * farScreenfuls));
    const bool areaShown = viewport->isVisible();
    // Handlers may watch or destroy widgets: work on a copy and look each one up again.
    const QList<QWidget*> widgets = m_watched.keys();
    for (QWidget* key : widgets) {
        const auto found = m_watched.find(key);
        if (found == m_watched.end() || !found->widget) {
            continue;
        }
        QWidget* widget = found->widget;
        Reach reach;
        // Visibility is asked relative to the viewport, as areaShown covers everything above it. A
        // widget that fails here keeps the default Reach, which is never near.
        if (areaShown && widget->isVisibleTo(viewport)) {
            const int top = widget->mapTo(viewport, QPoint(0, 0)).y();
            // Subtracting `top` moves the limits into the widget's coordinates. With a viewport
            // 600 high and a widget at 1500, near is -2100 to -300 and far begins above -2700 or
            // below 300, so a widget 100 high lies in between and keeps its state.
            reach = Reach{true, -nearReach - top, screen + nearReach - top, -farReach - top,
                          screen + farReach - top};
        }
        if (found->onCheck) {
            // The handler is copied because running it may remove or replace the entry that holds
            // it. For the same reason the new state below is stored before the call.
            const PartsHandler handler = found->onCheck;
            handler(reach);
            continue;
        }
        const std::optional<bool> now = reach.isNear(0, widget->height(), found->near);
        if (now != found->near) {
            found->near = now;
            const Handler handler = found->onChange;
            handler(*now);
        }
    }
}
