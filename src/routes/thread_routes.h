#pragma once

#include "router/route_definition.h"

#include <vector>

namespace threadRoutes {

// The thread page with its reply composer, and the thread composer for new and edited threads.
std::vector<RouteDefinition> threadRoutes();

} // namespace threadRoutes
