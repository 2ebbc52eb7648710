/*
 * Runs the program's start-up against a fake forum and checks what it builds, what it sends and
 * what it keeps for the next run. The options helper fills in stores held in memory, paths in a
 * temporary folder and a consent answer that counts how often it is asked. A test adjusts these
 * options, launches, and then looks at the window's context, the session and the requests recorded
 * by the server. The server is started once and reset before each test, so recorded requests
 * belong to the test at hand.
 */
#include "app/app_services.h"
#include "app/app_session.h"
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "auth/auth_session_manager.h"
#include "auth/secure_auth_cookie_persistence.h"
#include "auth/web_login_profile.h"
#include "data/local/app_database.h"
#include "network/app_http_client.h"
#include "pages/thread/thread_list_page.h"
#include "platform/in_memory_secure_store.h"
#include "services/media/image_loader.h"
#include "services/statistics/first_launch_statistics_report_service.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_image_routes.h"
#include "support/fake_user_routes.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "userdata/app_settings_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "utils/app_context.h"
#include "utils/first_frame.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"
#include "widgets/common/floating_snack_bar.h"

#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A store that cannot be read at all.
class BrokenPreferencesStore final : public PreferencesStore {
public:
    // The reads throw while the writes merely return false, so a launch that ends with this text
    // has failed while reading. failingStepIsReported expects the same text to arrive unchanged.
    bool containsKey(const QString&) const override { throw std::runtime_error("disk gone"); }
    QStringList keys() const override { throw std::runtime_error("disk gone"); }
    QVariant value(const QString&) const override { throw std::runtime_error("disk gone"); }
    bool setValue(const QString&, const QVariant&) override { return false; }
    bool remove(const QString&) override { return false; }
};

// Lets the home screen's first list load end before the app goes, so no request is left
// hanging in a coroutine that can never resume.
struct SettleThenDelete {
    void operator()(LaunchedApp* app) const
    {
        if (app && app->window) {
            // Without a list page there is no load to wait for, and the app is deleted straight
            // away.
            if (auto* page = app->window->findChild<ThreadListPage*>()) {
                // Waiting runs the event loop, which is what lets the reply arrive and the
                // coroutine finish. The time limit keeps a load that never ends from blocking the
                // test run.
                if (!QTest::qWaitFor([page] { return !page->viewModel().isLoading(); },
                                     kTryHangGuardMs)) {
                    // The app is deleted even after a timeout; the warning only leaves a trace of
                    // it in the test log.
                    qWarning("The home screen's first load did not end before the app went.");
                }
            }
        }
        delete app;
    }
};
using SettledApp = std::unique_ptr<LaunchedApp, SettleThenDelete>;

SettledApp launch(LaunchOptions options)
{
    // launchApp yields a pointer with the default deleter, which cannot turn into one with another
    // deleter. Ownership is therefore released and taken up again, with nothing in between that
    // could lose the app.
    return SettledApp(runTask(launchApp(std::move(options))).release());
}

