#pragma once

#include "widgets/video/video_backend.h"

#include <QMediaPlayer>

class QAudioOutput;
class QTimer;

// Plays a network video with QMediaPlayer into a video sink, with an audio output of its own.
// The platform's media backend opens and decodes the stream on its own threads. An
// initialisation that has not ended after kLoadTimeoutMs counts as failed.
class QtMultimediaVideoBackend final : public VideoBackend {
    Q_OBJECT

public:
    static constexpr int kLoadTimeoutMs = 30'000;

    explicit QtMultimediaVideoBackend(QObject* parent = nullptr);
    ~QtMultimediaVideoBackend() override;

    void setVideoSink(QVideoSink* sink) override;
    void load(const QUrl& url) override;
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;

    bool isPlaying() const override;
    qint64 position() const override;
    qint64 duration() const override;
    double volume() const override;
    bool isMuted() const override;
    bool hasVideo() const override;

private:
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void fail(const QString& reason);
    double aspectRatio() const;

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QTimer* m_loadTimeout;
    // Until ready() or failed().
    bool m_loading = false;
};

struct ForumEndpoints;

// Development and demo only: when the endpoints send the program's traffic through a proxy,
// the media backend's own HTTP client (which never sees Qt's proxy settings) is pointed at it
// through the standard proxy variables, unless they are set already. Call before any video
// loads.
void routeVideoThroughDevelopmentProxy(const ForumEndpoints& endpoints);
