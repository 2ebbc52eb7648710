#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

// CPU time of the calling thread in milliseconds: on a busy machine wall time also counts the
// time other processes run.
inline double threadCpuMs()
{
#ifdef _WIN32
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // In units of 100 ns.
    return double(ticks(kernel) + ticks(user)) / 1e4;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
#endif
}

// Times work done on the calling thread in its CPU time, like QElapsedTimer times it on the
// wall clock: a bound on it holds however loaded the machine is.
class ThreadCpuTimer {
public:
    void start() { m_startMs = threadCpuMs(); }
    long long elapsed() const { return static_cast<long long>(threadCpuMs() - m_startMs); }
    long long restart()
    {
        const double now = threadCpuMs();
        const auto elapsed = static_cast<long long>(now - m_startMs);
        m_startMs = now;
        return elapsed;
    }

private:
    double m_startMs = 0;
};
