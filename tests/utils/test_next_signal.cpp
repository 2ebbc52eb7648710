/*
 * Checks a coroutine helper that waits for one emission of a Qt signal and yields its arguments in
 * an optional. Emitter supplies signals of different shapes, and runTask drives a task to its end
 * and hands back the result. The optional is empty when the object is destroyed before it emits.
 * Emission only stores the outcome; the waiting coroutine goes on later from the event loop, so
 * the tests have to let that loop run before they look at results.
 */
#include "support/task_runner.h"
#include "utils/next_signal.h"
#include "utils/ready_task.h"

#include <QTest>

#include <memory>

namespace {

class Emitter final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // The signatures cover the result shapes: one argument gives the value itself, several give a
    // tuple, none gives an empty tuple.
    void one(int value);
    void two(int value, const QString& text);
    void none();
    void named(const QString& name);
};

// Awaits the next name, keeping what came; nobody awaits this task itself.
QCoro::Task<> keepNextName(Emitter* object, std::shared_ptr<std::optional<QString>> seen,
                           std::shared_ptr<bool> ended)
{
    *seen = co_await nextSignal(object, &Emitter::named);
    *ended = true;
}

} // namespace

class TestNextSignal final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void completesWithTheFirstEmission()
    {
        Emitter emitter;
        auto task = nextSignal(&emitter, &Emitter::one);
        QVERIFY(!task.isReady());
        Q_EMIT emitter.one(7);
        // The second emission must not replace the stored 7, although the task has not been
        // resumed yet.
        Q_EMIT emitter.one(8);
        // Resumed from the event loop, not inside the emission.
        QVERIFY(!task.isReady());
        QCOMPARE(runTask(std::move(task)), std::optional<int>(7));
    }

    void carriesEveryArgument()
    {
        Emitter emitter;
        auto two = nextSignal(&emitter, &Emitter::two);
        auto none = nextSignal(&emitter, &Emitter::none);
        Q_EMIT emitter.two(3, QStringLiteral("三"));
        Q_EMIT emitter.none();
        QCOMPARE(runTask(std::move(two)),
                 std::optional(std::tuple<int, QString>(3, QStringLiteral("三"))));
        // An optional holding an empty tuple still differs from an empty optional, so a signal
        // without arguments can be told from a destroyed object.
        QCOMPARE(runTask(std::move(none)), std::optional(std::tuple<>()));
    }

    void noneWhenTheObjectGoesFirst()
    {
        auto* emitter = new Emitter;
        auto task = nextSignal(emitter, &Emitter::one);
        delete emitter;
        QCOMPARE(runTask(std::move(task)), std::optional<int>());

        // With no object there is nothing to wait for, so the task is complete at once, without
        // the event loop.
        auto absent = nextSignal(static_cast<Emitter*>(nullptr), &Emitter::one);
        QVERIFY(absent.isReady());
        QCOMPARE(runTask(std::move(absent)), std::optional<int>());
    }

    // The sanitizer build reports any coroutine frame or wait state left behind.
    void endsWithoutAnAwaiter_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("emitted") << false << std::optional(QStringLiteral("新名字"));
        QTest::newRow("destroyed") << true << std::optional<QString>();
    }
    void endsWithoutAnAwaiter()
    {
        QFETCH(bool, destroy);
        QFETCH(std::optional<QString>, expected);
        auto object = std::make_unique<Emitter>();
        // Shared pointers, because the coroutine keeps its own copies in its frame and may write
        // through them whichever of the two, method or coroutine, ends first.
        auto seen = std::make_shared<std::optional<QString>>();
        auto ended = std::make_shared<bool>(false);
        keepNextName(object.get(), seen, ended);
        // Dropped at once: it must still end and free itself.
        static_cast<void>(nextSignal(object.get(), &Emitter::named));
        if (destroy) {
            object.reset();
        } else {
            Q_EMIT object->named(QStringLiteral("新名字"));
        }
        // Spins the event loop until the coroutine has finished. The flag is needed because an
        // empty *seen is both the starting value and the result expected for a destroyed object.
        QTRY_VERIFY(*ended);
        QCOMPARE(*seen, expected);
    }

    void readyTaskHasItsValueAtOnce()
    {
        auto task = readyTask(std::optional<QString>(QStringLiteral("值")));
        QVERIFY(task.isReady());
        QCOMPARE(runTask(std::move(task)), std::optional<QString>(QStringLiteral("值")));
    }
};

QTEST_MAIN(TestNextSignal)
#include "test_next_signal.moc"
