#include "services/composer/thread_video_upload_service.h"
#include "support/task_runner.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Outcome = TaskRunnerDetail::Outcome<ComposerAttachment>;

ComposerAttachment video(const QString& id)
{
    ComposerAttachment attachment;
    attachment.id = id;
    attachment.type = ComposerAttachmentType::video;
    attachment.uploadState = ComposerUploadState::uploading;
    attachment.label = u"clip.mp4"_s;
    attachment.localPath = u"/videos/clip.mp4"_s;
    return attachment;
}

// Whether the finished upload failed as cancelled, with the cancel sentence.
bool endedCanceled(const Outcome& outcome)
{
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ThreadVideoUploadCanceledException& error) {
        return error.message() == u"已取消选择视频。"_s;
    } catch (...) {
        return false;
    }
}

} // namespace

class TestThreadVideoUploadService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitsTheStandByDelay() { QCOMPARE(StubThreadVideoUploadService().delay(), 760ms); }

    void answersPlaceholderAddresses_data()
    {
        QTest::addColumn<std::optional<QString>>("thumbnail");
        QTest::addColumn<std::optional<qint64>>("bytes");
        QTest::addColumn<QString>("expectedThumbnail");
        QTest::addColumn<qint64>("expectedBytes");
        QTest::newRow("nothing known") << std::optional<QString>() << std::optional<qint64>()
                                       << u"stub://video/v-1/cover"_s << qint64(16'777'216);
        QTest::newRow("own thumbnail and size")
            << std::optional(u"https://cdn/c.jpg"_s) << std::optional<qint64>(42)
            << u"https://cdn/c.jpg"_s << qint64(42);
    }
    void answersPlaceholderAddresses()
    {
        QFETCH(std::optional<QString>, thumbnail);
        QFETCH(std::optional<qint64>, bytes);
        QFETCH(QString, expectedThumbnail);
        QFETCH(qint64, expectedBytes);
        ComposerAttachment attachment = video(u"v-1"_s);
        attachment.thumbnailUrl = thumbnail;
        attachment.bytes = bytes;
        StubThreadVideoUploadService service(0ms);

        const ComposerAttachment uploaded = runTask(service.uploadVideo(attachment));

        QCOMPARE(uploaded.id, u"v-1"_s);
        QCOMPARE(uploaded.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(uploaded.progress, 1.0);
        QCOMPARE(uploaded.remoteUrl, std::optional(u"stub://video/v-1"_s));
        QCOMPARE(uploaded.signedRemoteUrl, std::optional(u"stub://video/v-1?auth_key=stub"_s));
        QCOMPARE(uploaded.thumbnailUrl, std::optional(expectedThumbnail));
        QCOMPARE(uploaded.bytes, std::optional(expectedBytes));
        QCOMPARE(uploaded.label, attachment.label);
        QCOMPARE(uploaded.localPath, attachment.localPath);
    }

    // The wait runs on the event loop: the call returns at once and the upload ends only when
    // the timer fires, or as cancelled when it is called off first.
    void cancellingEndsOnlyThatUpload()
    {
        StubThreadVideoUploadService service(1h);
        auto first = std::make_shared<Outcome>();
        auto second = std::make_shared<Outcome>();
        QCoro::Task<> firstWatch =
            TaskRunnerDetail::watch(service.uploadVideo(video(u"a"_s)), first);
        QCoro::Task<> secondWatch =
            TaskRunnerDetail::watch(service.uploadVideo(video(u"b"_s)), second);
        QVERIFY(!first->done);

        service.cancelUpload(u"a"_s);
        service.cancelUpload(u"unknown"_s);

        QTRY_VERIFY(first->done);
        QVERIFY(endedCanceled(*first));
        QVERIFY(!second->done);
    }

    void goingAwayCancelsWaitingUploads()
    {
        auto service = std::make_unique<StubThreadVideoUploadService>(1h);
        auto outcome = std::make_shared<Outcome>();
        QCoro::Task<> watch = TaskRunnerDetail::watch(service->uploadVideo(video(u"a"_s)), outcome);

        service.reset();

        QTRY_VERIFY(outcome->done);
        QVERIFY(endedCanceled(*outcome));
    }
};

QTEST_GUILESS_MAIN(TestThreadVideoUploadService)
#include "test_thread_video_upload_service.moc"
