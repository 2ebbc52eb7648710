#pragma once

#include "network/forum_endpoints.h"

#include <QString>

#include <optional>

// Addresses of the forum's JSON APIs: the mobile API gateway, the lite API and the games API.
class ApiConfig {
public:
    static inline const QString defaultApiVersion = QStringLiteral("8.0.68");

    static void setEndpoints(const ForumEndpoints& endpoints);

    static QString apiPath(const QString& path,
                           const QString& gatewayVersion = QStringLiteral("1"));
    static QString liteApiPath(const QString& path);
    static QString gamesApiPath(const QString& path);

    static QString apiVersion();
    // Absent or blank clears the override; anything else is used trimmed.
    static void setApiVersionOverride(const std::optional<QString>& value);

private:
    static QString build(const QString& host, const QString& firstSegment, const QString& path);
};
