/*
 * Checks the drag rules of the reply sheet as plain arithmetic, then the handle widget that feeds
 * such rules with real mouse events. The rule tests start from a State, fold pixel steps through
 * dragged() one at a time, and hand the final state to released() together with a speed. The
 * handle test sends mouse events with chosen timestamps and reads back the signals, so the
 * measured speed does not depend on how fast the test runs. In both halves, distances and speeds
 * are positive downwards.
 */
#include "widgets/composer/reply/reply_composer_drag_handle.h"
#include "widgets/composer/reply/reply_sheet_drag_rules.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <vector>

using replySheetDrag::Release;
using replySheetDrag::State;

// addColumn and QFETCH carry values through Qt's meta-type system, so the types used as columns
// are declared to it here.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Release)
Q_DECLARE_METATYPE(std::vector<double>)

class TestReplySheetDragRules final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A drag is a run of steps (pixels, down positive) from the default size, then a release.
    void dragAndRelease_data()
    {
        // Each row gives its values in the order of these four columns: steps, release speed, the
        // state before the release, and the outcome of the release.
        QTest::addColumn<std::vector<double>>("steps");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<State>("state");
        QTest::addColumn<Release>("release");
        using Kind = Release::Kind;
        // The full growth takes 140 pixels, so 30 + 40 = 70 up gives t = 70 / 140 = 0.5. That is
        // below 0.62, so a slow release returns to size 0.
        QTest::newRow("70 up, slow: half size, back to default")
            << std::vector<double>{-30, -40} << 0.0 << State{0.5, 0}
            << Release{Kind::settleSize, 0};
        // A fast fling overrides the halfway rule: t is still 0.5, yet the sheet goes to full
        // size.
        QTest::newRow("70 up, flung up at 800: full size")
            << std::vector<double>{-70} << -800.0 << State{0.5, 0} << Release{Kind::settleSize, 1};
        // The speed limit is exclusive: 700 itself counts as slow, so t = 0.5 decides and the
        // sheet goes back.
        QTest::newRow("70 up, flung up at exactly 700: back")
            << std::vector<double>{-70} << -700.0 << State{0.5, 0} << Release{Kind::settleSize, 0};
        // 87 / 140 is about 0.621, just past the 0.62 limit, so this row and the 0.5 rows hold the
        // limit from both sides.
        QTest::newRow("87 up, slow: past 0.62, full size")
            << std::vector<double>{-87} << 0.0 << State{87.0 / 140, 0}
            << Release{Kind::settleSize, 1};
        // The same t that settled at full size when released slowly now goes to default, because
        // 701 down is just over the fling limit.
        QTest::newRow("87 up, flung down at 701: default size")
            << std::vector<double>{-87} << 701.0 << State{87.0 / 140, 0}
            << Release{Kind::settleSize, 0};
        // 300 / 140 would be about 2.14; t is clamped to 1 and the excess does not show up in the
        // offset.
        QTest::newRow("300 up: t stops at 1")
            << std::vector<double>{-300} << 0.0 << State{1, 0} << Release{Kind::settleSize, 1};
        QTest::newRow("130 down, slow: closes")
            << std::vector<double>{60, 70} << 0.0 << State{0, 130} << Release{Kind::dismiss, 0};
        // 120 is enough to close without any speed, while the 100 of the next row is not.
        QTest::newRow("120 down, slow: closes")
            << std::vector<double>{120} << 0.0 << State{0, 120} << Release{Kind::dismiss, 0};
        QTest::newRow("100 down, slow: springs back")
            << std::vector<double>{100} << 0.0 << State{0, 100} << Release{Kind::settleOffset, 0};
        // The offset of 10 alone would spring back; here the speed closes the sheet.
        QTest::newRow("10 down, flung at 1100: closes")
            << std::vector<double>{10} << 1100.0 << State{0, 10} << Release{Kind::dismiss, 0};
        QTest::newRow("500 down: offset stops at 260")
            << std::vector<double>{500} << 0.0 << State{0, 260} << Release{Kind::dismiss, 0};
        QTest::newRow("100 down then 40 up: the offset is taken back first")
            << std::vector<double>{100, -40} << 0.0 << State{0, 60}
            << Release{Kind::settleOffset, 0};
        QTest::newRow("100 down then 170 up: offset gone, then the sheet grows")
            << std::vector<double>{100, -100, -70} << 0.0 << State{0.5, 0}
            << Release{Kind::settleSize, 0};
        // The first 70 of the 100-pixel step bring t from 0.5 to 0. The 30 left over in that step
        // are dropped, so the offset of 30 comes from the last step alone.
        QTest::newRow("70 up then 100 down: shrinks to default, pulls down only after")
            << std::vector<double>{-70, 100, 30} << 0.0 << State{0, 30}
            << Release{Kind::settleOffset, 0};
        QTest::newRow("no movement")
            << std::vector<double>{0} << 0.0 << State{0, 0} << Release{Kind::settleSize, 0};
    }
    void dragAndRelease()
    {
        QFETCH(std::vector<double>, steps);
        QFETCH(double, velocity);
        QFETCH(State, state);
        QFETCH(Release, release);
        // The drag starts from a default State, which the row without movement expects to be t = 0
        // and offset 0.
        State current;
        for (const double step : steps) {
            current = replySheetDrag::dragged(current, step);
        }
        // qFuzzyCompare compares relative to the size of its arguments and so does not work
        // against zero; adding 1 to both sides keeps rows with t = 0 meaningful.
        QVERIFY2(qFuzzyCompare(1 + current.t, 1 + state.t), qPrintable(QString::number(current.t)));
        QCOMPARE(current.offset, state.offset);
        QCOMPARE(replySheetDrag::released(current, velocity), release);
    }

    // From full size, a drag down first shrinks the sheet; a step without a distance does
    // nothing.
    void fromFullSize()
    {
        State state{1, 0};
        QCOMPARE(replySheetDrag::dragged(state, std::nullopt), state);
        // 14 of the 140 pixels take t from 1 to 0.9, and none of the step reaches the offset.
        state = replySheetDrag::dragged(state, 14);
        QVERIFY(qFuzzyCompare(state.t, 0.9));
        QCOMPARE(state.offset, 0.0);
        // Full screen begins at 0.98 inclusive, a little before t reaches 1.
        QVERIFY(!replySheetDrag::isFullscreen(0.979));
        QVERIFY(replySheetDrag::isFullscreen(0.98));
    }

    // The handle reports each step and the speed of the drag's last 100 ms; a pause before the
    // release leaves no speed.
    void handleMeasuresTheReleaseSpeed_data()
    {
        QTest::addColumn<quint64>("releaseAt");
        QTest::addColumn<double>("velocity");
        // The move at 1000 is exactly 100 ms old and still counts: y goes from 100 to 30 in 0.1 s,
        // which is -700 per second.
        QTest::newRow("released moving") << quint64(1100) << -700.0;
        // At 1300 the last move is 200 ms old, so no movement falls inside the window.
        QTest::newRow("released after a pause") << quint64(1300) << 0.0;
    }
    void handleMeasuresTheReleaseSpeed()
    {
        QFETCH(quint64, releaseAt);
        QFETCH(double, velocity);
        ReplyComposerDragHandle handle;
        handle.resize(200, 24);
        QCOMPARE(handle.cursor().shape(), Qt::SizeVerCursor);
        QSignalSpy started(&handle, &ReplyComposerDragHandle::dragStarted);
        QSignalSpy steps(&handle, &ReplyComposerDragHandle::dragUpdated);
        QSignalSpy ended(&handle, &ReplyComposerDragHandle::dragEnded);
        const auto send = [&handle](QEvent::Type type, double y, quint64 at) {
            const QPointF point(100, y);
            // One point serves as both the local and the global position. On release the left
            // button is the cause of the event but is no longer among the held buttons.
            QMouseEvent event(type, point, point, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            // The handle's speed follows these timestamps, so they have to be set before the event
            // is sent.
            event.setTimestamp(at);
            QApplication::sendEvent(&handle, &event);
        };
        send(QEvent::MouseButtonPress, 100, 900);
        send(QEvent::MouseMove, 130, 950);
        send(QEvent::MouseMove, 100, 1000);
        send(QEvent::MouseMove, 30, 1100);
        send(QEvent::MouseButtonRelease, 30, releaseAt);
        QCOMPARE(started.size(), 1);
        // Only the three moves report steps, +30, -30 and -70; the press and the release add none.
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(2).first().toDouble(), -70.0);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toDouble(), velocity);

        // Progress 1 changes the handle's own height from the 24 set above to 32, along with the
        // size and opacity of its bar.
        handle.setProgress(1);
        QCOMPARE(handle.height(), 32);
        QCOMPARE(handle.barSize(), QSizeF(58, 4));
        QCOMPARE(handle.barOpacity(), 0.8);
    }
};

QTEST_MAIN(TestReplySheetDragRules)
#include "test_reply_sheet_drag_rules.moc"
