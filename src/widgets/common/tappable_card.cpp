/*
 * Turns mouse, key and focus events into hover, press and focus flags plus one tapped signal, and
 * asks for a repaint whenever it sets a flag. A mouse tap needs a left press and then a left
 * release inside the card.
 */
#include "widgets/common/tappable_card.h"

#include "theme/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>

void TappableCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TappableCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void TappableCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
    event->accept();
}

void TappableCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flag falls before the signal goes out, so a slot that asks isPressed() already sees the
    // press as ended.
    m_pressed = false;
    update();
    event->accept();
    // After a press Qt sends the release here even from outside the card; at x = -5 it ends the
    // press without a tap.
    if (rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

void TappableCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A held key repeats its press event; leaving out the repeats gives one tap per keystroke.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !event->isAutoRepeat()) {
        event->accept();
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TappableCard::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_keyboardFocus = focusRing::cameFromKeyboard(*this, *event);
    update();
}

void TappableCard::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}
