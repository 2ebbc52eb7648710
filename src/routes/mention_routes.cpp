/*
 * Declares a route without a builder: its redirect reads "tab" from the query and answers the
 * messages location for that tab, so no page belongs to "/mention" itself.
 */
#include "routes/mention_routes.h"

#include "navigation/app_routes.h"

namespace mentionRoutes {

std::vector<RouteDefinition> mentionRoutes()
{
    RouteDefinition mention;
    mention.path = QStringLiteral("/mention");
    mention.name = QStringLiteral("mention");
    mention.redirect = [](const RouteState& state) -> std::optional<QString> {
        return AppRoutes::messagesLocation(
            mentionTab::fromQueryValue(state.queryParameter(QStringLiteral("tab"))));
    };
    return {mention};
}

} // namespace mentionRoutes
