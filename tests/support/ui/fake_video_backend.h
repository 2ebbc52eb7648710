#pragma once

#include "widgets/video/video_backend.h"

#include <QList>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

// A video engine that plays nothing: it records what it is asked and the test says when the
// load ends (finishLoad / failLoad), when a picture reaches the sink (showFrame) and where
// playback stands.
class FakeVideoBackend final : public VideoBackend {
    Q_OBJECT

public:
    using VideoBackend::VideoBackend;

    void setVideoSink(QVideoSink* sink) override { m_sink = sink; }
    void load(const QUrl& url) override
    {
        m_url = url;
        ++m_loads;
    }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    void seek(qint64 positionMs) override
    {
        m_position = positionMs;
        Q_EMIT positionChanged(positionMs);
    }
    void setVolume(double volume) override
    {
        m_volume = volume;
        Q_EMIT volumeChanged();
    }
    void setMuted(bool muted) override
    {
        m_muted = muted;
        Q_EMIT volumeChanged();
    }

    bool isPlaying() const override { return m_playing; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    double volume() const override { return m_volume; }
    bool isMuted() const override { return m_muted; }
    bool hasVideo() const override { return m_hasVideo; }

    const QUrl& url() const { return m_url; }
    int loadCount() const { return m_loads; }
    QVideoSink* sink() const { return m_sink; }

    void finishLoad(double aspectRatio, qint64 durationMs = 4000)
    {
        m_duration = durationMs;
        Q_EMIT durationChanged(durationMs);
        Q_EMIT ready(aspectRatio);
    }
    void failLoad() { Q_EMIT failed(QStringLiteral("scripted failure")); }
    // A sound-only video; set before finishLoad.
    void setHasVideo(bool hasVideo) { m_hasVideo = hasVideo; }
    // A small picture into the sink, as the engine draws one.
    void showFrame()
    {
        if (m_sink) {
            m_sink->setVideoFrame(
                QVideoFrame(QVideoFrameFormat(QSize(4, 3), QVideoFrameFormat::Format_RGBA8888)));
        }
    }
    // Playback reached the end.
    void playToTheEnd()
    {
        m_position = m_duration;
        Q_EMIT positionChanged(m_position);
        setPlaying(false);
        Q_EMIT finished();
    }

private:
    void setPlaying(bool playing)
    {
        if (playing != m_playing) {
            m_playing = playing;
            Q_EMIT playingChanged(playing);
        }
    }

    QUrl m_url;
    int m_loads = 0;
    QVideoSink* m_sink = nullptr;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    double m_volume = 1.0;
    bool m_muted = false;
    bool m_hasVideo = true;
};

// A factory for the context that keeps a weak list of the engines it made.
struct FakeVideoBackends {
    QList<QPointer<FakeVideoBackend>> made;
    // Runs each time an engine is asked for, before it is made.
    std::function<void()> beforeCreate;

    VideoBackendFactory factory()
    {
        return {[this]() -> std::unique_ptr<VideoBackend> {
            if (beforeCreate) {
                beforeCreate();
            }
            auto backend = std::make_unique<FakeVideoBackend>();
            made.append(backend.get());
            return backend;
        }};
    }
    FakeVideoBackend* last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};
