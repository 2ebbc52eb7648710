/*
 * Declares two routes to a private conversation that share one builder. The older path redirects
 * to the current location when its id can be parsed, and the current one is a child of the
 * messages route.
 */
#include "routes/message_routes.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "pages/message/private_message_detail_page.h"
#include "routes/route_pages.h"
#include "utils/app_context.h"

namespace messageRoutes {

namespace {

QWidget* buildConversation(AppContext& context, const RouteState& state)
{
    // The id is checked before any page exists; an empty result ends in the error page. Title and
    // avatar are optional and passed on as they come.
    const auto puid = AppRoutes::parsePositiveInt(state.pathParameter(QStringLiteral("puid")));
    if (!puid) {
        return routePages::invalidParameters(QStringLiteral("私信参数无效，无法打开会话。"));
    }
    auto* page =
        new PrivateMessageDetailPage(context, *puid, state.queryParameter(QStringLiteral("title")),
                                     state.queryParameter(QStringLiteral("avatar")));
    QObject::connect(page, &PrivateMessageDetailPage::backRequested, page,
                     [page] { AppNavigationExtensions::popOrGoMessages(page); });
    return page;
}

} // namespace

std::vector<RouteDefinition> legacyMessageRoutes()
{
    RouteDefinition message;
    message.path = QStringLiteral("/message/:puid");
    message.redirect = [](const RouteState& state) -> std::optional<QString> {
        const auto puid = AppRoutes::parsePositiveInt(state.pathParameter(QStringLiteral("puid")));
        if (!puid) {
            // No redirect for an unusable id: the location stays, buildConversation() parses the
            // same value, fails the same way and shows the error page.
            return std::nullopt;
        }
        return AppRoutes::privateMessageDetailLocation(
            *puid, state.queryParameter(QStringLiteral("title")),
            state.queryParameter(QStringLiteral("avatar")));
    };
    message.builder = buildConversation;
    return {message};
}

// The path is relative, so "/messages/42" gives puid "42". Though nested below the messages page,
// the conversation covers the shell because it is placed on the root navigator.
RouteDefinition buildPrivateMessageDetailRoute(const NavigatorKey&)
{
    RouteDefinition detail;
    detail.path = QStringLiteral(":puid");
    detail.name = QStringLiteral("privateMessageDetail");
    detail.onRootNavigator = true;
    detail.builder = buildConversation;
    return detail;
}

} // namespace messageRoutes