// Compared as a whole list, so the order counts as well as the names. A service added to the
// context has to be entered here at the place where it is registered.
const QStringList expectedEntries = {
    QStringLiteral("FirstFrame"),
    QStringLiteral("AppSession"),
    QStringLiteral("PreferencesStore"),
    QStringLiteral("AuthSessionManager"),
    QStringLiteral("WebLoginProfile"),
    QStringLiteral("AppHttpClient"),
    QStringLiteral("HttpClient"),
    QStringLiteral("AppDatabase"),
    QStringLiteral("ReplyLightActionService"),
    QStringLiteral("ReplyLightRecordService"),
    QStringLiteral("ReplyPageLocatorCacheService"),
    QStringLiteral("ThreadDetailService"),
    QStringLiteral("ThreadGiftService"),
    QStringLiteral("ThreadCollectActionService"),
    QStringLiteral("ThreadCollectStatusService"),
    QStringLiteral("ThreadRecommendActionService"),
    QStringLiteral("ThreadReportService"),
    QStringLiteral("ReplyPageLocatorService"),
    QStringLiteral("ThreadListService"),
    QStringLiteral("ThreadSearchService"),
    QStringLiteral("ThreadReplyService"),
    QStringLiteral("ThreadEditNotices"),
    QStringLiteral("UserHomeService"),
    QStringLiteral("CurrentUserProfileHttpService"),
    QStringLiteral("PrivateMessageListService"),
    QStringLiteral("PrivateMessageDetailService"),
    QStringLiteral("MentionReplyService"),
    QStringLiteral("MentionLightService"),
    QStringLiteral("VoteService"),
    QStringLiteral("MediaSaveService"),
    QStringLiteral("VideoAddressResolver"),
    QStringLiteral("ImageLoader"),
    QStringLiteral("MessageFollowerListService"),
    QStringLiteral("UnreadMessageSchemaService"),
    QStringLiteral("VideoUploadConfigService"),
    QStringLiteral("EmotionConfigFileService"),
    QStringLiteral("FilePicker"),
    QStringLiteral("VideoDurationProbe"),
    QStringLiteral("ComposerImagePickerService"),
    QStringLiteral("ComposerVideoPickerService"),
    QStringLiteral("ThreadRecommendStatusStore"),
    QStringLiteral("PinnedThreadShortcutStore"),
    QStringLiteral("AppSettingsViewModel"),
    QStringLiteral("ComposerEmotionCatalogController"),
    QStringLiteral("CurrentUserProfileViewModel"),
    QStringLiteral("CurrentUserIdentityResolver"),
    QStringLiteral("CurrentUserIdentityController"),
    QStringLiteral("UnreadMessageBadgeViewModel"),
};

} // namespace

