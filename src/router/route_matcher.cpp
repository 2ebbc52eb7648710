/*
 * Splits a location's path into segments and walks the route tree depth first, building the chain
 * of matches from the outermost route to the one that uses up the last segment. match() does this
 * once, shell branches before the other routes; resolve() repeats it for redirect targets until
 * the chain no longer redirects or an error list results. A failed match is an empty chain with an
 * error text, not an exception. Query items and the extra value travel in the list, and stateFor()
 * copies them into the state that redirects receive.
 */
#include "router/route_matcher.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Empty for "/" or an empty path, so such a route uses up no segments and can be the parent of
// routes that do.
QStringList patternSegments(const QString& path)
{
    QString trimmed = path;
    while (trimmed.startsWith(QLatin1Char('/'))) {
        trimmed.remove(0, 1);
    }
    if (trimmed.isEmpty()) {
        return {};
    }
    return trimmed.split(QLatin1Char('/'));
}

QString joinPattern(const QString& parent, const QString& path)
{
    if (path.startsWith(QLatin1Char('/'))) {
        return path;
    }
    if (parent.endsWith(QLatin1Char('/'))) {
        return parent + path;
    }
    return parent + QLatin1Char('/') + path;
}

// Decoding waits until the path is split, so "a%2Fb" stays one segment and becomes the value
// "a/b".
QString decoded(const QString& segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

} // namespace

// The parameters are those of the whole chain, so a parent's state also holds the ones its matched
// child added.
RouteState RouteMatchList::stateFor(int index) const
{
    const RouteMatch& match = matches.at(index);
    RouteState state;
    state.location = location;
    state.matchedLocation = match.matchedLocation;
    state.name = match.route->name;
    state.fullPath = match.fullPath;
    state.pathParameters = pathParameters;
    state.queryItems = queryItems;
    state.extra = extra;
    return state;
}

RouteState RouteMatchList::errorState() const
{
    RouteState state;
    state.location = location;
    state.queryItems = queryItems;
    state.extra = extra;
    state.error = error;
    return state;
}

// Keeps a reference, so the table has to outlive the matcher.
RouteMatcher::RouteMatcher(const RouteTable& table)
    : m_table(table)
{}

RouteMatchList RouteMatcher::match(const QString& location, const QVariant& extra) const
{
    RouteMatchList list;
    list.location = location;
    list.extra = extra;
    const QUrl url(location);
    const QString path = url.path(QUrl::FullyEncoded);
    // Turns away relative locations such as "thread/7" and full addresses with a scheme or host.
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty() ||
        !path.startsWith(QLatin1Char('/'))) {
        list.error = QStringLiteral("Invalid location: ") + location;
        return list;
    }
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        list.queryItems.append({key, value});
    }

    QStringList segments = patternSegments(path);
    // "/me/" is "/me".
    if (!segments.isEmpty() && segments.last().isEmpty()) {
        segments.removeLast();
    }
    if (m_table.shell) {
        const auto& branches = m_table.shell->branches;
        for (int i = 0; i < int(branches.size()); ++i) {
            if (matchRoutes(branches[i].routes, i, segments, 0, QString(), list)) {
                return list;
            }
        }
    }
    if (matchRoutes(m_table.routes, kRootNavigatorIndex, segments, 0, QString(), list)) {
        return list;
    }
    list.error = QStringLiteral("No route for location: ") + location;
    return list;
}

// Tries the routes in order and appends to the list on the way down. For "/thread/7/reply/9", the
// route "/thread/:tid" takes two segments (end = 2 of 4), then its child "reply/:pid" takes the
// other two and ends the match. A false return leaves the list's matches and parameters as they
// were.
bool RouteMatcher::matchRoutes(const std::vector<RouteDefinition>& routes, int navigator,
                               const QStringList& segments, int consumed,
                               const QString& parentPattern, RouteMatchList& list) const
{
    for (const RouteDefinition& route : routes) {
        const QStringList pattern = patternSegments(route.path);
        if (consumed + pattern.size() > segments.size()) {
            continue;
        }
        QHash<QString, QString> parameters;
        bool matches = true;
        for (int i = 0; i < pattern.size() && matches; ++i) {
            const QString& part = pattern.at(i);
            const QString& segment = segments.at(consumed + i);
            if (part.startsWith(QLatin1Char(':'))) {
                matches = !segment.isEmpty();
                parameters.insert(part.mid(1), decoded(segment));
            } else {
                matches = part == segment;
            }
        }
        if (!matches) {
            continue;
        }
        const int end = consumed + int(pattern.size());
        // Handed down to the children too, so the routes below one on the root navigator stay
        // there as well.
        const int routeNavigator = route.onRootNavigator ? kRootNavigatorIndex : navigator;
        const QString fullPath =
            joinPattern(parentPattern.isEmpty() ? QStringLiteral("/") : parentPattern, route.path);
        RouteMatch match{&route, routeNavigator,
                         QLatin1Char('/') + segments.mid(0, end).join(QLatin1Char('/')), fullPath};
        const int before = int(list.matches.size());
        // Saved whole, because a child's parameter can overwrite a parent's of the same name, and
        // removing the new keys would not bring the old value back.
        const auto savedParameters = list.pathParameters;
        list.matches.append(match);
        list.pathParameters.insert(parameters);
        if (end == segments.size()) {
            return true;
        }
        if (matchRoutes(route.routes, routeNavigator, segments, end, fullPath, list)) {
            return true;
        }
        // No child used up the remaining segments: undo this route before trying its next sibling.
        list.matches.resize(before);
        list.pathParameters = savedParameters;
    }
    return false;
}

RouteMatchList RouteMatcher::resolve(const QString& location, const QVariant& extra) const
{
    QStringList visited{location};
    RouteMatchList list = match(location, extra);
    while (!list.isError()) {
        std::optional<QString> target;
        // Outermost route first, so a parent's redirect wins over its child's.
        for (int i = 0; i < list.matches.size() && !target; ++i) {
            const RouteDefinition* route = list.matches.at(i).route;
            if (route->redirect) {
                target = route->redirect(list.stateFor(i));
            }
        }
        if (!target) {
            // Clearing the matches is what makes isError() true.
            if (!list.matches.last().route->builder) {
                list.matches.clear();
                list.error = QStringLiteral("No page for location: ") + list.location;
            }
            return list;
        }
        // The starting location is in the list too, so a route that redirects to its own location
        // ends here at once.
        if (visited.contains(*target)) {
            visited.append(*target);
            RouteMatchList error;
            error.location = location;
            error.extra = extra;
            error.error =
                QStringLiteral("Redirect loop detected: ") + visited.join(QStringLiteral(" => "));
            return error;
        }
        visited.append(*target);
        // The start is not a hop: with a limit of 5, the sixth redirect makes 7 entries, and 7 - 1
        // exceeds 5.
        if (visited.size() - 1 > m_table.redirectLimit) {
            RouteMatchList error;
            error.location = location;
            error.extra = extra;
            error.error =
                QStringLiteral("Too many redirects: ") + visited.join(QStringLiteral(" => "));
            return error;
        }
        list = match(*target, extra);
    }
    return list;
}

// Needs a table with a shell and, when initialLocation is empty, a branch with at least one route.
QString RouteMatcher::branchInitialLocation(int branch) const
{
    const ShellBranchDefinition& definition = m_table.shell->branches.at(branch);
    if (!definition.initialLocation.isEmpty()) {
        return definition.initialLocation;
    }
    return definition.routes.front().path;
}
