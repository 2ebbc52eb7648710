#pragma once

#include "router/route_definition.h"

#include <vector>

namespace mediaRoutes {

// The photo gallery; its images come as the route's extra data.
std::vector<RouteDefinition> mediaRoutes();

} // namespace mediaRoutes
