#pragma once

#include "support/thread_cpu_time.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

// Measures how long the UI thread keeps the event loop from running: a zero-interval timer
// notes the gap between its ticks, and the longest gap is the longest single stretch of work
// the loop ran while the probe was on. Gaps count the thread's CPU time, so other processes on
// a busy machine do not lengthen them. Work a test calls directly (outside the loop) is not
// seen; time it around the call with a ThreadCpuTimer and note it with `noteStretch`.
class EventLoopStallProbe final : public QObject {
public:
    EventLoopStallProbe()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_started) {
                m_longestMs = std::max(m_longestMs, m_clock.elapsed());
            }
            m_clock.start();
            m_started = true;
            ++m_ticks;
        });
        m_timer.start();
    }

    // The gap since the last tick counts too: call it when the measured stretch is over.
    qint64 longestMs()
    {
        if (m_started) {
            m_longestMs = std::max(m_longestMs, m_clock.elapsed());
        }
        return m_longestMs;
    }
    void noteStretch(qint64 ms) { m_longestMs = std::max(m_longestMs, ms); }
    qint64 ticks() const { return m_ticks; }
    // Starts the next measurement from now.
    void reset()
    {
        m_longestMs = 0;
        m_clock.start();
        m_started = true;
    }

private:
    QTimer m_timer;
    ThreadCpuTimer m_clock;
    bool m_started = false;
    qint64 m_longestMs = 0;
    qint64 m_ticks = 0;
};
