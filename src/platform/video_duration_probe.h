#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// Reads how long the video in a local file plays, without showing it.
class VideoDurationProbe {
public:
    virtual ~VideoDurationProbe() = default;

    // The duration when the file opens and reports one above zero; none otherwise. Never fails.
    virtual QCoro::Task<std::optional<std::chrono::milliseconds>> probe(QString path) = 0;
};
