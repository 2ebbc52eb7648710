#pragma once

#include "router/navigator_key.h"
#include "router/route_state.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class QWidget;
class SheetHost;
class ShellNavigationState;

enum class PageTransitionKind { slide, fade, sheet, none };

struct RoutePageOptions {
    PageTransitionKind transition = PageTransitionKind::slide;
    int forwardMs = 220;
    int reverseMs = 200;
    // A page that is not opaque is shown in a bottom sheet, over the page below it: under a
    // barrier, sliding in and out in the durations above.
    bool opaque = true;
    bool barrierDismissible = false;
    double barrierOpacity = 0.54;
    QString barrierLabel;
    // Sets up that sheet (where its card sits, how it looks) before the page goes in; the
    // sheet's defaults when empty.
    std::function<void(SheetHost& sheet)> sheetSetup;
};

// Builds the page of a matched route; the page gets the app context in its constructor.
using PageBuilder = std::function<QWidget*(AppContext& context, const RouteState& state)>;
// Another location to go to instead, or none.
using RouteRedirect = std::function<std::optional<QString>(const RouteState& state)>;

struct RouteDefinition {
    // Absolute ("/thread/:tid") at the top, relative ("reply/:pid") below a parent.
    QString path;
    QString name;
    PageBuilder builder;
    RouteRedirect redirect;
    RoutePageOptions page;
    // A route inside a shell branch whose page covers the whole shell.
    bool onRootNavigator = false;
    // A location that differs only in its query keeps this route's page (go() as well as
    // replace()): the page reads the new query from the router's location. Otherwise a new
    // query builds a new page.
    bool keepsPageOnQueryChange = false;
    std::vector<RouteDefinition> routes;
};

struct ShellBranchDefinition {
    NavigatorKey navigatorKey;
    std::vector<RouteDefinition> routes;
    // Where the branch starts and returns to; the first route's path when empty.
    QString initialLocation;
};

using ShellBuilder = std::function<QWidget*(AppContext& context, ShellNavigationState& state)>;

// A frame around branches that each keep their own stack of pages.
struct ShellRouteDefinition {
    ShellBuilder builder;
    std::vector<ShellBranchDefinition> branches;
};

struct RouteTable {
    // Routes are matched in this order: the shell's branches, then the other routes.
    std::optional<ShellRouteDefinition> shell;
    std::vector<RouteDefinition> routes;
    QString initialLocation = QStringLiteral("/");
    int redirectLimit = 5;
    // The page for locations that cannot be opened; the state's error says why.
    PageBuilder errorBuilder;
};
