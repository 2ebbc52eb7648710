/*
 * Connects a video backend with a frame view and a control bar laid over it. Backend signals
 * update the bar, and the bar's requests become backend calls, so the bar shows what the backend
 * reports. The backend is held by reference and must outlive the player, whose destructor still
 * calls it. In full window mode the player is reparented to its window, and m_home keeps the old
 * parent until it goes back.
 */
#include "widgets/video/thread_inline_video_player.h"

#include "widgets/video/video_backend.h"
#include "widgets/video/video_control_bar.h"
#include "widgets/video/video_frame_view.h"

#include <QEvent>
#include <QKeyEvent>

ThreadInlineVideoPlayer::ThreadInlineVideoPlayer(VideoBackend& backend, QWidget* parent)
    : QWidget(parent)
    , m_backend(backend)
    , m_frame(new VideoFrameView(this))
    , m_bar(new VideoControlBar(this))
{
    setObjectName(QStringLiteral("video-player"));
    setFocusPolicy(Qt::ClickFocus);
    m_frame->setObjectName(QStringLiteral("video-frame"));
    m_bar->setObjectName(QStringLiteral("video-control-bar"));
    m_backend.setVideoSink(m_frame->videoSink());

    // The backend may already be loaded or playing, and its signals report only later changes, so
    // the bar starts from the current values.
    m_bar->setPlaying(m_backend.isPlaying());
    m_bar->setDuration(m_backend.duration());
    m_bar->setPosition(m_backend.position());
    syncVolume();
    connect(&m_backend, &VideoBackend::playingChanged, m_bar, &VideoControlBar::setPlaying);
    connect(&m_backend, &VideoBackend::positionChanged, m_bar, &VideoControlBar::setPosition);
    connect(&m_backend, &VideoBackend::durationChanged, m_bar, &VideoControlBar::setDuration);
    connect(&m_backend, &VideoBackend::volumeChanged, this, &ThreadInlineVideoPlayer::syncVolume);

    connect(m_bar, &VideoControlBar::playPauseClicked, this,
            &ThreadInlineVideoPlayer::togglePlayback);
    connect(m_bar, &VideoControlBar::seekRequested, this,
            [this](qint64 positionMs) { m_backend.seek(positionMs); });
    connect(m_bar, &VideoControlBar::muteClicked, this, [this] {
        // Volume 0 counts as muted too. Unmuting at 0 goes to full volume, since clearing the flag
        // alone would stay silent; a video muted at 0.3 comes back at 0.3.
        if (m_backend.isMuted() || m_backend.volume() <= 0) {
            if (m_backend.volume() <= 0) {
                m_backend.setVolume(1.0);
            }
            m_backend.setMuted(false);
        } else {
            m_backend.setMuted(true);
        }
    });
    connect(m_bar, &VideoControlBar::volumeRequested, this, [this](double volume) {
        m_backend.setVolume(volume);
        // Dragging to 0 also mutes, and a value above 0 lifts an earlier mute.
        m_backend.setMuted(volume <= 0);
    });
    connect(m_bar, &VideoControlBar::fullWindowClicked, this,
            [this] { setFullWindow(!isFullWindow()); });
    connect(m_bar, &VideoControlBar::optionsClicked, this,
            &ThreadInlineVideoPlayer::optionsRequested);
}

ThreadInlineVideoPlayer::~ThreadInlineVideoPlayer()
{
    if (QWidget* window = m_home ? this->window() : nullptr) {
        window->removeEventFilter(this);
    }
    // The backend lives on, while the frame view that owns the sink is deleted with this widget's
    // children after this body.
    m_backend.setVideoSink(nullptr);
}

void ThreadInlineVideoPlayer::togglePlayback()
{
    if (m_backend.isPlaying()) {
        m_backend.pause();
        return;
    }
    // Played to the end: a new start.
    if (m_backend.duration() > 0 && m_backend.position() >= m_backend.duration()) {
        m_backend.seek(0);
    }
    m_backend.play();
}

void ThreadInlineVideoPlayer::syncVolume()
{
    m_bar->setVolume(m_backend.volume(), m_backend.isMuted());
}

void ThreadInlineVideoPlayer::setCornerRadii(double top, double bottom)
{
    m_topRadius = top;
    m_bottomRadius = bottom;
    applyCornerRadii();
}

// The radii are kept in members, so the square corners of full window mode do not lose them.
void ThreadInlineVideoPlayer::applyCornerRadii()
{
    const bool square = isFullWindow();
    m_frame->setCornerRadii(square ? 0 : m_topRadius, square ? 0 : m_bottomRadius);
    m_bar->setBottomCornerRadius(square ? 0 : m_bottomRadius);
}

void ThreadInlineVideoPlayer::setFullWindow(bool fullWindow)
{
    if (fullWindow == isFullWindow()) {
        return;
    }
    if (fullWindow) {
        QWidget* window = this->window();
        // Refused when the player is itself the window or has no parent, as there would be no home
        // to return to.
        if (window == this || !parentWidget()) {
            return;
        }
        m_home = parentWidget();
        setParent(window);
        window->installEventFilter(this);
        setGeometry(window->rect());
        // setParent() hides a widget, so it has to be shown again, here and on the way back.
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    } else {
        QWidget* home = m_home;
        // Must come before setParent(home), while window() is still the one that got the filter.
        window()->removeEventFilter(this);
        m_home = nullptr;
        setParent(home);
        show();
        // No geometry is restored here; the signal gives the owner the chance to place the player
        // again.
        Q_EMIT returnedHome();
    }
    applyCornerRadii();
    m_bar->setFullWindow(fullWindow);
}

bool ThreadInlineVideoPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // No layout manages the player in the window, so it follows each resize itself. The event is
    // passed on, not consumed.
    if (m_home && watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void ThreadInlineVideoPlayer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && isFullWindow()) {
        setFullWindow(false);
        return;
    }
    if (event->key() == Qt::Key_Space) {
        togglePlayback();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ThreadInlineVideoPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_frame->setGeometry(rect());
    // The bar covers the lower edge of the frame instead of taking height from it: 360 high with a
    // bar of 48 puts the bar at 312.
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
}
