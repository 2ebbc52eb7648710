/*
 * Wraps QMediaPlayer and its audio output behind the VideoBackend interface. Each load() opens a
 * loading phase, marked by m_loading and bounded by a timer, which ends with one ready() or
 * failed(). Most other calls go straight to the player or the audio output, and their change
 * signals are passed on. A separate function sets the proxy variables of the process for the media
 * backend's HTTP client.
 */
#include "widgets/video/qt_multimedia_video_backend.h"

#include "network/forum_endpoints.h"

#include <QAudioOutput>
#include <QDebug>
#include <QMediaMetaData>
#include <QTimer>
#include <QVideoSink>

std::unique_ptr<VideoBackend> createQtMultimediaVideoBackend()
{
    return std::make_unique<QtMultimediaVideoBackend>();
}

QtMultimediaVideoBackend::QtMultimediaVideoBackend(QObject* parent)
    : VideoBackend(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_loadTimeout(new QTimer(this))
{
    m_player->setAudioOutput(m_audio);
    // One pass only, so that playback reaches EndOfMedia and finished() is sent.
    m_player->setLoops(1);
    m_loadTimeout->setSingleShot(true);
    m_loadTimeout->setInterval(kLoadTimeoutMs);
    connect(m_loadTimeout, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("the video did not load in time")); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            &QtMultimediaVideoBackend::onStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) {
                // An error counts as failed() only while loading; once ready() has been sent it is
                // just logged, and listeners get no second answer for the same load.
                if (m_loading) {
                    fail(text);
                } else {
                    qWarning().noquote() << "Failed to play the video:" << text;
                }
            });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                Q_EMIT playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoBackend::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &VideoBackend::durationChanged);
    connect(m_audio, &QAudioOutput::volumeChanged, this, &VideoBackend::volumeChanged);
    // Muting is reported through the same signal as the volume, so a listener has to read both
    // values when it arrives.
    connect(m_audio, &QAudioOutput::mutedChanged, this, &VideoBackend::volumeChanged);
}

QtMultimediaVideoBackend::~QtMultimediaVideoBackend()
{
    // Stop the engine's threads before the sink and the outputs go.
    m_player->stop();
    m_player->setVideoOutput(nullptr);
}

void QtMultimediaVideoBackend::setVideoSink(QVideoSink* sink)
{
    m_player->setVideoSink(sink);
}

void QtMultimediaVideoBackend::load(const QUrl& url)
{
    // Set before setSource(), because a status change may come during that call and would be
    // ignored with the flag still clear.
    m_loading = true;
    m_loadTimeout->start();
    m_player->setSource(url);
}

void QtMultimediaVideoBackend::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::InvalidMedia:
        if (m_loading) {
            fail(m_player->errorString());
        }
        break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // Buffering can be announced before the stream's head is read; the resolution and the
        // duration are known once loaded.
        if (m_loading && (status == QMediaPlayer::LoadedMedia || m_player->duration() > 0)) {
            // Cleared before the signal, so a later LoadedMedia or BufferedMedia, for instance
            // after a seek, does not send ready() again.
            m_loading = false;
            m_loadTimeout->stop();
            Q_EMIT ready(aspectRatio());
        }
        break;
    case QMediaPlayer::EndOfMedia:
        Q_EMIT finished();
        break;
    default:
        break;
    }
}

void QtMultimediaVideoBackend::fail(const QString& reason)
{
    // One broken source can be reported by the error signal, by InvalidMedia and by the timer; the
    // flag lets only the first through. It is cleared before stop(), so status changes caused by
    // stopping cannot end the load a second time.
    if (!m_loading) {
        return;
    }
    m_loading = false;
    m_loadTimeout->stop();
    m_player->stop();
    Q_EMIT failed(reason.isEmpty() ? QStringLiteral("unknown media error") : reason);
}

// Asks the metadata first and the size of the sink's current frame second. 1920 x 1080 gives about
// 1.78; 0.0 means that the size is not known, which also avoids a division by zero.
double QtMultimediaVideoBackend::aspectRatio() const
{
    QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isEmpty() && m_player->videoSink()) {
        size = m_player->videoSink()->videoSize();
    }
    return size.isEmpty() ? 0.0 : double(size.width()) / double(size.height());
}

void QtMultimediaVideoBackend::play()
{
    m_player->play();
}

void QtMultimediaVideoBackend::pause()
{
    m_player->pause();
}

void QtMultimediaVideoBackend::seek(qint64 positionMs)
{
    // A negative position, such as a jump back of 10 s from second 4, becomes the start; the upper
    // end is left to the player.
    m_player->setPosition(std::max<qint64>(0, positionMs));
}

void QtMultimediaVideoBackend::setVolume(double volume)
{
    m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

void QtMultimediaVideoBackend::setMuted(bool muted)
{
    m_audio->setMuted(muted);
}

bool QtMultimediaVideoBackend::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 QtMultimediaVideoBackend::position() const
{
    return m_player->position();
}

qint64 QtMultimediaVideoBackend::duration() const
{
    return m_player->duration();
}

double QtMultimediaVideoBackend::volume() const
{
    return m_audio->volume();
}

bool QtMultimediaVideoBackend::isMuted() const
{
    return m_audio->isMuted();
}

bool QtMultimediaVideoBackend::hasVideo() const
{
    return m_player->hasVideo();
}

void routeVideoThroughDevelopmentProxy(const ForumEndpoints& endpoints)
{
    // Both a host and a port are needed; with either absent the environment stays as it is.
    if (endpoints.proxyHost.isEmpty() || endpoints.proxyPort == 0) {
        return;
    }
    const QByteArray proxy =
        "http://" + endpoints.proxyHost.toUtf8() + ':' + QByteArray::number(endpoints.proxyPort);
    for (const char* name : {"http_proxy", "https_proxy"}) {
        // Each variable is checked by itself, so one may keep its own value while the other is
        // filled in. A variable that is set but empty counts as unset here.
        if (qEnvironmentVariableIsEmpty(name)) {
            qputenv(name, proxy);
        }
    }
}
