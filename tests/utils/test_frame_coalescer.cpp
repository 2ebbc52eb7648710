/*
 * Checks that FrameCoalescer merges many requests into one later run of its callback, spaces runs
 * by a frame, and runs early on flush(). The callbacks capture by reference, so they see the state
 * at the time of the run and not of the request.
 */
#include "utils/frame_coalescer.h"

#include <QElapsedTimer>
#include <QList>
#include <QTest>

class TestFrameCoalescer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBurstRunsOnceLaterWithTheNewestState()
    {
        int state = 0;
        QList<int> seen;
        FrameCoalescer coalescer([&] { seen.append(state); });
        for (state = 1; state <= 50; ++state) {
            coalescer.request();
        }
        // The loop ends with state at 51, so it is set back to the value the run should see.
        state = 50;
        QVERIFY(seen.isEmpty());
        QVERIFY(coalescer.isPending());
        QTRY_COMPARE(seen, QList<int>{50});
        QVERIFY(!coalescer.isPending());
    }

    void aRequestRightAfterARunWaitsOneFrameAndIsNeverDropped()
    {
        QElapsedTimer clock;
        QList<qint64> runs;
        FrameCoalescer coalescer([&] { runs.append(clock.elapsed()); });
        clock.start();
        coalescer.request();
        QTRY_COMPARE(runs.size(), 1);
        coalescer.request();
        coalescer.request();
        QTRY_COMPARE(runs.size(), 2);
        // elapsed() counts whole milliseconds, so the measured gap may come out one short.
        QVERIFY2(runs[1] - runs[0] >= FrameCoalescer::kFrameMs - 1,
                 qPrintable(QString::number(runs[1] - runs[0])));
        QVERIFY(!coalescer.isPending());
    }

    void flushRunsThePendingRunNowAndOnlyThen()
    {
        int runs = 0;
        FrameCoalescer coalescer([&] { ++runs; });
        // With nothing requested, flush() must not call the callback.
        coalescer.flush();
        QCOMPARE(runs, 0);
        coalescer.request();
        coalescer.flush();
        QCOMPARE(runs, 1);
        QVERIFY(!coalescer.isPending());
    }
};

QTEST_GUILESS_MAIN(TestFrameCoalescer)
#include "test_frame_coalescer.moc"
