/*
 * Drives the video upload configuration service against a fake forum server and pins which paths
 * it requests, what it keeps and which message it fails with. init() gives every test a new
 * session, new fake routes and an empty secure store. Services come from service() and share only
 * m_secure, so one test can fill the cache with one instance and read it with another. The
 * server's request log tells a cache hit, which adds no paths, from a full reading, which adds the
 * five of kReadingPaths.
 */
#include "platform/in_memory_secure_store.h"
#include "services/composer/video_upload_config_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_video_upload_routes.h"
#include "support/manual_clock.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kHourMs = 3'600'000;

// The page, then the route and runtime chunks, then the lazy chunks 3 and 12 in that order.
const QStringList kReadingPaths = {u"/newpost/788"_s, u"/_next/static/chunks/pages/newpost/x.js"_s,
                                   u"/_next/static/chunks/webpack-y.js"_s,
                                   u"/_next/static/chunks/3.h3.js"_s,
                                   u"/_next/static/chunks/editor.abc.js"_s};

// An empty result means the task succeeded, so comparing it with a message also fails when nothing
// was thrown. Exceptions of another type pass through and fail the test.
QString failureOf(QCoro::Task<VideoUploadConfig> task)
{
    try {
        runTask(std::move(task));
    } catch (const VideoUploadConfigException& error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestVideoUploadConfigService final : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the session object that is built on it.
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeVideoUploadState> m_state;
    std::shared_ptr<InMemorySecureStore> m_secure;
    ManualClock m_clock;
    // Handed to the service as a function that reads this member, so a change made after
    // construction still reaches an existing service.
    std::chrono::hours m_interval = 72h;

    // Takes the store that m_secure points to at the time of the call. A test that replaces
    // m_secure has to do so before calling this.
    std::unique_ptr<VideoUploadConfigService> service()
    {
        return std::make_unique<VideoUploadConfigService>(
            m_forum.client(), [this] { return m_interval; }, m_secure, &m_clock);
    }

    // Paths in the order of the log, without their hosts, so requests to the page host and the
    // chunk host can be compared as one list.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            paths.append(request.path);
        }
        return paths;
    }

    // The service is gone on return, so a later one can find this result only in m_secure. The
    // requests of the reading stay in the log, and a test that counts requests afterwards has to
    // clear them first.
    VideoUploadConfig readOnce()
    {
        const auto reading = service();
        return runTask(reading->refresh());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeVideoUploadRoutes(m_forum.server(), m_forum.endpoints());
        m_secure = std::make_shared<InMemorySecureStore>();
        m_clock.setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
        m_interval = 72h;
        // Last step, so the log starts empty whatever the steps above have sent.
        m_forum.server().clearRequests();
    }

    void readsTheChannelFromThePageAndItsChunks()
    {
        m_state->channelHost = u"vod.vizu.test"_s;
        const auto reading = service();
        const VideoUploadConfig config = runTask(reading->refresh());

        // Filled by position, in the order of the stored JSON members. The last value is the time
        // set on the clock in init(), which shows that the service stamps a reading with the clock
        // it was given.
        const VideoUploadConfig expected{
            u"bbs"_s,
            u"video"_s,
            u"bbs/video"_s,
            u"test-sk-123"_s,
            u"upload"_s,
            u"vod.vizu.test"_s,
            u"http://bbs.vizu.test/newpost/788"_s,
            u"http://static.vizu.test/_next/static/chunks/editor.abc.js"_s,
            1'700'000'000'000};
        QCOMPARE(config, expected);
        QCOMPARE(reading->cachedConfig(), std::optional(expected));
        QCOMPARE(requestedPaths(), kReadingPaths);
        // A missing entry becomes an empty text, which reads as no configuration, so the
        // comparison fails instead of an empty optional being dereferenced.
        QCOMPARE(VideoUploadConfigStore::readStoredText(
                     m_secure->value(VideoUploadConfigStore::storageKey).value_or(QString())),
                 std::optional(expected));
    }

    // An age equal to the interval already counts as expired: 71 of 72 hours is served from the
    // cache, 72 of 72 is read again. In the last row 13 hours would be fresh under the 72 hours in
    // force when the service was built, and is stale only under the later 12.
    void usesTheCacheUntilTheIntervalHasPassed_data()
    {
        QTest::addColumn<qint64>("ageHours");
        QTest::addColumn<int>("intervalHours");
        QTest::addColumn<bool>("reads");
        QTest::newRow("71 of 72 hours") << qint64(71) << 72 << false;
        QTest::newRow("72 of 72 hours") << qint64(72) << 72 << true;
        QTest::newRow("13 hours after the interval became 12") << qint64(13) << 12 << true;
    }

    void usesTheCacheUntilTheIntervalHasPassed()
    {
        QFETCH(qint64, ageHours);
        QFETCH(int, intervalHours);
        QFETCH(bool, reads);
        m_state->sk = u"fresh-sk"_s;
        VideoUploadConfig cached = readOnce();
        // The server hands out fresh-sk and the stored copy says cached-sk, so the returned key
        // alone tells where the configuration came from. The time of the reading is kept, and the
        // age counts from it.
        cached.sk = u"cached-sk"_s;
        runTask(VideoUploadConfigStore(m_secure).save(cached));
        m_forum.server().clearRequests();
        m_clock.advanceMs(ageHours * kHourMs);

        const auto configs = service();
        // Set after the service exists, so the row with 12 hours passes only if the interval is
        // looked up at each use.
        m_interval = std::chrono::hours(intervalHours);
        const VideoUploadConfig config = runTask(configs->getConfig());
        QCOMPARE(config.sk, reads ? u"fresh-sk"_s : u"cached-sk"_s);
        QCOMPARE(requestedPaths().isEmpty(), !reads);
    }

    // Every caller gets the whole cached configuration, fresh or stale, and the cache keeps it.
    void theCacheServesEveryCaller()
    {
        const VideoUploadConfig cached = readOnce();
        const auto configs = service();
        for (int call = 0; call < 3; ++call) {
            QCOMPARE(runTask(configs->getConfig()), cached);
        }
        QCOMPARE(configs->cachedConfig(), std::optional(cached));

        // 100 hours is past the interval of 72, so the next call tries a new reading, meets the
        // 500 and has to return the old configuration.
        m_clock.advanceMs(100 * kHourMs);
        m_state->failNext(FakeVideoUploadState::newPostPage, FakeHttpResponse::text("down", 500));
        QCOMPARE(runTask(configs->getConfig()), cached);
        // Armed a second time because the returned configuration keeps its old time and is still
        // stale, so the next call may try again.
        m_state->failNext(FakeVideoUploadState::newPostPage, FakeHttpResponse::text("down", 500));
        QCOMPARE(runTask(configs->getConfig()), cached);
        QCOMPARE(configs->cachedConfig(), std::optional(cached));
    }

    void fallsBackToTheStaleConfigurationOnlyWhenThereIsOne()
    {
        VideoUploadConfig cached = readOnce();
        m_clock.advanceMs(100 * kHourMs);
        m_state->failNext(FakeVideoUploadState::newPostPage, FakeHttpResponse::text("down", 500));
        // The temporary service lives until the end of the full expression, which covers the whole
        // run of its task.
        QCOMPARE(runTask(service()->getConfig()), cached);

        // With an empty store there is nothing to fall back to, so the same 500 now has to surface
        // as an exception that names the status and the page address.
        m_secure = std::make_shared<InMemorySecureStore>();
        m_state->failNext(FakeVideoUploadState::newPostPage, FakeHttpResponse::text("down", 500));
        const auto configs = service();
        QCOMPARE(failureOf(configs->getConfig()),
                 u"请求视频上传配置资源失败（500）：http://bbs.vizu.test/newpost/788"_s);
        QCOMPARE(configs->cachedConfig(), std::nullopt);
    }

    void concurrentCallersShareOneReading()
    {
        const auto configs = service();
        const auto both = [](VideoUploadConfigService& service)
            -> QCoro::Task<std::pair<VideoUploadConfig, VideoUploadConfig>> {
            // Both calls are made before either is awaited. QCoro tasks start running when called,
            // so the first reading is under way when refresh() arrives; awaiting the first at once
            // would only test two calls in a row.
            auto first = service.getConfig();
            auto second = service.refresh();
            const VideoUploadConfig a = co_await std::move(first);
            const VideoUploadConfig b = co_await std::move(second);
            co_return std::pair(a, b);
        };
        const auto [a, b] = runTask(both(*configs));
        QCOMPARE(a, b);
        // Five paths rather than ten show that refresh() joined the reading that getConfig() had
        // begun.
        QCOMPARE(requestedPaths(), kReadingPaths);
        // A later refresh is a new reading.
        runTask(configs->refresh());
        QCOMPARE(requestedPaths().size(), kReadingPaths.size() * 2);
    }

    void aSignedOutPageHasNoScripts()
    {
        // Undoes the sign-in from init(). The routes are registered again afterwards so that the
        // page still answers, and the failure is about its missing scripts rather than about a
        // failed request.
        m_forum.reset();
        m_signedIn.reset();
        m_state = registerFakeVideoUploadRoutes(m_forum.server(), m_forum.endpoints());
        QCOMPARE(failureOf(service()->refresh()),
                 u"未能在新发帖页中解析到脚本资源，可能当前登录态不可用或页面结构已更新。"_s);
    }

    // Each page holds one of the two required chunks and lacks the other, so each message is tied
    // to its own missing chunk.
    void aPageWithoutTheEditorChunks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("message");
        QTest::newRow("no route chunk")
            << u"<script src=\"/_next/static/chunks/webpack-y.js\"></script>"_s
            << u"未能在新发帖页中定位到编辑器 route chunk，可能当前登录态不可用或页面结构已更新。"_s;
        QTest::newRow("no runtime chunk")
            << u"<script src=\"/_next/static/chunks/pages/newpost/x.js\"></script>"_s
            << u"未能在新发帖页中定位到 webpack runtime chunk，可能页面结构已更新。"_s;
    }

    void aPageWithoutTheEditorChunks()
    {
        QFETCH(QString, html);
        QFETCH(QString, message);
        // Only the next answer is replaced, here with a page of the test's own instead of an error
        // status.
        m_state->failNext(FakeVideoUploadState::newPostPage, FakeHttpResponse::html(html));
        QCOMPARE(failureOf(service()->refresh()), message);
    }

    void noLazyChunkDeclaresTheVideoChannel()
    {
        // The chunk that normally declares the channel now has only an IMAGE entry. The requests
        // all succeed, so the failure comes from the search finding nothing.
        m_forum.server().setResponse("GET", u"static.vizu.test"_s,
                                     u"/_next/static/chunks/editor.abc.js"_s,
                                     FakeHttpResponse::text("IMAGE:{}"));
        QCOMPARE(failureOf(service()->refresh()),
                 u"未能在新发帖页懒加载脚本中解析出视频上传配置。"_s);
    }
};

// Runs with a QCoreApplication, which gives the tasks an event loop without any GUI. The moc file
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestVideoUploadConfigService)
#include "test_video_upload_config_service.moc"
