#pragma once

#include "router/navigator_key.h"
#include "router/route_definition.h"

#include <memory>

class Router;

namespace appRouter {

// Every location of the program: the shell with its three branches, then the pages that cover
// it. Starts at "/".
RouteTable appRouteTable(const NavigatorKey& rootNavigatorKey);
std::unique_ptr<Router> buildAppRouter(const NavigatorKey& rootNavigatorKey);

} // namespace appRouter
