#pragma once

#include "bench_trace.h"
#include "support/thread_cpu_time.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The longest gap between turns of the UI thread's event loop, seen by a timer that wants to
// run every millisecond: as wall time, and as the UI thread's own CPU time within one gap (on a
// busy machine the wall gap also counts the time other processes ran).
class UiStallWatch {
public:
    UiStallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_lastNs = 0;
        m_longestNs = 0;
        m_lastCpuMs = threadCpuMs();
        m_longestCpuMs = 0;
        m_timer.start();
    }

    // Milliseconds, less the timer's own interval.
    double stop()
    {
        m_timer.stop();
        tick();
        return std::max(0.0, double(m_longestNs) / 1e6 - 1.0);
    }

    // The most CPU time the UI thread spent in one gap, in milliseconds; read after stop().
    double longestCpuMs() const { return m_longestCpuMs; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        if (benchTraceOn() && now - m_lastNs > 20'000'000) {
            std::fprintf(stderr, "%9.1f  stall of %.1f ms ends (UI thread CPU %.1f ms)\n",
                         benchTraceClockMs(), double(now - m_lastNs) / 1e6, cpu - m_lastCpuMs);
        }
        m_longestNs = std::max(m_longestNs, now - m_lastNs);
        m_lastNs = now;
        m_longestCpuMs = std::max(m_longestCpuMs, cpu - m_lastCpuMs);
        m_lastCpuMs = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    double m_lastCpuMs = 0;
    double m_longestCpuMs = 0;
};
