/*
 * Declares the user route, which turns the path's id and the query's "idType" into an identity and
 * shows that user's home behind the login gate.
 */
#include "routes/user_routes.h"

#include "navigation/app_routes.h"
#include "routes/route_pages.h"
#include "routes/user_home_route_view.h"
#include "utils/text_rules.h"

namespace userRoutes {

std::vector<RouteDefinition> userRoutes()
{
    RouteDefinition user;
    user.path = QStringLiteral("/user/:userId");
    user.name = QStringLiteral("userHome");
    user.builder = [](AppContext& context, const RouteState& state) -> QWidget* {
        // The identity can be absent, so that is tested before its value is read. An identity that
        // parses but is not all digits is refused as well.
        const auto identity =
            AppRoutes::parseUserHomeIdentity(state.pathParameter(QStringLiteral("userId")),
                                             state.queryParameter(QStringLiteral("idType")));
        // The id goes into forum paths: digits only.
        if (!identity || !text::isDigitsOnly(identity->value())) {
            return routePages::invalidParameters(QStringLiteral("用户参数无效，无法打开主页。"));
        }
        return new UserHomeRouteView(context, *identity);
    };
    return {user};
}

} // namespace userRoutes
