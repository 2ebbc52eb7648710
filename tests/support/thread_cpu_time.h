#pragma once

#include <ctime>

// CPU time of the calling thread in milliseconds: on a busy machine wall time also counts the
// time other processes run.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
