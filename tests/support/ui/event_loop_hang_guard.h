#pragma once

#include <QAtomicInteger>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test run with a message when the UI thread's event loop stops turning for a long
// while, instead of letting a deadlocked test hang the suite: a timer on the UI thread counts
// turns, and a thread of the guard's own looks at the count every few seconds. The limit is
// generous (the suite runs under heavy load); the guard is stopped and its thread joined when
// it goes out of scope.
class EventLoopHangGuard final : public QObject {
public:
    explicit EventLoopHangGuard(const char* what,
                                std::chrono::seconds limit = std::chrono::seconds(120))
        : m_what(what)
        , m_limit(limit)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_turns.fetchAndAddRelaxed(1); });
        m_timer.start();
        m_watcher = std::thread([this] { watch(); });
    }

    ~EventLoopHangGuard() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_watcher.join();
    }

    EventLoopHangGuard(const EventLoopHangGuard&) = delete;
    EventLoopHangGuard& operator=(const EventLoopHangGuard&) = delete;

    // How many times the loop has turned (one count per 20 ms timer tick).
    int turns() const { return m_turns.loadRelaxed(); }

private:
    void watch()
    {
        using clock = std::chrono::steady_clock;
        int seen = m_turns.loadRelaxed();
        clock::time_point lastTurn = clock::now();
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_stopping; })) {
            const int now = m_turns.loadRelaxed();
            if (now != seen) {
                seen = now;
                lastTurn = clock::now();
            } else if (clock::now() - lastTurn > m_limit) {
                std::fprintf(stderr, "FAIL: the event loop stopped turning while %s\n", m_what);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const char* m_what;
    std::chrono::seconds m_limit;
    QTimer m_timer;
    QAtomicInteger<int> m_turns = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_watcher;
};
