#include "widgets/common/scroll_safe_slider.h"

#include <QFocusEvent>
#include <QWheelEvent>

ScrollSafeSlider::ScrollSafeSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    // Focus by click or tab, never by the wheel passing over it.
    setFocusPolicy(Qt::StrongFocus);
}

void ScrollSafeSlider::wheelEvent(QWheelEvent* event)
{
    if (!takesWheel()) {
        // Left to the parent: the page scrolls.
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

void ScrollSafeSlider::focusInEvent(QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_chosen = true;
        break;
    default:
        // The window coming back keeps the user's choice; anything else is not one.
        break;
    }
    QSlider::focusInEvent(event);
}

void ScrollSafeSlider::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        m_chosen = false;
    }
    QSlider::focusOutEvent(event);
}
