/*
 * Turns left-button drags on a small painted bar into signals carrying vertical steps and a
 * release speed; moving the sheet is left to whoever listens. A press opens the drag, moves feed
 * both the step and the speed tracker, and the release closes it; moves and releases without an
 * open drag go to QWidget. The height and the bar's look depend only on the progress last set.
 */
#include "widgets/composer/reply/reply_composer_drag_handle.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/composer/reply/reply_sheet_drag_rules.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kReplyHandleBarHeight = 4;
// The speed of a release is read over this last stretch of the drag.
constexpr qint64 kReplyHandleVelocityWindowMs = 100;

} // namespace

using replySheetDrag::lerp;

ReplyComposerDragHandle::ReplyComposerDragHandle(QWidget* parent)
    : QWidget(parent)
    , m_speed(kReplyHandleVelocityWindowMs)
{
    setObjectName(QStringLiteral("reply-composer-drag-handle-zone"));
    setCursor(Qt::SizeVerCursor);
    // Gives the zone its fixed height of 24 from the start.
    setProgress(0);
}

void ReplyComposerDragHandle::setProgress(double t)
{
    m_t = t;
    setFixedHeight(int(std::lround(lerp(24, 32, t))));
    update();
}

QSizeF ReplyComposerDragHandle::barSize() const
{
    return {lerp(42, 58, m_t), kReplyHandleBarHeight};
}

double ReplyComposerDragHandle::barOpacity() const
{
    return lerp(0.42, 0.8, m_t);
}

void ReplyComposerDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        withAlpha(PelorandThemeContext::colorScheme(this).onSurfaceVariant, barOpacity()));
    const QSizeF bar = barSize();
    const QRectF box((width() - bar.width()) / 2, (height() - bar.height()) / 2, bar.width(),
                     bar.height());
    painter.drawRoundedRect(box, kReplyHandleBarHeight / 2, kReplyHandleBarHeight / 2);
}

void ReplyComposerDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_dragging = true;
    // Global coordinates: the zone can move under the pointer while the sheet resizes, which would
    // distort steps measured in local ones.
    m_lastY = event->globalPosition().y();
    m_speed.start(qint64(event->timestamp()), m_lastY);
    Q_EMIT dragStarted();
}

void ReplyComposerDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const double y = event->globalPosition().y();
    const double dy = y - m_lastY;
    m_lastY = y;
    m_speed.add(qint64(event->timestamp()), y);
    // A purely horizontal move still counts as a sample for the speed but emits no step.
    if (dy != 0) {
        Q_EMIT dragUpdated(dy);
    }
}

void ReplyComposerDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragging = false;
    // The speed is read before clear() drops the samples it is computed from.
    const double velocity = m_speed.speed(qint64(event->timestamp()));
    m_speed.clear();
    Q_EMIT dragEnded(velocity);
}
