#pragma once

#include "router/navigator_key.h"
#include "router/route_definition.h"

#include <vector>

namespace messageRoutes {

// "/message/:puid", the older form of a conversation location.
std::vector<RouteDefinition> legacyMessageRoutes();
// The conversation below "/messages", shown on the root navigator.
RouteDefinition buildPrivateMessageDetailRoute(const NavigatorKey& rootNavigatorKey);

} // namespace messageRoutes
