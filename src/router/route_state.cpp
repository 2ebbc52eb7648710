/*
 * Looks up parameters by exact name; a missing one gives nullopt, while one present without a
 * value gives an empty string, so callers can tell them apart.
 */
#include "router/route_state.h"

std::optional<QString> RouteState::pathParameter(const QString& name) const
{
    const auto it = pathParameters.constFind(name);
    if (it == pathParameters.cend()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<QString> RouteState::queryParameter(const QString& key) const
{
    for (const auto& [itemKey, value] : queryItems) {
        if (itemKey == key) {
            return value;
        }
    }
    return std::nullopt;
}
