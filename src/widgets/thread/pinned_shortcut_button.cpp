/*
 * Turns mouse input on one button into two signals. A left release before the timer fires goes to
 * the base class, whose click becomes tapped. A right press, or the timer firing first, sends
 * removeRequested instead. The timer's flag then keeps the release that follows from counting as a
 * click.
 */
#include "widgets/thread/pinned_shortcut_button.h"

#include "theme/app_icons.h"

#include <QMouseEvent>
#include <QTimer>

PinnedShortcutButton::PinnedShortcutButton(QWidget* parent)
    : TopBarPillButton(appIcons::pin, parent)
    , m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("thread-list-pinned-shortcut-button"));
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(longPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        // The release after a long press never reaches the base class, so the pressed state has to
        // end here.
        setDown(false);
        Q_EMIT removeRequested();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT tapped(); });
    setHasShortcut(false);
}

void PinnedShortcutButton::setHasShortcut(bool hasShortcut)
{
    setHighlighted(hasShortcut);
    setLabel(hasShortcut ? QStringLiteral("氵楼") : QStringLiteral("无固定贴"));
}

void PinnedShortcutButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        Q_EMIT removeRequested();
        return;
    }
    // A flag left by a long press whose release never arrived must not swallow the release of this
    // press.
    m_longPressed = false;
    if (event->button() == Qt::LeftButton) {
        m_longPress->start();
    }
    TopBarPillButton::mousePressEvent(event);
}

void PinnedShortcutButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_longPress->stop();
    if (m_longPressed) {
        // The long press already answered; this release is not a click.
        m_longPressed = false;
        event->accept();
        return;
    }
    TopBarPillButton::mouseReleaseEvent(event);
}
