#pragma once

#include "router/route_definition.h"

#include <vector>

namespace mentionRoutes {

// "/mention" leads to the messages page on the tab of its query.
std::vector<RouteDefinition> mentionRoutes();

} // namespace mentionRoutes
