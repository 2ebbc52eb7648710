#pragma once

#include "router/route_completion.h"
#include "router/route_definition.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// One page on a navigator's stack.
struct RouteEntry {
    // What the stack shows: the page itself, or the sheet frame around it.
    QPointer<QWidget> view;
    // The page the route built.
    QPointer<QWidget> page;
    RouteState state;
    const RouteDefinition* route = nullptr;
    RoutePageOptions options;
    // Route, matched location and, for the page a location ended on, its query.
    QString pageKey;
    std::shared_ptr<RouteCompletion> completion = std::make_shared<RouteCompletion>();
    // The shell outlives its place on the stack; it is hidden, never deleted, when it leaves.
    bool persistent = false;
};
