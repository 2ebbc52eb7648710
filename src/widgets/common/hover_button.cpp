/*
 * Keeps two flags up to date from the enter, leave and focus events and asks for a repaint after
 * each, passing the events on so that QAbstractButton's own handling still runs.
 */
#include "widgets/common/hover_button.h"

#include "theme/focus_ring.h"

#include <QFocusEvent>

void HoverButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void HoverButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_keyboardFocus = focusRing::cameFromKeyboard(*this, *event);
    update();
}

void HoverButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}
