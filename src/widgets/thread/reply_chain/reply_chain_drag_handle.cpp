/*
 * Turns left-button drags on a strip into a start, a series of vertical steps and an end that
 * carries the release speed. A press records the pointer's position and starts the speed samples,
 * moves and the release add to both, and the steps emitted between start and end sum to the whole
 * distance. Times come from one clock that starts with the widget and runs on across drags.
 */
#include "widgets/thread/reply_chain/reply_chain_drag_handle.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kBarWidth = 36;
constexpr int kBarHeight = 4;
constexpr double kBarOpacity = 0.70;
// The speed on release is measured over this much of the drag's end.
constexpr qint64 kVelocityWindowMs = 80;

} // namespace

ReplyChainDragHandle::ReplyChainDragHandle(QWidget* parent)
    : QWidget(parent)
    , m_speed(kVelocityWindowMs)
{
    setObjectName(QStringLiteral("thread-reply-sheet-drag-handle"));
    setCursor(Qt::SizeVerCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_clock.start();
}

QSize ReplyChainDragHandle::sizeHint() const
{
    return {kBarWidth, kHeight};
}

void ReplyChainDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        withAlpha(PelorandThemeContext::colorScheme(this).outlineVariant, kBarOpacity));
    // Centred both ways: in a strip 720 wide and 36 high the bar starts at x 342 and y 16.
    const QRectF bar((width() - kBarWidth) / 2.0, (height() - kBarHeight) / 2.0, kBarWidth,
                     kBarHeight);
    painter.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
}

void ReplyChainDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_dragging = true;
    // Global coordinates, because the strip moves with the edge of the panel it resizes; local
    // ones would shift under a still pointer.
    m_lastY = event->globalPosition().y();
    m_speed.start(m_clock.elapsed(), m_lastY);
    Q_EMIT dragStarted();
}

void ReplyChainDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const double y = event->globalPosition().y();
    const double delta = y - m_lastY;
    m_lastY = y;
    m_speed.add(m_clock.elapsed(), y);
    // A purely horizontal move is still a sample for the speed but gives no step.
    if (delta != 0) {
        Q_EMIT dragMoved(delta);
    }
}

void ReplyChainDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragging = false;
    const double y = event->globalPosition().y();
    // The release can lie at a point that no move reported; that last step goes out before
    // dragEnded so that the receiver settles from the final position.
    if (y != m_lastY) {
        const double delta = y - m_lastY;
        m_lastY = y;
        m_speed.add(m_clock.elapsed(), y);
        Q_EMIT dragMoved(delta);
    }
    Q_EMIT dragEnded(m_speed.speed(m_clock.elapsed()));
}

void ReplyChainDragHandle::hideEvent(QHideEvent* event)
{
    // A strip hidden in mid-drag reports a cancel in place of an end, so the receiver is not left
    // dragging; a release that comes later goes to the base class.
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT dragCancelled();
    }
    QWidget::hideEvent(event);
}
