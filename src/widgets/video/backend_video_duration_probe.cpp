/*
 * Turns the signals of a video engine into one awaited answer. The probe connects to ready and
 * failed, loads the file and suspends on a timer, which serves both as the time limit and as the
 * wake-up after an answer.
 */
#include "widgets/video/backend_video_duration_probe.h"

#include <QCoro/QCoroTimer>

#include <QTimer>
#include <QUrl>

BackendVideoDurationProbe::BackendVideoDurationProbe(VideoBackendFactory factory,
                                                     std::chrono::milliseconds timeLimit)
    : m_factory(std::move(factory))
    , m_timeLimit(timeLimit)
{}

QCoro::Task<std::optional<std::chrono::milliseconds>> BackendVideoDurationProbe::probe(QString path)
{
    const std::chrono::milliseconds timeLimit = m_timeLimit;
    // Ends the wait: at once after an answer, else when the time is up.
    QTimer end;
    end.setSingleShot(true);
    std::unique_ptr<VideoBackend> backend =
        m_factory.create ? m_factory.create() : createQtMultimediaVideoBackend();
    if (!backend) {
        co_return std::nullopt;
    }
    bool answered = false;
    qint64 durationMs = 0;
    VideoBackend* engine = backend.get();
    QObject::connect(engine, &VideoBackend::ready, &end, [&answered, &durationMs, &end, engine] {
        if (!answered) {
            answered = true;
            durationMs = engine->duration();
            // Restarting with 0 replaces the running limit and resumes from the event loop, so the
            // engine is not destroyed inside its own signal.
            end.start(0);
        }
    });
    QObject::connect(engine, &VideoBackend::failed, &end, [&answered, &end] {
        if (!answered) {
            answered = true;
            end.start(0);
        }
    });
    engine->setVideoSink(nullptr);
    engine->load(QUrl::fromLocalFile(path));
    // load() may answer before it returns; starting the limit then would replace the zero delay
    // and hold the answer back.
    if (!answered) {
        end.start(timeLimit);
    }
    co_await end;
    backend.reset();
    if (!answered || durationMs <= 0) {
        co_return std::nullopt;
    }
    co_return std::chrono::milliseconds(durationMs);
}
