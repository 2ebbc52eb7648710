#pragma once

#include "router/route_definition.h"

#include <QList>
#include <QString>

// The navigator a matched route lives in: the root navigator or a shell branch.
inline constexpr int kRootNavigatorIndex = -1;

struct RouteMatch {
    const RouteDefinition* route = nullptr;
    int navigator = kRootNavigatorIndex;
    QString matchedLocation;
    QString fullPath;
};

// The chain of routes from the top down to the one that matched a location.
struct RouteMatchList {
    QString location;
    QList<RouteMatch> matches;
    QHash<QString, QString> pathParameters;
    QList<QPair<QString, QString>> queryItems;
    QVariant extra;
    QString error;

    bool isError() const { return matches.isEmpty(); }
    RouteState stateFor(int index) const;
    // The state of an error page for this location.
    RouteState errorState() const;
};

// Matches locations against a route table and follows route redirects.
class RouteMatcher {
public:
    explicit RouteMatcher(const RouteTable& table);

    RouteMatchList match(const QString& location, const QVariant& extra) const;
    // Matches and follows redirects; a loop or too many hops give an error list.
    RouteMatchList resolve(const QString& location, const QVariant& extra) const;

    // The location a branch starts at.
    QString branchInitialLocation(int branch) const;

private:
    bool matchRoutes(const std::vector<RouteDefinition>& routes, int navigator,
                     const QStringList& segments, int consumed, const QString& parentPattern,
                     RouteMatchList& list) const;

    const RouteTable& m_table;
};
