#pragma once

#include "platform/in_memory_secure_store.h"
#include "utils/json.h"

#include <QStringList>

// The sorted names of the login cookies kept in the store, or none.
inline QStringList storedCookieNames(const InMemorySecureStore& store)
{
    const std::optional<QString> stored = store.value(QStringLiteral("auth_cookies"));
    if (!stored) {
        return {};
    }
    QStringList names;
    const Json json = json::tryParse(stored->toUtf8());
    for (const Json& cookie : json::member(json, "cookies")) {
        names.append(json::toQString(cookie.at("name").get<std::string>()));
    }
    names.sort();
    return names;
}
