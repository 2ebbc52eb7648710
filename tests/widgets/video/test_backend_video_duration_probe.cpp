/*
 * Runs the duration probe against fake engines and checks both its answer and that it lets go of
 * the engine. Each row starts a probe, makes the fake engine answer in one way or stay silent,
 * then runs the task to its end.
 */
#include "support/task_runner.h"
#include "support/ui/fake_video_backend.h"
#include "widgets/video/backend_video_duration_probe.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Duration = std::optional<std::chrono::milliseconds>;

// The ways an engine can end a probe; all but the first lead to an empty result.
enum class EngineAnswer { duration, zeroDuration, failure, silence };

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(EngineAnswer)

class TestBackendVideoDurationProbe final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void givesUpAfterFiveSeconds()
    {
        QCOMPARE(BackendVideoDurationProbe::defaultTimeLimit, 5000ms);
    }

    void answersTheEnginesDurationAndReleasesIt_data()
    {
        QTest::addColumn<EngineAnswer>("answer");
        QTest::addColumn<Duration>("expected");
        QTest::newRow("a duration") << EngineAnswer::duration << Duration(83'250ms);
        QTest::newRow("zero") << EngineAnswer::zeroDuration << Duration();
        QTest::newRow("an error") << EngineAnswer::failure << Duration();
        QTest::newRow("no answer in time") << EngineAnswer::silence << Duration();
    }
    void answersTheEnginesDurationAndReleasesIt()
    {
        QFETCH(EngineAnswer, answer);
        QFETCH(Duration, expected);
        FakeVideoBackends engines;
        // The time limit of the test stands for the five seconds.
        BackendVideoDurationProbe probe(engines.factory(), 40ms);

        // The probe starts at once, so its engine already exists before the task is run.
        auto task = probe.probe(u"/videos/片段.mp4"_s);
        QCOMPARE(engines.made.size(), 1);
        // QPointer turns null when the engine is deleted, which is how the last check sees the
        // release.
        const QPointer<FakeVideoBackend> engine = engines.last();
        QVERIFY(engine);
        QCOMPARE(engine->url(), QUrl::fromLocalFile(u"/videos/片段.mp4"_s));
        QCOMPARE(engine->sink(), nullptr);
        switch (answer) {
        case EngineAnswer::duration:
            engine->finishLoad(16.0 / 9, 83'250);
            break;
        case EngineAnswer::zeroDuration:
            engine->finishLoad(16.0 / 9, 0);
            break;
        case EngineAnswer::failure:
            engine->failLoad();
            break;
        case EngineAnswer::silence:
            break;
        }
        // A silent engine ends here through the 40 ms limit.
        QCOMPARE(runTask(std::move(task)), expected);
        QVERIFY(!engine);
    }
};

QTEST_MAIN(TestBackendVideoDurationProbe)
#include "test_backend_video_duration_probe.moc"
