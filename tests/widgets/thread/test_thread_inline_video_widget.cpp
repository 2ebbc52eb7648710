/*
 * Tests the inline video card of a reply against a fake forum server and, except in the last
 * playback test, a fake engine that the tests move along by hand. A tap on the poster checks the
 * address, follows redirects if a resolver is provided, and asks the factory for an engine; once
 * that has loaded and has something to show, the player takes the place of the poster. Saving runs
 * beside playback through the media save service into a temporary folder. Two tests call only
 * helper functions, for time texts and byte ranges. init rebuilds the state for each test, while
 * the server runs throughout.
 */
#include "network/api_config.h"
#include "services/media/image_loader.h"
#include "services/media/media_save_service.h"
#include "services/media/video_address_resolver.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_media_download_routes.h"
#include "support/fake_video_routes.h"
#include "support/task_runner.h"
#include "support/ui/fake_video_backend.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/app_context.h"
#include "viewModels/media/media_save_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/sheet_list_tile.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/thread_inline_video_widget.h"
#include "widgets/video/qt_multimedia_video_backend.h"
#include "widgets/video/thread_inline_video_player.h"
#include "widgets/video/video_control_bar.h"
#include "widgets/video/video_frame_view.h"
#include "widgets/video/video_poster_view.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMediaFormat>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

