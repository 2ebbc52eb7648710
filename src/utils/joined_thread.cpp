#include "utils/joined_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// A thread told to end is gone in microseconds; this only keeps a thread stuck in its last steps
// from holding the program's end for ever.
constexpr int kGoneWaitMs = 30'000;

void endGlobalThreadPool()
{
    endThreadPool(*QThreadPool::globalInstance());
}

} // namespace

JoinedThread::~JoinedThread()
{
    stop();
}

void JoinedThread::stop()
{
    quit();
    join();
}

void JoinedThread::join()
{
    wait();
    threadJoin::awaitGone({std::exchange(m_systemId, 0)});
}

void JoinedThread::run()
{
    m_systemId = threadJoin::currentSystemId();
    QThread::run();
}

int threadJoin::currentSystemId()
{
#ifdef Q_OS_LINUX
    return int(syscall(SYS_gettid));
#else
    return 0;
#endif
}

bool threadJoin::isGone(int systemId)
{
#ifdef Q_OS_LINUX
    return systemId <= 0 || (syscall(SYS_tgkill, getpid(), systemId, 0) != 0 && errno == ESRCH);
#else
    Q_UNUSED(systemId)
    return true;
#endif
}

void threadJoin::awaitGone(const std::vector<int>& systemIds)
{
    const QDeadlineTimer guard(kGoneWaitMs);
    for (const int systemId : systemIds) {
        while (!threadJoin::isGone(systemId)) {
            if (guard.hasExpired()) {
                qWarning() << "A thread told to end is still there:" << systemId;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
}

void endThreadPool(QThreadPool& pool)
{
    // The pool names none of its threads; a task on each of them at once, every one waiting for
    // the others, learns them all (an idle thread takes a task before a new one is started).
    struct Roll {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<int> systemIds;
        int expected = 0;
    };
    auto roll = std::make_shared<Roll>();
    roll->expected = std::max(1, pool.maxThreadCount());
    for (int i = 0; i < roll->expected; ++i) {
        pool.start([roll] {
            std::unique_lock lock(roll->mutex);
            roll->systemIds.push_back(threadJoin::currentSystemId());
            roll->arrived.notify_all();
            roll->arrived.wait(lock,
                               [&roll] { return int(roll->systemIds.size()) >= roll->expected; });
        });
    }
    // Ends every thread of the pool once its work is done.
    pool.waitForDone();
    threadJoin::awaitGone(roll->systemIds);
}

JoinedThreadPool::~JoinedThreadPool()
{
    endThreadPool(*this);
}

void finishLeftOverEvents()
{
    if (!QCoreApplication::instance()) {
        return;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void endGlobalThreadPoolWithApplication()
{
    // Post routines run as the application object goes, before Qt's own wait for the pool.
    qAddPostRoutine(endGlobalThreadPool);
}
