/*
 * Feeds recorded drags to DragSpeedTracker and checks the speed it reports at release, in position
 * units per second with the sign giving the direction. Samples go in by start() and then add(), in
 * time order, and speed() is asked with the release time.
 */
#include "utils/drag_speed_tracker.h"

#include <QList>
#include <QPointF>
#include <QTest>

// A drag as (time in ms, position) pairs: the first starts it.
using DragSamples = QList<QPointF>;

class TestDragSpeedTracker final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void speedOverTheWindow_data()
    {
        QTest::addColumn<DragSamples>("samples");
        QTest::addColumn<qint64>("releaseMs");
        QTest::addColumn<double>("speed");
        // From 100 to 60 in 100 ms is -0.4 per ms, or -400 per second.
        QTest::newRow("steady upward drag")
            << DragSamples{{0, 100}, {50, 80}, {100, 60}} << qint64(100) << -400.0;
        // Counting from time 0 would give 100 in 200 ms, or 500; the recent samples give 50 in 50
        // ms, or 1000.
        QTest::newRow("a still start beyond the window is not counted")
            << DragSamples{{0, 0}, {100, 0}, {150, 50}, {200, 100}} << qint64(210) << 1000.0;
        // The window starts at 420 and holds one sample, yet 50 in 500 ms still gives 100.
        QTest::newRow("the two latest stay however old")
            << DragSamples{{0, 0}, {500, 50}} << qint64(520) << 100.0;
        // The last sample is 101 ms old, just past the window, so the speed is 0. In the next row
        // it is exactly 100 ms old and still counts: 40 in 50 ms is 800.
        QTest::newRow("held still before the release")
            << DragSamples{{0, 0}, {50, 40}} << qint64(151) << 0.0;
        QTest::newRow("released within the window")
            << DragSamples{{0, 0}, {50, 40}} << qint64(150) << 800.0;
        QTest::newRow("a press alone") << DragSamples{{0, 10}} << qint64(0) << 0.0;
        // Equal times must give 0 rather than a division by zero.
        QTest::newRow("no time between the samples")
            << DragSamples{{10, 0}, {10, 30}} << qint64(10) << 0.0;
    }

    void speedOverTheWindow()
    {
        QFETCH(DragSamples, samples);
        QFETCH(qint64, releaseMs);
        QFETCH(double, speed);
        DragSpeedTracker tracker(100);
        // In each sample x is the time and y the position.
        tracker.start(qint64(samples.front().x()), samples.front().y());
        for (qsizetype i = 1; i < samples.size(); ++i) {
            tracker.add(qint64(samples[i].x()), samples[i].y());
        }
        QCOMPARE(tracker.speed(releaseMs), speed);
    }

    // A new drag forgets the last one; a cleared tracker has no speed.
    void startAndClearForgetEarlierSamples()
    {
        DragSpeedTracker tracker(100);
        tracker.start(0, 0);
        tracker.add(40, 400);
        tracker.start(1000, 0);
        tracker.add(1050, -25);
        QCOMPARE(tracker.speed(1050), -500.0);
        tracker.clear();
        QCOMPARE(tracker.speed(1050), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestDragSpeedTracker)
#include "test_drag_speed_tracker.moc"
