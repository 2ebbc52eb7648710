#pragma once

#include "support/thread_cpu_time.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The load average as /proc/loadavg gives it, printed beside every figure: the benchmarks run on
// shared machines.
inline QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("unknown");
}
