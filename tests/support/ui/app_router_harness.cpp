/*
 * Builds the program's routed window over a set of test services and takes both down in a fixed
 * order. The constructor goes from the fake site's routes to the session, the client, the services
 * and last the router and its window, since each step uses what came before. The services reach
 * the pages through the context, which gets plain pointers while the harness keeps ownership.
 * Teardown starts from the window, so that pages go while the things they use still exist.
 */
#include "support/ui/app_router_harness.h"
#include "support/try_hang_guard.h"

#include "auth/auth_cookie_entry.h"
#include "pages/auth/login_page_view.h"
#include "pages/thread/thread_page.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_passport_site.h"
#include "support/fake_session_routes.h"
#include "support/ui/web_login_helper_program.h"
#include "viewModels/thread/thread_detail_view_model.h"

AppRouterHarness::AppRouterHarness(QSize size, bool sessionCookies)
{
    // forum refers to the shared test server, so each harness installs its routes there again,
    // before a page can ask for them.
    FakePassportSite::install(forum, endpoints);
    FakeSessionRoutes::install(forum, endpoints);
    session = std::make_unique<AuthSessionManager>(endpoints, secureStore);
    // withAuth gets a plain pointer to the session, so the session is made first; as the earlier
    // member, it is also destroyed after the client.
    httpClient = sessionCookies
                     ? AppHttpClient::withAuth(endpoints, session.get())
                     : std::make_unique<AppHttpClient>(
                           endpoints, std::vector<std::shared_ptr<RequestInterceptor>>());
    context.provideNotifying<AuthSessionManager>(session.get(),
                                                 QStringLiteral("AuthSessionManager"));
    context.provideValue<AppHttpClient>(httpClient.get(), QStringLiteral("AppHttpClient"));
    // The login page's browser profile; the web engine starts only when a login page opens.
    web = std::make_unique<WebLoginProfile>(endpoints, webLoginHelperProgram());
    context.provideValue<WebLoginProfile>(web.get(), QStringLiteral("WebLoginProfile"));
    context.provideNotifying<UnreadMessageBadgeViewModel>(
        &badges, QStringLiteral("UnreadMessageBadgeViewModel"));
    // The home screen's services; the list answers empty pages without the network.
    listService = std::make_unique<EmptyThreadListService>(*httpClient);
    searchService = std::make_unique<ThreadSearchService>(*httpClient);
    pinned = std::make_unique<PinnedThreadShortcutStore>(preferences);
    // Provided under the base type, so that code asking for a ThreadListService gets the one with
    // canned rows. The counting detail service below is provided the same way.
    context.provideValue<ThreadListService>(listService.get(), QStringLiteral("ThreadListService"));
    context.provideValue<ThreadSearchService>(searchService.get(),
                                              QStringLiteral("ThreadSearchService"));
    context.provideValue<PinnedThreadShortcutStore>(pinned.get(),
                                                    QStringLiteral("PinnedThreadShortcutStore"));
    threadDetailService = std::make_unique<CountingThreadDetailService>(*httpClient);
    context.provideValue<ThreadDetailService>(threadDetailService.get(),
                                              QStringLiteral("ThreadDetailService"));
    context.provideValue<ThreadEditNotices>(&editNotices, QStringLiteral("ThreadEditNotices"));
    context.provideValue<CurrentUserIdentityController>(
        &identity, QStringLiteral("CurrentUserIdentityController"));
    // Pictures without a disk cache, from the test forum.
    imageLoader = std::make_unique<ImageLoader>(endpoints);
    context.provideValue<ImageLoader>(imageLoader.get(), QStringLiteral("ImageLoader"));
    mentionReplyService = std::make_unique<MentionReplyService>(*httpClient);
    context.provideValue<MentionReplyService>(mentionReplyService.get(),
                                              QStringLiteral("MentionReplyService"));
    mentionLightService = std::make_unique<MentionLightService>(*httpClient);
    context.provideValue<MentionLightService>(mentionLightService.get(),
                                              QStringLiteral("MentionLightService"));
    privateMessageListService = std::make_unique<PrivateMessageListService>(*httpClient);
    context.provideValue<PrivateMessageListService>(privateMessageListService.get(),
                                                    QStringLiteral("PrivateMessageListService"));
    privateMessageDetailService = std::make_unique<PrivateMessageDetailService>(*httpClient);
    context.provideValue<PrivateMessageDetailService>(
        privateMessageDetailService.get(), QStringLiteral("PrivateMessageDetailService"));
    context.provideNotifying<AppSettingsViewModel>(settings.settings.get(),
                                                   QStringLiteral("AppSettingsViewModel"));

    router = appRouter::buildAppRouter(NavigatorKey{QStringLiteral("rootNavigator")});
    router->setAnimationsEnabled(false);
    // launcher is declared before router and so outlives it.
    router->setUrlLauncher(&launcher);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    PageStack* root = router->createRootView(context, window.get());
    layout->addWidget(root);
    new SnackBarHost(root);
    // Sized before it is shown, so pages are first displayed at the test's size. shownWidget()
    // depends on show(), as isVisible() is false for children of a hidden window.
    window->resize(size);
    window->show();
}

AppRouterHarness::~AppRouterHarness()
{
    // Harmless if a test has already called it: resetting the empty window pointer does nothing.
    closePages();
    router.reset();
    web.reset();
    // Pictures a page asked for are answered by the test forum; their downloads end first.
    if (!QTest::qWaitFor([this] { return imageLoader->unfinishedLoadCount() == 0; },
                         kTryHangGuardMs)) {
        // A timeout only warns, and teardown goes on.
        qWarning("Picture downloads were still under way");
    }
    imageLoader.reset();
    // Runs pending deleteLater() calls now, while the session, client and services still exist:
    // members are destroyed only after this body ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AppRouterHarness::closePages()
{
    // The window goes first, so that its pages can't start more requests during the wait below.
    // find() and shownWidget() use the window pointer and must not be called afterwards.
    window.reset();
    // Thread pages load as they open, and their actions send requests of their own.
    if (!FakeForumFixture::endRequests(*httpClient)) {
        qWarning("Requests of closed pages were still under way");
    }
}

void AppRouterHarness::signIn(const QString& puid)
{
    // The user is carried by one cookie on the forum domain: signIn("42") saves u=42.
    AuthCookieEntry cookie;
    cookie.name = QStringLiteral("u");
    cookie.value = puid;
    cookie.domain = endpoints.forumDomain;
    runTask(session->saveLoginCookieEntries({cookie}));
}

bool AppRouterHarness::completeLogin()
{
    // Looked up before signing in, so a false result leaves the session as it was.
    auto* page = shownWidget<LoginPageView>(QStringLiteral("login-page"));
    if (!page) {
        return false;
    }
    signIn();
    // The cookie is saved before the signal, so its handlers find the user signed in. They may
    // close the page, so page isn't used after this.
    Q_EMIT page->loginSucceeded();
    return true;
}

void AppRouterHarness::signOut()
{
    runTask(session->clearLoginCookies());
}
