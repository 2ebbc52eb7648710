#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QtGlobal>

#include <unistd.h>

// This process's resident pages in KiB, as /proc/self/statm counts them: all of them, and those
// backed by files (the program's code and the files it maps).
struct ResidentKib {
    qint64 all = 0;
    qint64 fileBacked = 0;
};

inline ResidentKib residentPagesKib()
{
    static const long pageKib = sysconf(_SC_PAGESIZE) / 1024;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return {};
    }
    long size = 0;
    long resident = 0;
    long shared = 0;
    const int read = std::fscanf(statm, "%ld %ld %ld", &size, &resident, &shared);
    std::fclose(statm);
    return read == 3 ? ResidentKib{resident * pageKib, shared * pageKib} : ResidentKib{};
}

// This process's anonymous resident memory in KiB: what it allocated, not the files it maps.
inline qint64 anonymousResidentKib()
{
    const ResidentKib pages = residentPagesKib();
    return pages.all - pages.fileBacked;
}

// This process's whole resident memory (VmRSS) in KiB: what it allocated and the pages of the
// files it maps that are in memory.
inline qint64 residentKib()
{
    return residentPagesKib().all;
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
