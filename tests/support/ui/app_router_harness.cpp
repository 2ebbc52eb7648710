#include "support/ui/app_router_harness.h"

#include "auth/auth_cookie_entry.h"

AppRouterHarness::AppRouterHarness(QSize size)
{
    session = std::make_unique<AuthSessionManager>(endpoints, secureStore);
    httpClient = std::make_unique<AppHttpClient>(
        endpoints, std::vector<std::shared_ptr<RequestInterceptor>>());
    context.provideNotifying<AuthSessionManager>(session.get(),
                                                 QStringLiteral("AuthSessionManager"));
    context.provideValue<AppHttpClient>(httpClient.get(), QStringLiteral("AppHttpClient"));
    context.provideNotifying<UnreadMessageBadgeViewModel>(
        &badges, QStringLiteral("UnreadMessageBadgeViewModel"));
    // The home screen's services; the list answers empty pages without the network.
    listService = std::make_unique<EmptyThreadListService>(*httpClient);
    searchService = std::make_unique<ThreadSearchService>(*httpClient);
    pinned = std::make_unique<PinnedThreadShortcutStore>(preferences);
    context.provideValue<ThreadListService>(listService.get(), QStringLiteral("ThreadListService"));
    context.provideValue<ThreadSearchService>(searchService.get(),
                                              QStringLiteral("ThreadSearchService"));
    context.provideValue<PinnedThreadShortcutStore>(pinned.get(),
                                                    QStringLiteral("PinnedThreadShortcutStore"));
    context.provideValue<CurrentUserIdentityController>(
        &identity, QStringLiteral("CurrentUserIdentityController"));

    RouteTable table = appRouter::appRouteTable(NavigatorKey{QStringLiteral("rootNavigator")});
    for (RouteDefinition& route : table.routes) {
        if (route.path == u"/login") {
            route.builder = [](AppContext&, const RouteState&) -> QWidget* {
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("test-login-page"));
                return page;
            };
        }
    }
    router =
        std::make_unique<Router>(std::move(table), NavigatorKey{QStringLiteral("rootNavigator")});
    router->setAnimationsEnabled(false);
    router->setUrlLauncher(&launcher);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    PageStack* root = router->createRootView(context, window.get());
    layout->addWidget(root);
    new SnackBarHost(root);
    window->resize(size);
    window->show();
}

AppRouterHarness::~AppRouterHarness()
{
    window.reset();
    router.reset();
}

void AppRouterHarness::signIn()
{
    AuthCookieEntry cookie;
    cookie.name = QStringLiteral("u");
    cookie.value = QStringLiteral("1");
    cookie.domain = QStringLiteral("vizu.com");
    runTask(session->saveLoginCookieEntries({cookie}));
}

void AppRouterHarness::signOut()
{
    runTask(session->clearLoginCookies());
}