class TestLaunchApp final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    // One folder serves all the tests, so they share the database path.
    // startsWithEmptyStoresAndNoNetwork expects no database file there, and it runs first because
    // Qt Test calls the slots in the order of their declaration.
    QTemporaryDir m_dir;

    // consent is handed back as the answer, with nullopt as a third case besides yes and no. asked
    // is written after this function has returned, so each test declares its counter before the
    // app and thereby keeps it alive longer.
    LaunchOptions options(std::optional<bool> consent, int* asked)
    {
        LaunchOptions o;
        o.endpoints = m_forum.endpoints();
        // Fresh stores on each call mean that two launches share nothing unless a test puts the
        // same store into both.
        o.preferences = std::make_shared<InMemoryPreferencesStore>();
        o.secureStore = std::make_shared<InMemorySecureStore>();
        o.databasePath = m_dir.filePath(QStringLiteral("pelorand_local.sqlite"));
        o.imageCacheDirectory = m_dir.filePath(QStringLiteral("images"));
        o.consentOverride = [consent, asked]() -> QCoro::Task<std::optional<bool>> {
            ++*asked;
            co_return consent;
        };
        return o;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }
    void init() { m_forum.reset(); }

    void startsWithEmptyStoresAndNoNetwork()
    {
        int asked = 0;
        auto app = launch(options(std::nullopt, &asked));
        QVERIFY(app && app->window && app->window->isVisible());
        QStringList names;
        // Only the names are read here, which does not ask the context for any service.
        for (const auto& entry : app->window->context().entries()) {
            names.append(entry.name);
        }
        QCOMPARE(names, expectedEntries);
        AppContext& context = app->window->context();
        // Both entries must lead to one object. The cast gives the address of the HttpClient part
        // of the AppHttpClient, so the two pointers can be compared.
        QCOMPARE(&context.read<HttpClient>(),
                 static_cast<HttpClient*>(&context.read<AppHttpClient>()));
        // The home screen asks for the board's list, and start-up for the video channel on the
        // new-post page; nothing else goes out.
        const auto onlyTheList = [this] {
            // Goes through everything recorded so far. An empty list passes too, so the answer
            // does not depend on whether the first request has already arrived.
            for (const FakeHttpRequest& request : m_forum.server().requests()) {
                if (!request.path.contains(u"/topics/") && request.path != u"/newpost/788") {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(onlyTheList());
        // The web engine starts with the first login page, not with the program.
        QVERIFY(!context.isCreated(typeid(WebLoginProfile)));
        // Nor is its library in the process, nor a shared GL context asked for.
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(!QOpenGLContext::globalShareContext());
        // The list of mapped files exists only where the system offers /proc; elsewhere this check
        // is left out.
        if (QFile::exists(QStringLiteral("/proc/self/maps"))) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            QVERIFY(maps.open(QIODevice::ReadOnly));
            QVERIFY(!maps.readAll().contains("libQt6WebEngineCore"));
        }
        // The database file is opened by the first query, not by start-up.
        QVERIFY(!QFile::exists(app->services->appDatabase->filePath()));
        // The install report question comes after the first frame.
        QTRY_COMPARE(asked, 1);
        // Waiting for the question ran the event loop, so this second look also covers requests
        // that went out after launch had returned.
        QVERIFY(onlyTheList());
    }

    void agreeingSendsTheReport()
    {
        int asked = 0;
        auto app = launch(options(true, &asked));
        // Polls until the server holds exactly one request with this host and path, so other
        // start-up traffic does not count.
        QTRY_COMPARE(m_forum.server()
                         .findRequests(QStringLiteral("api.pelorand.test"),
                                       FirstLaunchStatisticsReportService::reportPath)
                         .size(),
                     1);
    }

    void storedApiVersionShapesTheForumAddresses()
    {
        int asked = 0;
        LaunchOptions o = options(false, &asked);
        // The blanks around the number are deliberate: the version has to come out trimmed, as
        // 9.9.9.
        o.preferences->setString(AppSettingsStore::apiVersionOverrideKey,
                                 QStringLiteral(" 9.9.9 "));
        auto app = launch(std::move(o));
        // A reference into the running client, so the check after the update below sees the change
        // without fetching the configuration again.
        const ApiConfig& api = app->session->httpClient->apiConfig();
        QCOMPARE(api.apiVersion(), QStringLiteral("9.9.9"));
        // The home screen's list goes out under the stored version, on the client's hosts.
        const QString gateway = m_forum.endpoints().apiGatewayHost;
        QTRY_VERIFY(!m_forum.server().findRequests(gateway).isEmpty());
        // The wait above guarantees at least one request, so this loop cannot pass by having
        // nothing to look at.
        for (const FakeHttpRequest& request : m_forum.server().findRequests(gateway)) {
            QVERIFY2(request.path.startsWith(u"/1/9.9.9/"), qPrintable(request.path));
        }

        // An override of blanks alone counts as none, and the client returns to its own version
        // without a restart.
        runTask(app->settings->updateApiVersionOverride(QStringLiteral("  ")));
        QCOMPARE(api.apiVersion(), QStringLiteral("8.0.68"));
    }

    void storedLocateCacheLimitKeepsEveryStoredAnswer()
    {
        int asked = 0;
        LaunchOptions o = options(false, &asked);
        // The limit has to be in the preferences before launch, because start-up is what reads it
        // along with the stored answers.
        o.preferences->setInt(AppSettingsStore::replyLocateCacheMaxEntriesKey, 4096);
        QList<ReplyPageLocatorCacheEntry> stored;
        // The thread is the same for all entries but targetPid runs from 1 to 2000, so no two
        // share a key. All 2000 fit under the limit of 4096, and any missing one would mean that a
        // smaller limit was applied while loading.
        for (int i = 0; i < 2000; ++i) {
            ReplyPageLocatorCacheEntry entry;
            entry.tid = QStringLiteral("7");
            entry.targetPid = QString::number(i + 1);
            entry.resolvedPage = 1;
            entry.resolutionType = QStringLiteral("exact");
            stored.append(entry);
        }
        // Saving has to finish before the next line, which moves the options and their preferences
        // into the launch.
        runTask(ReplyPageLocatorCacheStore(*o.preferences).save(stored));
        auto app = launch(std::move(o));
        QCOMPARE(app->replyLocateCache->maxEntries(), 4096);
        QCOMPARE(app->replyLocateCache->size(), 2000);
    }

    void failingStepIsReported()
    {
        int asked = 0;
        LaunchOptions o = options(std::nullopt, &asked);
        o.preferences = std::make_shared<BrokenPreferencesStore>();
        bool launched = false;
        QString fatal;
        // Has to be set up before the launch. It also works as a check, since Qt Test fails a test
        // whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to launch")));
        // runLaunch reports through one callback for success and one for failure, so the exception
        // ends up as text instead of leaving the call.
        runTask(runLaunch(
            std::move(o), [&launched](std::unique_ptr<LaunchedApp>) { launched = true; },
            [&fatal](const QString& error) { fatal = error; }));
        QVERIFY(!launched);
        QCOMPARE(fatal, QStringLiteral("disk gone"));
    }

    void startUpWithAnUnreadableSecureStoreStartsSignedOut()
    {
        int asked = 0;
        LaunchOptions o = options(false, &asked);
        auto store = std::make_shared<InMemorySecureStore>();
        // The store does hold a login. Being signed out below therefore comes from the failed read
        // and not from an empty store.
        store->setValue(SecureAuthCookiePersistence::storageKey, QStringLiteral("u=10086"));
        store->setFailReads(true);
        o.secureStore = store;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to read the stored login")));
        auto app = launch(std::move(o));
        QVERIFY(app && app->window);
        QVERIFY(!app->session->authSessionManager->isLoggedIn());
        // The session and the identity shown to the interface are separate objects, so both have
        // to agree that nobody is signed in.
        QVERIFY(!app->window->context().read<CurrentUserIdentityController>().isAuthenticated());
    }

    void storedLoginIsRestoredAtTheNextStart()
    {
        int asked = 0;
        // Outlives both launches and is the only store they share; the preferences are new each
        // time.
        auto store = std::make_shared<InMemorySecureStore>();
        {
            // The inner block ends the first program before the second starts, so the login can
            // reach the second only through the store.
            LaunchOptions o = options(false, &asked);
            o.secureStore = store;
            auto app = launch(std::move(o));
            // Proves that the store was empty at first, so the login found later is the one saved
            // here.
            QVERIFY(!app->session->authSessionManager->isLoggedIn());
            AuthCookieEntry login;
            login.name = QStringLiteral("u");
            login.value = QStringLiteral("10086|a");
            login.domain = QStringLiteral(".vizu.test");
            // Returns once the save has completed, so the program is not torn down halfway through
            // writing.
            runTask(app->session->authSessionManager->saveLoginCookieEntries({login}));
        }
        LaunchOptions o = options(false, &asked);
        o.secureStore = store;
        auto app = launch(std::move(o));
        QVERIFY(app->session->authSessionManager->isLoggedIn());
        // The key is built from the part of the cookie before the bar: 10086|a gives puid:10086.
        QCOMPARE(app->window->context().read<CurrentUserIdentityController>().currentActorKey(),
                 QStringLiteral("puid:10086"));
        const QUrl forumPage = app->session->httpClient->endpoints().url(
            app->session->httpClient->endpoints().forumWebHost, QStringLiteral("/"));
        runTask(app->session->httpClient->get(forumPage));
        const auto request = m_forum.server().lastRequest(forumPage.host());
        QVERIFY(request);
        // Unlike the key above, the header carries the cookie value whole, including what follows
        // the bar.
        QCOMPARE(request->header("cookie"), QByteArray("u=10086|a"));
    }

    void picturesGoOutWithoutTheLogin()
    {
        int asked = 0;
        auto app = launch(options(false, &asked));
        AuthCookieEntry login;
        login.name = QStringLiteral("u");
        login.value = QStringLiteral("10086|a");
        login.domain = QStringLiteral(".vizu.test");
        runTask(app->session->authSessionManager->saveLoginCookieEntries({login}));
        const FakeImageRoutes images =
            registerFakeImageRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        // A picture on a forum host: the forum's client sends the login there...
        const QUrl picture = images.url(QStringLiteral("/vector.svg"));
        // This request is the counter-check: it shows that the saved cookie matches the picture's
        // host, so its absence later has to come from the loader.
        runTask(app->session->httpClient->get(picture));
        QCOMPARE(m_forum.server().lastRequest(picture.host())->header("cookie"),
                 QByteArray("u=10086|a"));
        // With the record emptied, the last request found below can only have been sent after this
        // point.
        m_forum.server().clearRequests();

        // ...the program's image loader does not.
        auto& loader = app->window->context().read<ImageLoader>();
        QCOMPARE(&loader, app->services->imageLoader.get());
        // The picture has to load properly, otherwise a missing cookie would say little.
        QVERIFY(!runTask(loader.load(picture)).isBroken());
        const auto request = m_forum.server().lastRequest(picture.host());
        QVERIFY(request);
        QVERIFY(!request->hasHeader("cookie"));
    }

    void startUpRequestsWaitForTheFirstFrame()
    {
        // The user routes have to be there before launch, as the refreshes started by it will ask
        // for them.
        registerFakeUserRoutes(m_forum.server(), m_forum.endpoints());
        int asked = 0;
        LaunchOptions o = options(false, &asked);
        {
            // A login of the last run, so that start-up has a profile and badges to refresh.
            AuthSessionManager last(o.endpoints, o.secureStore);
            AuthCookieEntry login;
            login.name = QStringLiteral("u");
            login.value = QStringLiteral("10086|a");
            login.domain = QStringLiteral(".vizu.test");
            runTask(last.saveLoginCookieEntries({login}));
        }
        // Holds back the first frame until the test shows the window itself, which leaves time to
        // look at the state before it.
        o.showWindow = false;
        auto app = launch(std::move(o));
        QVERIFY(app->session->authSessionManager->isLoggedIn());
        // Picks out the requests that have to wait. The home screen's list is not among them and
        // may go out earlier.
        const auto isStartUpWork = [](const FakeHttpRequest& request) {
            return request.path.endsWith(u"/getReddot") || request.path.endsWith(u"/getSchema") ||
                   request.path.startsWith(u"/newpost/");
        };
        QStringList order;
        // Goes before the list it writes to.
        const QObject listening;
        // The app was declared before the list and is deleted after it, and its deleter runs the
        // event loop. Tying the connection to listening cuts it before then, so no late request
        // writes to a list that has gone.
        connect(&m_forum.server(), &FakeForumServer::requestReceived, &listening,
                [&order, isStartUpWork](const FakeHttpRequest& request) {
                    if (isStartUpWork(request)) {
                        // Keeps the last part of the path, so /newpost/788 is noted as 788.
                        order.append(request.path.section(u'/', -1));
                    }
                });
        FirstFrame& frame = app->window->firstFrame();
        connect(&frame, &FirstFrame::shown, &listening,
                [&order] { order.append(QStringLiteral("frame")); });

        // A round trip of its own gives start-up's requests every chance to go out.
        const ForumEndpoints& endpoints = app->session->httpClient->endpoints();
        runTask(app->session->httpClient->get(
            endpoints.url(endpoints.forumWebHost, QStringLiteral("/"))));
        AppContext& context = app->window->context();
        QVERIFY(!frame.isShown());
        QVERIFY(!context.read<CurrentUserProfileViewModel>().isRefreshing());
        QVERIFY(!context.read<UnreadMessageBadgeViewModel>().isRefreshing());
        QVERIFY(std::none_of(m_forum.server().requests().begin(), m_forum.server().requests().end(),
                             isStartUpWork));

        app->window->show();
        // The profile's and the badges' red dots, the unread schema and the video configuration.
        QTRY_COMPARE(order.size(), 5);
        // The five entries are one frame, two getReddot, one getSchema and one 788. With the frame
        // in front, none of the four requests can have been sent before it.
        QCOMPARE(order.first(), QStringLiteral("frame"));
        QCOMPARE(order.count(QStringLiteral("getReddot")), 2);
        QCOMPARE(order.count(QStringLiteral("getSchema")), 1);
        QCOMPARE(order.count(QStringLiteral("788")), 1);
        QTRY_COMPARE(asked, 1);
    }

    void loginKeptInMemoryOnlyIsToldToTheUser()
    {
        int asked = 0;
        auto store = std::make_shared<InMemorySecureStore>();
        // Set before launch, so the program runs from its start with a store that keeps nothing
        // beyond the process.
        store->setMemoryOnly(true);
        LaunchOptions o = options(false, &asked);
        o.secureStore = store;
        auto app = launch(std::move(o));
        QVERIFY(app && app->window);
        AuthCookieEntry login;
        login.name = QStringLiteral("u");
        login.value = QStringLiteral("10086|a");
        login.domain = QStringLiteral(".vizu.test");
        runTask(app->session->authSessionManager->saveLoginCookieEntries({login}));
        // The login still works for this run; only its lasting storage is missing.
        QVERIFY(app->session->authSessionManager->isLoggedIn());
        // The notice may appear some time after the save, so it is waited for before its text is
        // read.
        QTRY_VERIFY(app->window->findChild<FloatingSnackBar*>());
        QCOMPARE(app->window->findChild<FloatingSnackBar*>()->message(),
                 QStringLiteral("系统钥匙串暂时无法使用，这次登录只保留到程序关闭，"
                                "下次打开程序需要重新登录。"));
    }
};

QTEST_MAIN(TestLaunchApp)
#include "test_launch_app.moc"
