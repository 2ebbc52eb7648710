/*
 * Checks that a thread's system thread has ended, not just that Qt calls it finished, after
 * awaitGone, JoinedThread::stop and endThreadPool. Workers record their system id and then linger
 * in a thread-local destructor until Lingering::released is set, which holds open the gap between
 * the two ends. That flag is shared by all the tests.
 */
#include "utils/joined_thread.h"

#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Holds its thread in its last steps (thread-local destructors run after Qt has reported the
// thread finished) until the test lets it go.
struct Lingering {
    static inline std::atomic_bool released{false};
    // Spins without a time limit, so a test that never sets released hangs as soon as it waits for
    // the system thread.
    ~Lingering()
    {
        while (!released.load()) {
            std::this_thread::yield();
        }
    }
};

// Stays empty in threads that never call lingerAtTheEnd, so these end without waiting.
thread_local std::optional<Lingering> lingering;

void lingerAtTheEnd()
{
    // A pool thread may run several tasks. A second emplace would destroy the first value in the
    // middle of a task and spin there, with the pool never becoming idle.
    if (!lingering) {
        lingering.emplace();
    }
}

} // namespace

class TestJoinedThread final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test; a flag left true by the previous one would let threads end at once.
    void init() { Lingering::released = false; }

    void qtsWaitEndsBeforeTheSystemThread()
    {
        std::atomic_int systemId{0};
        std::unique_ptr<QThread> thread(QThread::create([&systemId] {
            systemId = threadJoin::currentSystemId();
            lingerAtTheEnd();
        }));
        thread->start();
        QVERIFY(thread->wait());
        QVERIFY(systemId.load() > 0);
        QVERIFY(!threadJoin::isGone(systemId));

        Lingering::released = true;
        // The flag has to be set first, or this wait would not end.
        threadJoin::awaitGone({systemId});
        QVERIFY(threadJoin::isGone(systemId));
    }

    void aStoppedThreadIsGone()
    {
        JoinedThread thread;
        std::atomic_int systemId{0};
        // The direct connection runs the lambda in the new thread. An automatic one would queue it
        // to the test's thread, where the thread object lives, and record the wrong id.
        connect(
            &thread, &QThread::started, &thread,
            [&systemId] {
                systemId = threadJoin::currentSystemId();
                lingerAtTheEnd();
            },
            Qt::DirectConnection);
        thread.start();
        QTRY_VERIFY(systemId.load() > 0);
        // stop() blocks the test's thread, so another thread has to release the worker, and only
        // once Qt reports it finished.
        std::thread releaser([&thread] {
            while (!thread.isFinished()) {
                std::this_thread::yield();
            }
            Lingering::released = true;
        });
        thread.stop();
        releaser.join();
        QVERIFY(threadJoin::isGone(systemId));
    }

    void anEndedPoolsThreadsAreGone()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        std::mutex mutex;
        std::vector<int> systemIds;
        for (int i = 0; i < 4; ++i) {
            pool.start([&] {
                std::lock_guard lock(mutex);
                systemIds.push_back(threadJoin::currentSystemId());
                lingerAtTheEnd();
            });
        }
        std::thread releaser([&pool] {
            while (pool.activeThreadCount() > 0) {
                std::this_thread::yield();
            }
            Lingering::released = true;
        });
        endThreadPool(pool);
        releaser.join();
        // All four tasks ran, on at most two threads at a time, so ids may repeat.
        QCOMPARE(systemIds.size(), std::size_t(4));
        for (const int systemId : systemIds) {
            QVERIFY(threadJoin::isGone(systemId));
        }

        // The pool goes on with new threads.
        std::atomic_bool ran{false};
        pool.start([&ran] { ran = true; });
        QVERIFY(pool.waitForDone());
        QVERIFY(ran.load());
    }
};

QTEST_GUILESS_MAIN(TestJoinedThread)
#include "test_joined_thread.moc"
