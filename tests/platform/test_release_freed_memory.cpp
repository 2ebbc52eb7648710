#include "platform/release_freed_memory.h"

#include <QTest>

#include <thread>
#include <vector>

class TestReleaseFreedMemory final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Closing a page trims from the thread pool, so several trims can start together, the first
    // ones of the process among them.
    void trimsOnManyThreadsAtOnceAllFinish()
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([] {
                for (int n = 0; n < 4; ++n) {
                    releaseFreedMemory();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
};

QTEST_GUILESS_MAIN(TestReleaseFreedMemory)
#include "test_release_freed_memory.moc"
