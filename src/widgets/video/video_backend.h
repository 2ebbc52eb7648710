#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QVideoSink;

// One video being played: what the inline player needs of a media engine. load() starts the
// initialisation and returns at once; ready() or failed() ends it, once. The engine decodes on
// threads of its own and draws into the sink it is given.
class VideoBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Where the pictures go; set before load(). May be null.
    virtual void setVideoSink(QVideoSink* sink) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 0 to 1.
    virtual void setVolume(double volume) = 0;
    virtual void setMuted(bool muted) = 0;

    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual double volume() const = 0;
    virtual bool isMuted() const = 0;
    // Known once ready: whether the video has pictures at all (false: sound only).
    virtual bool hasVideo() const = 0;

Q_SIGNALS:
    // The video is initialised; aspectRatio is width / height, 0 when unknown.
    void ready(double aspectRatio);
    // The initialisation failed (a reason for the log, never shown).
    void failed(const QString& reason);
    void playingChanged(bool playing);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void volumeChanged();
    // Playback reached the end.
    void finished();
};

// Builds the engine of one inline video. The context may provide one (tests provide a fake);
// without it the Qt Multimedia engine is used.
struct VideoBackendFactory {
    std::function<std::unique_ptr<VideoBackend>()> create;
};

// The Qt Multimedia engine.
std::unique_ptr<VideoBackend> createQtMultimediaVideoBackend();
