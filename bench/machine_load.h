#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>

// The load average as /proc/loadavg gives it, printed beside every figure: the benchmarks run on
// shared machines.
inline QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("unknown");
}

// CPU time this thread has used, in milliseconds: it suffers less from a loaded machine than the
// wall clock.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
