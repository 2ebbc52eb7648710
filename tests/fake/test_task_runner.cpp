/*
 * Drives small coroutines through runTask() and tryRunTask() and checks how each outcome comes
 * back: a value, nothing, an exception or a timeout. The coroutines wait for a signal of a local
 * Gate object, so the test decides when, or whether, they go on.
 */
#include "support/task_runner.h"

#include <QObject>
#include <QtTest>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace {

class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened(int value);
};

// The counter goes up only after the signal, so it shows whether the coroutine was resumed.
QCoro::Task<int> valueAfter(Gate* gate, int* finished = nullptr)
{
    const int value = co_await qCoro(gate, &Gate::opened);
    if (finished) {
        ++*finished;
    }
    co_return value * 2;
}

QCoro::Task<> waitFor(Gate* gate, int* finished)
{
    co_await qCoro(gate, &Gate::opened);
    ++*finished;
}

QCoro::Task<int> failAfter(Gate* gate)
{
    co_await qCoro(gate, &Gate::opened);
    throw std::runtime_error("broken");
}

QCoro::Task<QString> immediate()
{
    co_return QStringLiteral("ready");
}

} // namespace

class TestTaskRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void returnsValue()
    {
        Gate gate;
        // The timer fires once runTask() runs the event loop, when the coroutine is already
        // waiting; an earlier signal would be lost. 21 doubled gives 42.
        QTimer::singleShot(0, &gate, [&gate] { Q_EMIT gate.opened(21); });
        QCOMPARE(runTask(valueAfter(&gate)), 42);
    }

    void returnsImmediately() { QCOMPARE(runTask(immediate()), QStringLiteral("ready")); }

    void runsVoidTask()
    {
        Gate gate;
        int finished = 0;
        QTimer::singleShot(0, &gate, [&gate] { Q_EMIT gate.opened(1); });
        runTask(waitFor(&gate, &finished));
        QCOMPARE(finished, 1);
    }

    void rethrows()
    {
        Gate gate;
        QTimer::singleShot(0, &gate, [&gate] { Q_EMIT gate.opened(1); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(failAfter(&gate)));
    }

    void timesOut()
    {
        Gate gate;
        int finished = 0;
        QVERIFY(!tryRunTask(waitFor(&gate, &finished), 20));
        QVERIFY(!tryRunTask(valueAfter(&gate, &finished), 20).has_value());
        // Applies to the next check that is evaluated, here the failure reported inside runTask().
        QEXPECT_FAIL("", "runTask() reports the timeout as a failure", Continue);
        QVERIFY_THROWS_EXCEPTION(TaskTimeoutError, runTask(valueAfter(&gate, &finished), 20));
        QCOMPARE(finished, 0);

        // The abandoned tasks still finish and clean up.
        Q_EMIT gate.opened(1);
        // One signal resumes all three abandoned coroutines, so gate and finished must still exist
        // here.
        QTRY_COMPARE(finished, 3);
    }
};

QTEST_GUILESS_MAIN(TestTaskRunner)
#include "test_task_runner.moc"
