/*
 * Checks that one coroutine result serves several waiters, that a detached task passes its result
 * or failure on, and that a disposed notifier stops signalling. The coroutine tests start
 * waitForGate() on a local Gate, attach consumers, and then emit opened() to let it finish; a
 * negative value makes it throw. The emission has to come after the wait has begun, because a
 * signal sent with nothing connected is lost. GateRuns records how far the coroutine got.
 */
#include "support/task_runner.h"
#include "utils/change_notifier.h"
#include "utils/detach.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {

class Gate final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void opened(int value);
};

class Notifier final : public ChangeNotifier {
public:
    void touch() { notifyListeners(); }
};

struct GateRuns {
    int started = 0;
    int finished = 0;
};

// Signal waits resume through the event loop, so callers wait with QTRY_*.
QCoro::Task<int> waitForGate(Gate* gate, GateRuns* runs)
{
    // A QCoro task runs at once up to its first suspension, so the start is counted and the wait
    // is in place before the call returns.
    ++runs->started;
    const int value = co_await qCoro(gate, &Gate::opened);
    // Counted before the throw, so a test can wait for finished to reach 1 on failure as well as
    // on success.
    ++runs->finished;
    if (value < 0) {
        throw std::runtime_error("boom");
    }
    co_return value;
}

// Takes the shared task by value, so the coroutine frame holds its own copy while it is suspended.
QCoro::Task<int> awaitShared(SharedTask<int> shared)
{
    co_return co_await shared;
}

} // namespace

class TestAsyncHelpers final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharedTaskRunsOnceForManyWaiters()
    {
        Gate gate;
        GateRuns runs;
        SharedTask<int> shared(waitForGate(&gate, &runs));
        int first = 0;
        int second = 0;
        detach(awaitShared(shared), this, QStringLiteral("await first"),
               [&first](int v) { first = v; });
        detach(awaitShared(shared), this, QStringLiteral("await second"),
               [&second](int v) { second = v; });
        QVERIFY(!shared.isDone());
        Q_EMIT gate.opened(7);
        QTRY_COMPARE(first, 7);
        // Has no wait of its own: both continuations must have run by the time the first value is
        // seen.
        QCOMPARE(second, 7);
        QCOMPARE(runs.started, 1);
        // A caller that comes after completion gets the stored result at once.
        QCOMPARE(runTask(awaitShared(shared)), 7);
        QCOMPARE(runTask(shared.get()), 7);
    }

    void sharedTaskFailureReachesEveryWaiter()
    {
        Gate gate;
        GateRuns runs;
        SharedTask<int> shared(waitForGate(&gate, &runs));
        // Queued beforehand because runTask() blocks until the task has ended; the timer fires
        // during that wait.
        QTimer::singleShot(0, &gate, [&gate] { Q_EMIT gate.opened(-1); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(awaitShared(shared)));
        QVERIFY(shared.hasFailed());
        // The gate is not opened again, so this exception has to come from the stored failure.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(awaitShared(shared)));
    }

    void detachLogsFailures()
    {
        Gate gate;
        GateRuns runs;
        // Must be registered before the warning appears. The text is "Failed to ", the description
        // given to detach(), and the exception's message.
        QTest::ignoreMessage(QtWarningMsg, "Failed to load the gate: boom");
        detach(waitForGate(&gate, &runs), this, QStringLiteral("load the gate"));
        Q_EMIT gate.opened(-1);
        QTRY_COMPARE(runs.finished, 1);
    }

    void detachSkipsContinuationWhenGuardIsGone()
    {
        Gate gate;
        GateRuns runs;
        bool called = false;
        auto guard = std::make_unique<QObject>();
        detach(waitForGate(&gate, &runs), guard.get(), QStringLiteral("wait"),
               [&called](int) { called = true; });
        guard.reset();
        Q_EMIT gate.opened(1);
        // The coroutine still finishes without its guard. Waiting for that keeps the next check
        // from passing merely because nothing has run yet.
        QTRY_COMPARE(runs.finished, 1);
        QVERIFY(!called);
    }

    void detachFinallyRunsAfterSuccessAndFailure_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("keepGuard");
        QTest::addColumn<bool>("called");
        QTest::newRow("success") << 1 << true << true;
        QTest::newRow("failure") << -1 << true << true;
        QTest::newRow("guard gone") << 1 << false << false;
    }

    void detachFinallyRunsAfterSuccessAndFailure()
    {
        QFETCH(int, value);
        QFETCH(bool, keepGuard);
        Gate gate;
        GateRuns runs;
        bool called = false;
        auto guard = std::make_unique<QObject>();
        if (value < 0) {
            QTest::ignoreMessage(QtWarningMsg, "Failed to wait: boom");
        }
        detachFinally(waitForGate(&gate, &runs), guard.get(), QStringLiteral("wait"),
                      [&called] { called = true; });
        if (!keepGuard) {
            guard.reset();
        }
        QVERIFY(!called);
        Q_EMIT gate.opened(value);
        QTRY_COMPARE(runs.finished, 1);
        QTEST(called, "called");
    }

    void disposedNotifierIsSilent()
    {
        Notifier notifier;
        QSignalSpy spy(&notifier, &ChangeNotifier::changed);
        notifier.touch();
        notifier.dispose();
        // Two touches but one signal: the one after dispose() must not reach the spy.
        notifier.touch();
        QCOMPARE(spy.count(), 1);
        QVERIFY(notifier.isDisposed());
    }
};

QTEST_GUILESS_MAIN(TestAsyncHelpers)
#include "test_async_helpers.moc"
