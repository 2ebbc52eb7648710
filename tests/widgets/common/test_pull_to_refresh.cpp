/*
 * Drives PullToRefresh on a real QScrollArea with synthetic wheel events and F5, and checks when a
 * refresh starts and when it ends. The refresh is a coroutine of HeldRefresh that stays suspended
 * until the test emits released(), so the state in between can be examined without timing. Starts
 * are checked at once, since the events are sent synchronously, while ends are polled.
 */
#include "widgets/common/pull_to_refresh.h"

#include <QCoroSignal>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

// A refresh that runs until the test releases it.
class HeldRefresh final : public QObject {
    Q_OBJECT

public:
    int started = 0;
    bool fail = false;

    QCoro::Task<> run()
    {
        // Counted before the first suspension. A QCoro task runs eagerly up to that point, so the
        // count is right as soon as the triggering event returns.
        ++started;
        auto released = qCoro(this, &HeldRefresh::released);
        co_await std::move(released);
        // Read after the resumption, so a test may set it at any time before it emits released().
        if (fail) {
            throw std::runtime_error("offline");
        }
    }

Q_SIGNALS:
    void released();
};

class TestPullToRefresh final : public QObject {
    Q_OBJECT

    static void wheelUp(QScrollArea& area, int notches)
    {
        for (int i = 0; i < notches; ++i) {
            // An angle delta of 120 is one notch of a usual wheel, and a positive y scrolls up.
            QWheelEvent event(QPointF(10, 10), area.viewport()->mapToGlobal(QPointF(10, 10)),
                              QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area.viewport(), &event);
        }
    }

private Q_SLOTS:
    void wheelPullAtTheTopRefreshesOnce()
    {
        QScrollArea area;
        auto* content = new QWidget;
        content->setMinimumHeight(2000);
        area.setWidget(content);
        area.resize(300, 300);
        HeldRefresh held;
        PullToRefresh pull(&area, [&held] { return held.run(); });
        area.show();

        area.verticalScrollBar()->setValue(500);
        // Five notches would be enough at the top, where three start a refresh, so only the
        // position can hold it back.
        wheelUp(area, 5);
        QCOMPARE(held.started, 0); // not at the top

        area.verticalScrollBar()->setValue(0);
        wheelUp(area, 2);
        QCOMPARE(held.started, 0); // not far enough
        // The pull adds up over separate events: two notches (240) do nothing, the third (360)
        // starts the refresh.
        wheelUp(area, 1);
        QCOMPARE(held.started, 1);
        QVERIFY(pull.isRefreshing());
        wheelUp(area, 6);
        QTest::keyClick(&area, Qt::Key_F5);
        QCOMPARE(held.started, 1); // one at a time

        // Created after the refresh began, so it counts the change at the end and not the one at
        // the start.
        QSignalSpy ended(&pull, &PullToRefresh::refreshingChanged);
        Q_EMIT held.released();
        QTRY_VERIFY(!pull.isRefreshing());
        QCOMPARE(ended.count(), 1);
    }

    void f5RefreshesAndAFailureIsOnlyLogged()
    {
        QScrollArea area;
        area.setWidget(new QWidget);
        HeldRefresh held;
        held.fail = true;
        PullToRefresh pull(&area, [&held] { return held.run(); });
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        area.setFocus();
        QTest::keyClick(&area, Qt::Key_F5);
        QCOMPARE(held.started, 1);
        // Has to be set up before the release. It also makes the test fail if the warning never
        // comes, so the logging itself is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to refresh: offline"_s));
        Q_EMIT held.released();
        QTRY_VERIFY(!pull.isRefreshing());
    }

    void f5LeftToTheOwner()
    {
        QScrollArea area;
        area.setWidget(new QWidget);
        HeldRefresh held;
        PullToRefresh pull(
            &area, [&held] { return held.run(); }, PullToRefresh::Keys::none);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        area.setFocus();
        QTest::keyClick(&area, Qt::Key_F5);
        QCOMPARE(held.started, 0);
        QVERIFY(!pull.isRefreshing());
    }
};

QTEST_MAIN(TestPullToRefresh)
#include "test_pull_to_refresh.moc"
