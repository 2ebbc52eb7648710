#pragma once

#include "platform/video_duration_probe.h"
#include "widgets/video/video_backend.h"

// Reads a video's duration with a video engine that draws nowhere: the engine of the given
// factory (the Qt Multimedia one without it) opens the file and reports its duration. A
// failure, a zero duration or no answer within the time limit give none; the engine is
// released before the answer in every case.
class BackendVideoDurationProbe final : public VideoDurationProbe {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{5000};

    explicit BackendVideoDurationProbe(VideoBackendFactory factory = {},
                                       std::chrono::milliseconds timeLimit = defaultTimeLimit);

    QCoro::Task<std::optional<std::chrono::milliseconds>> probe(QString path) override;

private:
    VideoBackendFactory m_factory;
    std::chrono::milliseconds m_timeLimit;
};
