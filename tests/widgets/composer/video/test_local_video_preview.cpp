#include "platform/composer_local_files.h"
#include "support/ui/event_loop_hang_guard.h"
#include "widgets/composer/video/local_video_preview.h"
#include "widgets/video/video_backend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The local preview over the real Qt Multimedia engine and a real clip: the fake engine of the
// card's tests hands pictures to the sink on the UI thread, the real one from its own.
class TestLocalVideoPreview final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheClipsFirstPictureWhileTheEventLoopTurns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString clip = dir.filePath(u"clip.mp4"_s);
        QVERIFY(QFile::copy(u":/test-media/clip.mp4"_s, clip));
        ComposerLocalFiles files;
        VideoBackendFactory engines{[] { return createQtMultimediaVideoBackend(); }};

        EventLoopHangGuard guard("the local video preview prepared a real clip");
        auto window = std::make_unique<QWidget>();
        window->resize(640, 480);
        auto* preview =
            new LocalVideoPreview(clip, u"clip.mp4"_s, 1.4, 0.5, engines, files, window.get());
        preview->setGeometry(0, 0, 640, 480);
        window->show();

        QTRY_VERIFY_WITH_TIMEOUT(preview->player() || preview->hasFailed(), 60000);
        QVERIFY2(!preview->hasFailed(), "the clip did not load");
        // The held picture's own size, not the nominal one taken from the aspect ratio.
        QTRY_VERIFY_WITH_TIMEOUT(preview->videoSize() && preview->videoSize()->height() != 1080,
                                 60000);
        QVERIFY(!preview->showsFallback());
        QVERIFY(!preview->player()->isPlaying());
        // The loop keeps turning after the picture arrived, and the preview still answers.
        const int turns = guard.turns();
        QTRY_VERIFY_WITH_TIMEOUT(guard.turns() > turns + 10, 60000);
        QVERIFY(preview->heightForWidth(320) > 0);
        window.reset();
    }
};

QTEST_MAIN(TestLocalVideoPreview)
#include "test_local_video_preview.moc"
