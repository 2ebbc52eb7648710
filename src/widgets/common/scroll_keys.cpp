/*
 * Turns key presses into moves of an area's vertical scroll bar, or into the owner's callbacks
 * where those are set. With Reach::area the object filters the area's events and hands key presses
 * to handle(); otherwise it installs no filter and relies on being called. A key that handle()
 * takes is accepted and goes no further, so the area does not act on it a second time.
 */
#include "widgets/common/scroll_keys.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

ScrollKeys::ScrollKeys(QAbstractScrollArea* area, Actions actions, Reach reach)
    : QObject(area)
    , m_area(area)
    , m_actions(std::move(actions))
{
    if (reach == Reach::area) {
        area->installEventFilter(this);
    }
}

ScrollKeys::~ScrollKeys() = default;

bool ScrollKeys::handle(const QKeyEvent* event)
{
    QScrollBar* bar = m_area->verticalScrollBar();
    // A viewport 600 high gives a page of 552. At 48 or less the page is still 1, so the direction
    // never turns round.
    const int page = std::max(1, m_area->viewport()->height() - kPageOverlap);
    switch (event->key()) {
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - page);
        return true;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + page);
        return true;
    case Qt::Key_Space:
        bar->setValue(bar->value() + (event->modifiers() & Qt::ShiftModifier ? -page : page));
        return true;
    case Qt::Key_Up:
        bar->setValue(bar->value() - bar->singleStep());
        return true;
    case Qt::Key_Down:
        bar->setValue(bar->value() + bar->singleStep());
        return true;
    case Qt::Key_Home:
        if (m_actions.toTop) {
            m_actions.toTop();
        } else {
            bar->setValue(bar->minimum());
        }
        return true;
    case Qt::Key_End:
        if (m_actions.toBottom) {
            m_actions.toBottom();
        } else {
            bar->setValue(bar->maximum());
        }
        return true;
    case Qt::Key_F5:
        // Answering false lets the key travel on as if this object were not there.
        if (!m_actions.refresh) {
            return false;
        }
        m_actions.refresh();
        return true;
    default:
        return false;
    }
}

bool ScrollKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::KeyPress &&
        handle(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
