#pragma once

#include "support/thread_cpu_time.h"

#include <QElapsedTimer>

#include <vector>

// Wall time and the UI thread's CPU time of each measured step: on a busy machine the wall time
// also counts the time other processes run.
struct Timing {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

class Stopwatch {
public:
    Stopwatch()
        : m_cpu(threadCpuMs())
    {
        m_wall.start();
    }

    void stopInto(Timing& timing) const
    {
        timing.wallMs.push_back(double(m_wall.nsecsElapsed()) / 1e6);
        timing.cpuMs.push_back(threadCpuMs() - m_cpu);
    }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};
