#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// With PELORAND_BENCH_TRACE set, benchmarks print what they see as it happens (UI events over
// a millisecond, stalls of the event loop), each line stamped with one clock, to stderr.
inline bool benchTraceOn()
{
    static const bool on = qEnvironmentVariableIsSet("PELORAND_BENCH_TRACE");
    return on;
}

inline double benchTraceClockMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(clock.nsecsElapsed()) / 1e6;
}
