/*
 * Assembles the route table and hands it to a new router. Three shell branches (thread list,
 * messages, me) come from local helpers, and the routes outside the shell are gathered from the
 * other route modules into one ordered list. Nothing here creates a page: each builder is a lambda
 * stored in its route, which makes the page when it is called with a context and the state of the
 * location.
 */
#include "routes/app_router.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "pages/auth/login_page_view.h"
#include "pages/message/messages_page.h"
#include "pages/settings/about_page.h"
#include "pages/settings/advanced_settings_page.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/theme_colors_page.h"
#include "pages/shell/main_shell.h"
#include "pages/thread/thread_list_page.h"
#include "pages/user/follower_list_page.h"
#include "pages/user/me_page.h"
#include "pages/user/user_favorites_page.h"
#include "router/router.h"
#include "routes/media_routes.h"
#include "routes/mention_routes.h"
#include "routes/message_routes.h"
#include "routes/route_error_page.h"
#include "routes/route_pages.h"
#include "routes/thread_routes.h"
#include "routes/user_routes.h"
#include "utils/app_context.h"

#include <QPointer>

namespace appRouter {

namespace {

// A page of the me branch without arguments; pages below the branch's first one go back.
template <typename Page>
RouteDefinition meRoute(const QString& path, const QString& name, bool showBack)
{
    RouteDefinition route;
    route.path = path;
    route.name = name;
    // The builder runs long after meRoute() has returned, so showBack is captured by value.
    route.builder = [showBack](AppContext& context, const RouteState&) -> QWidget* {
        auto* page = new Page(context);
        routePages::wireBack(page, showBack);
        return page;
    };
    return route;
}

ShellBranchDefinition threadListBranch()
{
    RouteDefinition threadList;
    threadList.path = QStringLiteral("/");
    threadList.name = QStringLiteral("threadList");
    threadList.builder = [](AppContext& context, const RouteState&) -> QWidget* {
        return new ThreadListPage(context);
    };
    return {NavigatorKey{QStringLiteral("threadListBranchNavigator")}, {threadList}, QString()};
}

ShellBranchDefinition messagesBranch(const NavigatorKey& rootNavigatorKey)
{
    // The messages page is a first page, so its back button is hidden. The conversation hangs
    // below it as a child route that asks for the root navigator.
    RouteDefinition messages;
    messages.path = QStringLiteral("/messages");
    messages.name = QStringLiteral("messages");
    // A new "tab" in the location switches the tab of the page that is shown.
    messages.keepsPageOnQueryChange = true;
    messages.builder = [](AppContext& context, const RouteState& state) -> QWidget* {
        // The tab is read from the query only while the page is being built. Because the page is
        // kept on a query change, this code does not run again for a new tab.
        auto* page = new MessagesPage(
            context, AppRoutes::parseMessagesTab(state.queryParameter(QStringLiteral("tab"))));
        routePages::wireBack(page, false);
        return page;
    };
    messages.routes.push_back(messageRoutes::buildPrivateMessageDetailRoute(rootNavigatorKey));
    return {NavigatorKey{QStringLiteral("messagesBranchNavigator")}, {messages}, QString()};
}

ShellBranchDefinition meBranch()
{
    // Child paths carry no leading slash and continue the parent's path: "theme-colors" below
    // "settings" below "/me" stands for "/me/settings/theme-colors".
    RouteDefinition settings =
        meRoute<SettingsPage>(QStringLiteral("settings"), QStringLiteral("settings"), true);
    settings.routes.push_back(meRoute<ThemeColorsPage>(QStringLiteral("theme-colors"),
                                                       QStringLiteral("themeColors"), true));
    settings.routes.push_back(
        meRoute<AboutPage>(QStringLiteral("about"), QStringLiteral("about"), true));
    settings.routes.push_back(meRoute<AdvancedSettingsPage>(
        QStringLiteral("advanced"), QStringLiteral("advancedSettings"), true));

    RouteDefinition me = meRoute<MePage>(QStringLiteral("/me"), QStringLiteral("me"), false);
    me.routes.push_back(
        meRoute<FollowerListPage>(QStringLiteral("followers"), QStringLiteral("followers"), true));
    me.routes.push_back(
        meRoute<UserFavoritesPage>(QStringLiteral("favorites"), QStringLiteral("favorites"), true));
    // Settings must have its three children before this move, since the local object is given up
    // here.
    me.routes.push_back(std::move(settings));
    return {NavigatorKey{QStringLiteral("meBranchNavigator")}, {me}, QString()};
}

RouteDefinition loginRoute()
{
    RouteDefinition login;
    login.path = QStringLiteral("/login");
    login.name = QStringLiteral("login");
    // The page is sender and receiver context of both connections, so they end with it and the
    // captured pointer is not used after its deletion.
    login.builder = [](AppContext& context, const RouteState&) -> QWidget* {
        auto* page = new LoginPageView(context);
        QObject::connect(page, &LoginPageView::backRequested, page,
                         [page] { AppNavigationExtensions::popOrGoThreadList(page); });
        // Whoever pushed the page hears true; opened on its own, it gives way to the list.
        QObject::connect(page, &LoginPageView::loginSucceeded, page,
                         [page] { AppNavigationExtensions::popOrGoThreadList(page, true); });
        return page;
    };
    return login;
}

// Takes the routes by value and moves them one by one behind those already in the list, which
// keeps their order.
void append(std::vector<RouteDefinition>& routes, std::vector<RouteDefinition> more)
{
    for (RouteDefinition& route : more) {
        routes.push_back(std::move(route));
    }
}

} // namespace

// Fills the table in a fixed order: the shell, the routes outside it, the first location, and the
// page for locations that fail. The initial "/" is the path of the thread list in the first
// branch.
RouteTable appRouteTable(const NavigatorKey& rootNavigatorKey)
{
    RouteTable table;
    ShellRouteDefinition shell;
    shell.builder = [](AppContext& context, ShellNavigationState& state) -> QWidget* {
        return new MainShell(context, state);
    };
    // Positions count from 0 here: thread list 0, messages 1, me 2. Moving an entry changes which
    // stack a given branch index stands for.
    shell.branches = {threadListBranch(), messagesBranch(rootNavigatorKey), meBranch()};
    table.shell = std::move(shell);

    // The list arrives as create, edit, thread, and the entries are picked by position, so a
    // change of order in threadRoutes() must be matched here. With fewer than two entries at()
    // throws.
    std::vector<RouteDefinition> threads = threadRoutes::threadRoutes();
    // The composer routes, then the login page, then the thread page.
    table.routes.push_back(std::move(threads.at(0)));
    table.routes.push_back(std::move(threads.at(1)));
    table.routes.push_back(loginRoute());
    // Starts at 2 because the first two entries were moved out above. With three entries it runs
    // once and puts the thread page behind the login route.
    for (std::size_t i = 2; i < threads.size(); ++i) {
        table.routes.push_back(std::move(threads.at(i)));
    }
    append(table.routes, userRoutes::userRoutes());
    append(table.routes, mentionRoutes::mentionRoutes());
    append(table.routes, messageRoutes::legacyMessageRoutes());
    append(table.routes, mediaRoutes::mediaRoutes());

    table.initialLocation = QStringLiteral("/");
    // The sentence shown is always the same; the text that tells cases apart is state.error,
    // passed on as the page's details.
    table.errorBuilder = [](AppContext&, const RouteState& state) -> QWidget* {
        return new RouteErrorPage(QStringLiteral("当前页面无法打开，请稍后再试。"), state.error);
    };
    return table;
}

// One key goes to both the table and the router, so routes that refer to the root navigator and
// the router itself speak of the same one.
std::unique_ptr<Router> buildAppRouter(const NavigatorKey& rootNavigatorKey)
{
    return std::make_unique<Router>(appRouteTable(rootNavigatorKey), rootNavigatorKey);
}

} // namespace appRouter
