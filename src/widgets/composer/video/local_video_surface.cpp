/*
 * Stacks a video frame view and the play overlay in the same rectangle and hands out the frame
 * view's sink, into which an engine draws; mouse events pass through to the parent.
 */
#include "widgets/composer/video/local_video_surface.h"

#include "widgets/composer/video/composer_video_overlay.h"
#include "widgets/video/video_frame_view.h"

LocalVideoSurface::LocalVideoSurface(QWidget* parent)
    : QWidget(parent)
    , m_frame(new VideoFrameView(this))
    , m_overlay(new ComposerVideoOverlay(this))
{
    setObjectName(QStringLiteral("composer-local-video-surface"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->setObjectName(QStringLiteral("composer-local-video-frame"));
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QVideoSink* LocalVideoSurface::videoSink() const
{
    return m_frame->videoSink();
}

void LocalVideoSurface::resizeEvent(QResizeEvent* event)
{
    m_frame->setGeometry(rect());
    m_overlay->setGeometry(rect());
    // Raised so that the play sign stays above the frame.
    m_overlay->raise();
    QWidget::resizeEvent(event);
}
