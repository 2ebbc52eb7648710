#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QtGlobal>

#include <unistd.h>

// This process's anonymous resident memory in KiB: what it allocated, not the files it maps.
inline qint64 anonymousResidentKib()
{
    static const long pageKib = sysconf(_SC_PAGESIZE) / 1024;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return 0;
    }
    long size = 0;
    long resident = 0;
    long shared = 0;
    const int read = std::fscanf(statm, "%ld %ld %ld", &size, &resident, &shared);
    std::fclose(statm);
    return read == 3 ? (resident - shared) * pageKib : 0;
}

// This process's whole resident memory (VmRSS) in KiB: what it allocated and the pages of the
// files it maps that are in memory.
inline qint64 residentKib()
{
    static const long pageKib = sysconf(_SC_PAGESIZE) / 1024;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return 0;
    }
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * pageKib : 0;
}

// The highest anonymous resident memory while it runs, sampled every 2 ms on a thread of its
// own.
class PeakMemoryWatch {
public:
    PeakMemoryWatch()
        : m_peakKib(anonymousResidentKib())
        , m_thread([this] {
            while (!m_stop.load()) {
                const qint64 now = anonymousResidentKib();
                qint64 peak = m_peakKib.load();
                while (now > peak && !m_peakKib.compare_exchange_weak(peak, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {}
    ~PeakMemoryWatch() { stop(); }

    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_peakKib;
    }

private:
    std::atomic<qint64> m_peakKib;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
