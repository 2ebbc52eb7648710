#pragma once

#include "router/route_definition.h"

#include <vector>

namespace userRoutes {

// The home page of any forum user, behind the login gate.
std::vector<RouteDefinition> userRoutes();

} // namespace userRoutes