class TestThreadInlineVideoWidget final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    // The services are owned here and handed to the context as plain pointers, so they have to
    // live as long as the context and the card that uses them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ImageLoader> m_loader;
    std::unique_ptr<MediaSaveService> m_saver;
    std::unique_ptr<InMemoryPreferencesStore> m_preferences;
    std::unique_ptr<ReplyPageLocatorCacheService> m_locateCache;
    std::unique_ptr<ApiConfig> m_api;
    std::unique_ptr<AppSettingsViewModel> m_settings;
    FakeVideoBackends m_backends;
    // The context is given the address of this member, not a copy, so it has to stay in place
    // while a card can still create engines.
    VideoBackendFactory m_factory;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // Shared between the test and the held response of the server; releasing it lets that response
    // go out.
    std::shared_ptr<FakeAnswerGate> m_gate;
    // The window owns the card. This pointer turns null when the card is destroyed, so it never
    // dangles between tests.
    QPointer<ThreadInlineVideoWidget> m_video;

    QString mediaHost() const { return u"media."_s + m_forum.endpoints().forumDomain; }
    QString mediaUrl(const QString& path) const { return u"http://"_s + mediaHost() + path; }
    // Lies inside the temporary directory and is not created by the test setup, so a successful
    // save has to create it.
    QString saveFolder() const { return m_dir->filePath(u"videos"_s); }

    // No url and an empty url are different cases: without one the play button is not playable
    // from the start, while an empty string is refused only when tapped. The two names passed in
    // are what playButton and the other lookups depend on.
    ThreadInlineVideoWidget* open(std::optional<QString> url,
                                  std::optional<QString> cover = std::nullopt)
    {
        m_video = new ThreadInlineVideoWidget(*m_context, std::move(url), std::move(cover),
                                              u"reply-floor-video-section-42"_s,
                                              u"reply-floor-video-play-42"_s, m_window.get());
        m_window->layout()->addWidget(m_video);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        m_video->show();
        return m_video;
    }

    // Looks only below the test window and also returns hidden widgets. Tests therefore ask
    // isVisible() separately, and a null result means the widget is really gone from the tree.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }

    VideoPosterAction* playButton() const
    {
        return find<VideoPosterAction>(u"reply-floor-video-play-42"_s);
    }
    QString caption() const { return find<QLabel>(u"video-caption"_s)->text(); }
    QString snackText() const
    {
        const SnackBarHost* host = SnackBarHost::of(m_window.get());
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    void tapPlay() { QTest::mouseClick(playButton(), Qt::LeftButton); }

    // Starts the video, lets the fake engine finish loading and draw its first picture.
    FakeVideoBackend* startPlaying(double aspectRatio = 16.0 / 9.0)
    {
        tapPlay();
        FakeVideoBackend* backend = m_backends.last();
        // A refused address creates no engine, which callers see as null.
        if (!backend) {
            return nullptr;
        }
        // The order matters: loading gives the card the aspect ratio and starts playback, and only
        // the first picture brings up the player.
        backend->finishLoad(aspectRatio);
        backend->showFrame();
        return backend;
    }

    // Over the fake engine, or without one (the real engine then plays).
    void makeContext(bool fakeEngine)
    {
        // Replaces the context, so it has to run before open(): a card keeps working with the
        // context it was built with.
        m_context = std::make_unique<AppContext>();
        m_context->provideValue<ImageLoader>(m_loader.get(), u"ImageLoader"_s);
        m_context->provideValue<MediaSaveService>(m_saver.get(), u"MediaSaveService"_s);
        m_context->provideNotifying<AppSettingsViewModel>(m_settings.get(),
                                                          u"AppSettingsViewModel"_s);
        if (fakeEngine) {
            m_context->provideValue<VideoBackendFactory>(&m_factory, u"VideoBackendFactory"_s);
        }
    }

    // Opens the options sheet and returns its save entry, or null if there is no options button.
    // The entry is looked up right after the click, so the sheet has to be built at once. Callers
    // start playback first.
    SheetListTile* openOptions()
    {
        auto* options = find<QAbstractButton>(u"video-options"_s);
        if (!options) {
            return nullptr;
        }
        QTest::mouseClick(options, Qt::LeftButton);
        return find<SheetListTile>(u"video-option-save"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        SheetHost::setAnimationsEnabled(false);
    }

    void init()
    {
        // The server is started once for the class, so each test begins by resetting it and then
        // registers its routes anew; the other way round the reset could take them away.
        m_forum.reset();
        fakeMediaDownloads::registerRoutes(m_forum.server(), mediaHost());
        fakeVideos::registerRoutes(m_forum.server(), QString());
        // A new gate for each test, because one that was released earlier would no longer hold the
        // answer back.
        m_gate = std::make_shared<FakeAnswerGate>();
        // The answer to this path waits for the gate, which keeps a save under way for as long as
        // a test needs.
        m_forum.server().setResponse(
            "GET", mediaHost(), u"/held/clip.mp4"_s,
            FakeHttpResponse::bytes(fakeVideos::clipBytes(), "video/mp4").holdUntil(m_gate));

        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_loader = std::make_unique<ImageLoader>(m_forum.endpoints());
        m_saver = std::make_unique<MediaSaveService>(m_forum.client());
        m_preferences = std::make_unique<InMemoryPreferencesStore>();
        m_locateCache = std::make_unique<ReplyPageLocatorCacheService>(*m_preferences);
        m_api = std::make_unique<ApiConfig>(m_forum.endpoints());
        m_settings = std::make_unique<AppSettingsViewModel>(*m_locateCache, *m_api, *m_preferences);
        // The blanks around the path are deliberate: the save test expects the bare folder in the
        // sheet, so the setting has to be trimmed on the way.
        runTask(m_settings->updateVideoSaveDirectoryPath(u"  "_s + saveFolder() + u" "_s));

        // Forgets the engines of the previous test, and with them a beforeCreate hook that a test
        // left behind by failing halfway.
        m_backends = {};
        m_factory = m_backends.factory();
        makeContext(true);

        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        m_window->resize(520, 520);
        // snackText finds this host through the window, and the results of saving are reported
        // there.
        new SnackBarHost(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Released first, so that a test which stopped early leaves no response waiting on the
        // server.
        m_gate->release();
        // The card refers to the context and has to go before it. The lines after that run pending
        // deleteLater calls and events, so nothing reaches into the next test.
        m_window.reset();
        m_context.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void withoutAddressItSaysSoAndTakesNoTaps()
    {
        open(std::nullopt);
        QCOMPARE(caption(), u"暂未获取到可播放的视频地址"_s);
        QVERIFY(!playButton()->isPlayable());
        QCOMPARE(playButton()->toolTip(), u"视频暂不可播放"_s);
        // Mouse, keyboard and the direct call are three ways to start, and none of them may create
        // an engine or change the caption.
        tapPlay();
        QTest::keyClick(playButton(), Qt::Key_Space);
        m_video->startPlayback();
        QVERIFY(m_backends.made.isEmpty());
        QVERIFY(!m_video->isLoading());
        QCOMPARE(caption(), u"暂未获取到可播放的视频地址"_s);
    }

    void onlyWebAddressesArePlayed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << u"https://video.vizu.test/a.mp4"_s << true;
        // The blanks are removed before the address reaches the engine, which the test checks
        // against the trimmed text.
        QTest::newRow("http with spaces") << u"  http://video.vizu.test/a  "_s << true;
        QTest::newRow("ftp") << u"ftp://video.vizu.test/a.mp4"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no host") << u"http:///a.mp4"_s << false;
        QTest::newRow("relative") << u"/video/a.mp4"_s << false;
        QTest::newRow("not an address") << u"http://exa mple.com/%zz"_s << false;
        QTest::newRow("empty") << QString() << false;
        // Nothing is fetched from this machine or its network on a post's word.
        QTest::newRow("loopback") << u"http://127.0.0.1:1/a.mp4"_s << false;
        QTest::newRow("metadata address") << u"http://169.254.169.254/a.mp4"_s << false;
        // The same loopback address written as one number: 127 * 16777216 + 1 = 2130706433.
        QTest::newRow("decimal loopback") << u"http://2130706433/a.mp4"_s << false;
        QTest::newRow("private, mapped in IPv6") << u"https://[::ffff:10.0.0.1]/a.mp4"_s << false;
        QTest::newRow("localhost") << u"http://localhost:8080/a.mp4"_s << false;
    }

    void onlyWebAddressesArePlayed()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        open(address);
        // The same for good and bad addresses: an address is judged when the user taps, not when
        // the card is built.
        QCOMPARE(caption(), u"点击播放视频"_s);
        tapPlay();
        if (accepted) {
            // No resolver is provided here, so the engine is created within the tap itself and no
            // waiting is needed.
            QCOMPARE(m_backends.made.size(), 1);
            QCOMPARE(m_backends.last()->url(), QUrl(address.trimmed()));
            QCOMPARE(caption(), u"点击播放视频"_s);
        } else {
            QVERIFY(m_backends.made.isEmpty());
            QVERIFY(!m_video->isLoading());
            QCOMPARE(caption(), u"视频地址无效"_s);
        }
    }

    // With the resolver the engine gets the address the redirects end at, and a redirect into
    // the local network is refused as such an address is.
    void redirectsAreFollowedAndCheckedBeforeTheEngine_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // the engine's address, or the caption
        QTest::newRow("plain") << fakeVideos::clipPath << mediaUrl(fakeVideos::clipPath);
        QTest::newRow("two redirects") << u"/redirect/twice"_s << mediaUrl(fakeVideos::clipPath);
        QTest::newRow("redirect to loopback") << u"/redirect/loopback"_s << u"视频地址无效"_s;
        // The first hop stays on the media host and only the second leads to the refused address,
        // so checking just the first target would miss it.
        QTest::newRow("redirect to the metadata address, later hop")
            << u"/redirect/to-metadata"_s << u"视频地址无效"_s;
        QTest::newRow("redirect to a file") << u"/redirect/file"_s << u"视频地址无效"_s;
        // A loop is reported as a failed load and not as an invalid address, since each single
        // target is acceptable.
        QTest::newRow("endless redirects") << u"/redirect/loop"_s << u"视频加载失败，请重试"_s;
        QTest::newRow("missing") << fakeVideos::missingPath << u"视频加载失败，请重试"_s;
    }

    void redirectsAreFollowedAndCheckedBeforeTheEngine()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        FakeForumServer& server = m_forum.server();
        const QString host = mediaHost();
        // Targets may be bare paths or full addresses; a bare path has to be resolved against the
        // address that redirected to it.
        const auto redirect = [&](const QString& from, const QString& to) {
            server.setResponse("GET", host, from, FakeHttpResponse::redirect(to.toUtf8()));
        };
        redirect(u"/redirect/twice"_s, u"/redirect/once"_s);
        redirect(u"/redirect/once"_s, mediaUrl(fakeVideos::clipPath));
        redirect(u"/redirect/loopback"_s, u"http://127.0.0.1:1/a.mp4"_s);
        redirect(u"/redirect/to-metadata"_s, u"/redirect/metadata"_s);
        redirect(u"/redirect/metadata"_s, u"http://169.254.169.254/latest/a.mp4"_s);
        redirect(u"/redirect/file"_s, u"file:///etc/passwd"_s);
        redirect(u"/redirect/loop"_s, u"/redirect/loop"_s);
        VideoAddressResolver resolver(m_forum.client());
        // Has to be provided before open(), which hands the context to the card. The resolver is a
        // local object, so it exists only for the length of this test.
        m_context->provideValue<VideoAddressResolver>(&resolver, u"VideoAddressResolver"_s);

        open(mediaUrl(path));
        tapPlay();
        // Resolving already counts as loading, although no engine exists yet.
        QVERIFY(m_video->isLoading());
        // Waits for either outcome: an engine was created, or loading ended without one.
        QTRY_VERIFY(!m_backends.made.isEmpty() || !m_video->isLoading());
        // Tells the two kinds of expected value apart: an address for the engine, or otherwise the
        // caption of a failure.
        if (expected.startsWith(u"http"_s)) {
            QCOMPARE(m_backends.made.size(), 1);
            QCOMPARE(m_backends.last()->url(), QUrl(expected));
            // The engine has its address but was never told to finish loading, so the card is
            // still waiting.
            QVERIFY(m_video->isLoading());
        } else {
            QVERIFY(m_backends.made.isEmpty());
            QCOMPARE(caption(), expected);
            QVERIFY(playButton()->isPlayable() && !playButton()->isLoading());
        }
        // Ends the load that is still open in the successful rows before the resolver goes out of
        // scope.
        m_video->setVideo(std::nullopt, std::nullopt);
    }

    void secondTapWhileLoadingIsIgnoredAndAFailureCanBeRetried()
    {
        open(mediaUrl(fakeVideos::clipPath));
        tapPlay();
        QVERIFY(m_video->isLoading());
        QVERIFY(playButton()->isLoading());
        QVERIFY(find<QWidget>(u"video-poster"_s)->isVisible());
        // A tap and a direct call during loading must neither create a second engine nor load the
        // first one again.
        tapPlay();
        m_video->startPlayback();
        QCOMPARE(m_backends.made.size(), 1);
        QCOMPARE(m_backends.last()->loadCount(), 1);

        m_backends.last()->failLoad();
        QVERIFY(!m_video->isLoading());
        QCOMPARE(caption(), u"视频加载失败，请重试"_s);
        QVERIFY(!m_video->player());
        QVERIFY(playButton()->isPlayable() && !playButton()->isLoading());
        // The failed engine is released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The list holds guarded pointers that turn null when an engine is destroyed. After a
        // failed load this happens through deleteLater, hence the flush before the check.
        QVERIFY(!m_backends.made.at(0));

        tapPlay();
        // A retry makes a new engine instead of reusing the failed one, and the failure text gives
        // way to the usual caption.
        QCOMPARE(m_backends.made.size(), 2);
        QVERIFY(m_video->isLoading());
        QCOMPARE(caption(), u"点击播放视频"_s);
        m_backends.last()->finishLoad(fakeVideos::clipAspectRatio);
        m_backends.last()->showFrame();
        QVERIFY(!m_video->isLoading());
        QVERIFY(m_video->player() && m_video->player()->isVisible());
        QVERIFY(!find<QWidget>(u"video-poster"_s)->isVisible());
        // Playback begins by itself once loading is done; the tap on the poster was the only
        // request needed.
        QVERIFY(m_backends.last()->isPlaying());
        QVERIFY(m_backends.last()->sink());
        QCOMPARE(m_video->resolvedAspectRatio(), fakeVideos::clipAspectRatio);
        // The caption goes while the player shows; a tap on the hidden poster does nothing.
        QVERIFY(!find<QLabel>(u"video-caption"_s)->isVisible());
        m_video->startPlayback();
        QCOMPARE(m_backends.made.size(), 2);
    }

    void theSpinnerIsOnScreenBeforeTheEngineStarts()
    {
        open(mediaUrl(fakeVideos::clipPath));
        // Paints of the play button in its loading state.
        struct LoadingPaints final : QObject {
            int count = 0;
            // The cast is valid because the filter is installed on the play button alone.
            // Returning false lets the paint go ahead as usual.
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint &&
                    static_cast<VideoPosterAction*>(watched)->isLoading()) {
                    ++count;
                }
                return false;
            }
        } paints;
        playButton()->installEventFilter(&paints);
        // Stays empty if the hook never ran, which separates an engine that was not created from
        // one created before any paint.
        std::optional<int> paintedBeforeEngine;
        // Called just before the factory makes an engine, so it records how often the spinner had
        // been painted by that moment. Setting the loading flag is not enough; the picture has to
        // have been drawn.
        m_backends.beforeCreate = [&] { paintedBeforeEngine = paints.count; };
        tapPlay();
        QVERIFY(paintedBeforeEngine);
        QVERIFY(*paintedBeforeEngine > 0);
        QVERIFY(find<CircularSpinner>(u"circular-spinner"_s)->isVisible());
        // The hook refers to local variables, so it is removed before they go out of scope.
        m_backends.beforeCreate = {};
    }

    void theSpinnerStaysUntilThePlayerHasSomethingToShow_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("first picture") << u"picture"_s;
        // Without a video track no picture will ever arrive, so the player has to appear as soon
        // as loading is done.
        QTest::newRow("sound only") << u"sound only"_s;
        // Playback that reaches its end without a picture must also end the waiting, or the
        // spinner would turn forever.
        QTest::newRow("ends without a picture") << u"ended"_s;
    }

    void theSpinnerStaysUntilThePlayerHasSomethingToShow()
    {
        QFETCH(QString, end);
        open(mediaUrl(fakeVideos::clipPath));
        tapPlay();
        FakeVideoBackend* backend = m_backends.last();
        QVERIFY(backend);
        // Set before finishLoad, because the card decides on the end of loading whether there is a
        // picture to wait for.
        backend->setHasVideo(end != u"sound only"_s);
        backend->finishLoad(fakeVideos::clipAspectRatio);
        if (end != u"sound only"_s) {
            // Ready and playing, still buffering: the poster keeps its spinner and the caption.
            QVERIFY(backend->isPlaying());
            QVERIFY(m_video->isLoading());
            QVERIFY(playButton()->isLoading() && playButton()->isVisible());
            QVERIFY(m_video->player() && !m_video->player()->isVisible());
            QVERIFY(find<QLabel>(u"video-caption"_s)->isVisible());
            // The engine has already reported the ratio of the clip, but the card keeps the 16:9
            // shape for as long as the poster is showing, so it does not jump during buffering.
            QCOMPARE(m_video->resolvedAspectRatio(), 16.0 / 9.0);
            m_video->startPlayback();
            QCOMPARE(m_backends.made.size(), 1);
            if (end == u"picture"_s) {
                backend->showFrame();
            } else {
                backend->playToTheEnd();
            }
        }
        QVERIFY(!m_video->isLoading());
        QVERIFY(m_video->player()->isVisible());
        QVERIFY(!find<QWidget>(u"video-poster"_s)->isVisible());
        QVERIFY(!find<QLabel>(u"video-caption"_s)->isVisible());
        QVERIFY(!find<QLabel>(u"video-caption-icon"_s)->isVisible());
        QCOMPARE(m_video->resolvedAspectRatio(), fakeVideos::clipAspectRatio);
        // The card ends with the player, inside its border.
        QCOMPARE(m_video->heightForWidth(502),
                 int(std::lround(500 / fakeVideos::clipAspectRatio)) + 2);
    }

    void anUnknownAspectRatioKeepsSixteenByNine_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.5;
        // NaN fails every comparison, so a check for ratios of zero or less does not catch it and
        // it needs one of its own.
        QTest::newRow("not a number") << std::nan("");
    }

    void anUnknownAspectRatioKeepsSixteenByNine()
    {
        QFETCH(double, ratio);
        open(mediaUrl(fakeVideos::clipPath));
        QVERIFY(startPlaying(ratio));
        QVERIFY(m_video->player());
        QCOMPARE(m_video->resolvedAspectRatio(), 16.0 / 9.0);
        const QWidget* box = m_video->player()->parentWidget();
        // The layout settles through events, hence the wait. The height is rounded, not cut off: a
        // box 500 wide becomes 281 high, from 281.25.
        QTRY_COMPARE(box->height(), int(std::lround(box->width() * 9.0 / 16.0)));
        QCOMPARE(m_video->player()->size(), box->size());
    }

    void theControlsDriveTheEngine()
    {
        open(mediaUrl(fakeVideos::clipPath));
        FakeVideoBackend* backend = startPlaying(fakeVideos::clipAspectRatio);
        QVERIFY(backend);
        const QWidget* box = m_video->player()->parentWidget();
        QTRY_COMPARE(box->height(), int(std::lround(box->width() * 3.0 / 4.0)));
        auto* bar = find<VideoControlBar>(u"video-control-bar"_s);
        QCOMPARE(bar->timeText(), u"0:00 / 0:04"_s);

        QTest::mouseClick(find<QWidget>(u"video-play-pause"_s), Qt::LeftButton);
        QVERIFY(!backend->isPlaying());
        // At the end of the clip the play button starts over from 0 instead of resuming where
        // nothing is left to play.
        backend->seek(4000); // at the end
        QTest::mouseClick(find<QWidget>(u"video-play-pause"_s), Qt::LeftButton);
        QVERIFY(backend->isPlaying());
        QCOMPARE(backend->position(), 0);

        auto* seek = find<VideoSlider>(u"video-seek-bar"_s);
        // Five eighths of the four seconds is 2500 ms. The tolerance of 150 allows for pixel
        // rounding and margins of the slider, and anywhere in that range the text still reads
        // 0:02.
        QTest::mouseClick(seek, Qt::LeftButton, {},
                          QPoint(seek->width() * 5 / 8, seek->height() / 2));
        QVERIFY(std::abs(backend->position() - 2500) <= 150);
        QCOMPARE(bar->timeText(), u"0:02 / 0:04"_s);

        QTest::mouseClick(find<QWidget>(u"video-mute"_s), Qt::LeftButton);
        QVERIFY(backend->isMuted());
        QTest::mouseClick(find<QWidget>(u"video-mute"_s), Qt::LeftButton);
        QVERIFY(!backend->isMuted());

        // Full window covers the window; Esc brings it back into its box.
        ThreadInlineVideoPlayer* player = m_video->player();
        QTest::mouseClick(find<QWidget>(u"video-full-window"_s), Qt::LeftButton);
        QVERIFY(player->isFullWindow());
        QCOMPARE(player->parentWidget(), m_window.get());
        QCOMPARE(player->geometry(), m_window->rect());
        // In full window the player has to follow later changes of the window size as well.
        m_window->resize(600, 560);
        QTRY_COMPARE(player->geometry(), m_window->rect());
        QTest::keyClick(player, Qt::Key_Escape);
        QVERIFY(!player->isFullWindow());
        QCOMPARE(player->parentWidget(), box);
        QTRY_COMPARE(player->size(), box->size());
    }

    void theTimeReadsInMinutesAndHours_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0:00"_s;
        // A negative position is shown as zero, without a minus sign.
        QTest::newRow("negative") << qint64(-5) << u"0:00"_s;
        // Seconds are cut off and not rounded, so 9.999 seconds still reads 0:09.
        QTest::newRow("seconds") << qint64(9'999) << u"0:09"_s;
        // 754 seconds are 12 * 60 + 34.
        QTest::newRow("minutes") << qint64(754'000) << u"12:34"_s;
        // 3723 seconds are 3600 + 2 * 60 + 3. Once there are hours, the minutes are padded to two
        // digits.
        QTest::newRow("hours") << qint64(3'723'000) << u"1:02:03"_s;
    }

    void theTimeReadsInMinutesAndHours()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(VideoControlBar::formatTime(ms), text);
    }

    void saveIsBusyUntilItEndsAndSaysWhereTheFileWent()
    {
        // The fake engine is moved along by hand, so the request counted below for this path is
        // the one made by the save.
        open(mediaUrl(u"/held/clip.mp4"_s));
        QVERIFY(startPlaying());
        SheetListTile* tile = openOptions();
        QVERIFY(tile);
        QCOMPARE(find<QLabel>(u"video-options-sheet-title"_s)->text(), u"视频操作"_s);
        QCOMPARE(tile->text(), u"保存至本地"_s);
        QCOMPARE(tile->subtitle(), saveFolder());
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY(m_video->mediaModel()->isSavingVideo());
        // The first sheet has to be gone from the tree before the next one opens, or the lookup by
        // name could return the old entry.
        QTRY_VERIFY(!find<QWidget>(u"video-options-sheet"_s));

        // While saving the sheet says so, and a second save does nothing.
        tile = openOptions();
        QVERIFY(tile);
        QCOMPARE(tile->text(), u"正在保存至本地"_s);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY(!find<QWidget>(u"video-options-sheet"_s));
        // Waits until the first download has reached the server. The count is taken again after
        // the release, when a second request from the extra tap would have shown up.
        QTRY_COMPARE(m_forum.server().findRequests(mediaHost(), u"/held/clip.mp4"_s).size(), 1);

        m_gate->release();
        QTRY_VERIFY(!m_video->mediaModel()->isSavingVideo());
        const QString path = QDir(saveFolder()).filePath(u"clip.mp4"_s);
        // Read without waiting: the message has to be up as soon as the model stops being busy.
        // The file takes its name from the last part of the address.
        QCOMPARE(snackText(), u"已保存至 "_s + QDir::toNativeSeparators(path));
        QCOMPARE(QFileInfo(path).size(), fakeVideos::clipBytes().size());
        QCOMPARE(m_forum.server().findRequests(mediaHost(), u"/held/clip.mp4"_s).size(), 1);
        // The video plays on.
        QVERIFY(m_backends.last()->isPlaying());
        QCOMPARE(openOptions()->text(), u"保存至本地"_s);
    }

    void saveFailuresAreToldInTheServicesWords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The card plays in both rows, since the fake engine does not depend on what the server
        // answers; only the save runs into the failure.
        QTest::newRow("missing") << u"/missing.jpg"_s << u"下载媒体失败（HTTP 404）。"_s;
        QTest::newRow("cut short") << u"/cut.mp4"_s << u"下载媒体失败，请稍后重试。"_s;
    }

    void saveFailuresAreToldInTheServicesWords()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        open(mediaUrl(path));
        QVERIFY(startPlaying());
        QTest::mouseClick(openOptions(), Qt::LeftButton);
        QTRY_VERIFY(!m_video->mediaModel()->isSavingVideo());
        // The check above can pass before the save has even begun, so the wait for the message is
        // the one that marks its end.
        QTRY_COMPARE(snackText(), message);
        // A failed download must leave no partial file. A folder that was never created counts as
        // empty too.
        QVERIFY(QDir(saveFolder()).isEmpty());
    }

    void withoutTheSettingTheDefaultFolderIsNamed()
    {
        // Clears the folder that init had set, before the card is opened.
        runTask(m_settings->updateVideoSaveDirectoryPath(std::nullopt));
        open(mediaUrl(fakeVideos::clipPath));
        QVERIFY(startPlaying());
        QCOMPARE(openOptions()->subtitle(), u"默认下载目录"_s);
    }

    void aNewAddressStartsFromItsPoster()
    {
        open(mediaUrl(fakeVideos::clipPath));
        tapPlay();
        QPointer<FakeVideoBackend> loading = m_backends.last();
        // A load of the old address still under way is dropped.
        m_video->setVideo(mediaUrl(u"/video/other.mp4"_s), std::nullopt);
        // No flush of deferred deletes is needed here: changing the address destroys the loading
        // engine at once, unlike a failed load.
        QVERIFY(!loading);
        QVERIFY(!m_video->isLoading());
        QVERIFY(!playButton()->isLoading());

        QVERIFY(startPlaying(fakeVideos::clipAspectRatio));
        QCOMPARE(m_backends.last()->url().path(), u"/video/other.mp4"_s);
        QPointer<FakeVideoBackend> playing = m_backends.last();
        QPointer<ThreadInlineVideoPlayer> player = m_video->player();
        // The same address changes nothing; another one releases the player and the engine.
        m_video->setVideo(mediaUrl(u"/video/other.mp4"_s), mediaUrl(fakeVideos::posterPath));
        // Only the poster differed in that call, so the running player is kept.
        QVERIFY(player);
        m_video->setVideo(std::nullopt, std::nullopt);
        QVERIFY(!player && !playing);
        QVERIFY(find<QWidget>(u"video-poster"_s)->isVisible());
        // Without a video the card returns to the default shape instead of keeping the ratio of
        // the last clip.
        QCOMPARE(m_video->resolvedAspectRatio(), 16.0 / 9.0);
        QCOMPARE(caption(), u"暂未获取到可播放的视频地址"_s);
    }

    void theFakeForumServesTheClipInRanges()
    {
        const qint64 size = fakeVideos::clipBytes().size();
        // The bounds keep the fixed ranges below meaningful: bytes 10 to 19 and the last 100
        // exist, while 999999999 lies beyond the end.
        QVERIFY(size > 10'000 && size < 300'000);
        using Range = std::optional<std::pair<qint64, qint64>>;
        // Both ends of a range are inclusive, so the last byte is size - 1. An open or too large
        // end is cut to that value.
        QCOMPARE(fakeVideos::parseRange("bytes=0-", size), Range({0, size - 1}));
        QCOMPARE(fakeVideos::parseRange("bytes=10-19", size), Range({10, 19}));
        QCOMPARE(fakeVideos::parseRange("bytes=10-999999999", size), Range({10, size - 1}));
        // Without a start the number counts from the end: the last 100 bytes, not the bytes up to
        // 100.
        QCOMPARE(fakeVideos::parseRange("bytes=-100", size), Range({size - 100, size - 1}));
        // The first position past the end has no byte to serve, so the result is empty, as it is
        // for a reversed range.
        QCOMPARE(fakeVideos::parseRange("bytes=" + QByteArray::number(size) + "-", size), Range());
        QCOMPARE(fakeVideos::parseRange("bytes=5-1", size), Range());
        QCOMPARE(fakeVideos::parseRange("bytes=0-1,5-6", size), Range());
        // Twenty digits do not fit into 64 bits; the number has to be refused and not wrapped into
        // some valid position.
        QCOMPARE(fakeVideos::parseRange("bytes=99999999999999999999-", size), Range());
        QCOMPARE(fakeVideos::parseRange("items=0-1", size), Range());
    }

    // The real engine plays the generated clip from the fake forum, where this machine has a
    // media backend.
    void theRealEnginePlaysTheClip()
    {
        if (QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty()) {
            QSKIP("No multimedia backend loads here.");
        }
        // Takes the place of the context from init, this time without a factory, and has to happen
        // before the card is opened.
        makeContext(false);
        // The engine reaches the forum's video host through the fake forum as its proxy, as in
        // the demo: the fake forum's own loopback address is refused like any local one.
        routeVideoThroughDevelopmentProxy(m_forum.endpoints());
        open(u"http://video."_s + m_forum.endpoints().forumDomain + fakeVideos::clipPath);
        tapPlay();
        // Real decoding takes its own time, hence the long limits. Loading also ends on failure,
        // so the next line checks for a player and prints the caption if there is none.
        QTRY_VERIFY_WITH_TIMEOUT(!m_video->isLoading(), 30'000);
        QVERIFY2(m_video->player(), qPrintable(caption()));
        QCOMPARE(m_video->resolvedAspectRatio(), fakeVideos::clipAspectRatio);
        QTRY_VERIFY_WITH_TIMEOUT(m_video->backend()->isPlaying(), 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(m_video->player()->frameView()->hasFrame(), 10'000);
        QCOMPARE(m_video->backend()->duration(), fakeVideos::clipDurationMs);
        // Shows that the clip really came through the fake forum.
        QVERIFY(!m_forum.server().findRequests(QString(), fakeVideos::clipPath).isEmpty());
    }
};

QTEST_MAIN(TestThreadInlineVideoWidget)
#include "test_thread_inline_video_widget.moc"
