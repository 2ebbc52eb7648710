/*
 * Sends a real clip file through the upload service to the demo forum and fetches it back from the
 * address the service returns. The bytes read from disk before the upload are the reference for
 * the download, so the test covers both the upload steps and what the fake video host stores.
 */
#include "demo_data.h"
#include "platform/composer_local_files.h"
#include "platform/in_memory_secure_store.h"
#include "services/composer/video_upload_config_service.h"
#include "services/composer/vizu_thread_video_upload_service.h"
#include "support/manual_clock.h"
#include "support/scripted_video_picker.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A video picked in the demo's composer uploads along the whole road of the demo forum, long
// after the demo data was registered, and plays back from the video host.
class TestDemoVideoUpload final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        registerDemoData(m_forum.server(), m_forum.endpoints().forumDomain);
    }

    void cleanupTestCase()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_signedIn.reset();
    }

    void aPickedVideoUploadsAndPlaysBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The service is given a path on disk, so the clip is copied out of the Qt resources into
        // a temporary directory, which is deleted with its contents when the test ends.
        const QString path = dir.filePath(u"clip.mp4"_s);
        QVERIFY(QFile::copy(u":/test-media/clip.mp4"_s, path));
        QFile clip(path);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        const QByteArray bytes = clip.readAll();

        // Both services share this clock, so they agree on the time, which stands at 14 November
        // 2023, 22:13:20 UTC. The clock, configs and files are handed to the upload service and
        // declared before it, so they outlive it.
        ManualClock clock;
        clock.setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
        VideoUploadConfigService configs(
            m_forum.client(), [] { return std::chrono::hours(72); },
            std::make_shared<InMemorySecureStore>(), &clock);
        ComposerLocalFiles files;
        VizuThreadVideoUploadService uploads(m_signedIn->session(), m_forum.client(), configs,
                                             std::make_shared<ScriptedVideoPicker>(), &clock,
                                             &files);
        ComposerAttachment attachment;
        attachment.id = u"video-attachment-1-1"_s;
        attachment.type = ComposerAttachmentType::video;
        attachment.uploadState = ComposerUploadState::uploading;
        attachment.label = u"视频草稿"_s;
        attachment.localPath = path;

        const ComposerAttachment uploaded = runTask(uploads.uploadVideo(attachment));
        QCOMPARE(uploaded.uploadState, ComposerUploadState::uploaded);
        // The address is optional; it must be checked before it is dereferenced for the download
        // below.
        QVERIFY(uploaded.signedRemoteUrl);
        const auto played = runTask(m_forum.client().get(QUrl(*uploaded.signedRemoteUrl)));
        QCOMPARE(played.statusCode, 200);
        QCOMPARE(played.body, bytes);
    }
};

QTEST_MAIN(TestDemoVideoUpload)
#include "test_demo_video_upload.moc"
