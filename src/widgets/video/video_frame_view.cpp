/*
 * Shows the latest picture of a video sink, centred on black inside a box with rounded corners. A
 * new frame is merely stored and marked stale; the next paint turns it into an image and keeps
 * that image for later repaints. roundedBoxPath, which builds the clip, is shared with the other
 * video widgets.
 */
#include "widgets/video/video_frame_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QVideoSink>

#include <algorithm>

QPainterPath roundedBoxPath(const QRectF& rect, double topRadius, double bottomRadius)
{
    // No radius may exceed half the shorter side, or the arcs would overlap: in a box of 100 x 40
    // a radius of 30 becomes 20.
    const double limit = std::min(rect.width(), rect.height()) / 2;
    const double top = std::clamp(topRadius, 0.0, limit);
    const double bottom = std::clamp(bottomRadius, 0.0, limit);
    QPainterPath path;
    // Runs clockwise from the lower end of the left side. Qt counts angles counterclockwise from
    // three o'clock, so each corner sweeps by -90. With a radius of 0 the arc shrinks to the
    // corner point and the corner is square.
    path.moveTo(rect.left(), rect.bottom() - bottom);
    path.lineTo(rect.left(), rect.top() + top);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * top, 2 * top), 180, -90);
    path.lineTo(rect.right() - top, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * top, rect.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottom);
    path.arcTo(
        QRectF(rect.right() - 2 * bottom, rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0,
        -90);
    path.lineTo(rect.left() + bottom, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.closeSubpath();
    return path;
}

VideoFrameView::VideoFrameView(QWidget* parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    // The corners outside the clip are left unpainted, so what lies behind the view has to show
    // there.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // Must be worked out before m_frame is overwritten. An invalid frame empties the view, so
        // the next valid one counts as first again.
        const bool first = !m_frame.isValid() && frame.isValid();
        m_frame = frame;
        m_stale = true;
        update();
        if (first) {
            // Emitted last, so that hasFrame() is already true for the listeners.
            Q_EMIT firstFrameArrived();
        }
    });
}

void VideoFrameView::setCornerRadii(double top, double bottom)
{
    m_topRadius = top;
    m_bottomRadius = bottom;
    update();
}

void VideoFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(roundedBoxPath(QRectF(rect()), m_topRadius, m_bottomRadius));
    painter.fillRect(rect(), Qt::black);
    if (m_stale) {
        // Frames that arrive between two paints cost one conversion, and a repaint after a resize
        // costs none.
        m_image = m_frame.isValid() ? m_frame.toImage() : QImage();
        m_stale = false;
    }
    if (m_image.isNull()) {
        return;
    }
    // A picture of 1920 x 1080 in a view of 400 x 300 is scaled to 400 x 225 and drawn at y =
    // 37.5, with black bars above and below.
    QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    painter.drawImage(target, m_image);
}
