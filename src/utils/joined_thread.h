#pragma once

#include <QThread>
#include <QThreadPool>

#include <vector>

// Qt's waits for a thread (QThread::wait(), QThreadPool::waitForDone() and the pool's
// destructor) return once the thread's work is over, while the system thread still runs its last
// steps: thread-local destructors, the C library's clean-up and, in the test build, the
// sanitizers' own. A process that ends then meets a thread in flight (the leak checker, stopping
// every thread to scan it at exit, crashes on one). A JoinedThread and endThreadPool() wait for
// the system threads themselves to be gone.
class JoinedThread final : public QThread {
    Q_OBJECT

public:
    using QThread::QThread;
    ~JoinedThread() override;

    // Ends the thread's event loop and waits until the system thread is gone.
    void stop();
    // Waits until the thread has ended (its event loop told to quit by other means) and the
    // system thread is gone.
    void join();

protected:
    void run() override;

private:
    int m_systemId = 0;
};

namespace threadJoin {

// The system id of the calling thread.
int currentSystemId();

// Whether the system thread has ended for good.
bool isGone(int systemId);

// Waits until each of the system threads is gone; they must have been told to end.
void awaitGone(const std::vector<int>& systemIds);

} // namespace threadJoin

// Waits for the pool's work, then ends its threads and waits until they are gone. The pool
// stays usable: it starts new threads for later work.
void endThreadPool(QThreadPool& pool);

// A thread pool whose destructor ends its threads that way.
class JoinedThreadPool final : public QThreadPool {
    Q_OBJECT

public:
    using QThreadPool::QThreadPool;
    ~JoinedThreadPool() override;
};

// Once the event loop has ended and what it showed has gone: runs the events still posted, then
// deletes the objects left to be deleted later. Some of those end threads (a network client
// goes only once its last tasks have resumed), which must be gone before the process ends.
void finishLeftOverEvents();

// Ends the global thread pool's threads that way when the application object goes (Qt only
// waits for them); call it once the application object exists.
void endGlobalThreadPoolWithApplication();
