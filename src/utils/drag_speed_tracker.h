#pragma once

#include <QtGlobal>

#include <deque>

// The speed of a drag on release, read over the last stretch of it: the positions of the
// pointer along one axis, each with its time in milliseconds (any clock that only goes
// forward). Samples older than the window are dropped as new ones come, the two latest always
// kept; a drag held still for longer than the window before the release has no speed.
class DragSpeedTracker {
public:
    explicit DragSpeedTracker(qint64 windowMs)
        : m_windowMs(windowMs)
    {}

    // Forgets the earlier drag and starts from this position.
    void start(qint64 ms, double position);
    void add(qint64 ms, double position);
    void clear() { m_samples.clear(); }

    // Pixels per second from the oldest kept sample to the latest, at the release time nowMs;
    // 0 without two samples apart in time, or after a pause longer than the window.
    double speed(qint64 nowMs) const;

private:
    struct Sample {
        qint64 ms;
        double position;
    };

    qint64 m_windowMs;
    std::deque<Sample> m_samples;
};
