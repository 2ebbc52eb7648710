#pragma once

#include "network/forum_endpoints.h"

#include <QString>

#include <optional>

// Addresses of the forum's JSON APIs: the mobile API gateway, the lite API and the games API,
// built from the hosts of one set of endpoints and the API version. The client that sends to
// these hosts owns the one instance; the settings apply the user's version override to it.
class ApiConfig {
public:
    static inline const QString defaultApiVersion = QStringLiteral("8.0.68");

    explicit ApiConfig(ForumEndpoints endpoints);

    QString apiPath(const QString& path, const QString& gatewayVersion = QStringLiteral("1")) const;
    QString liteApiPath(const QString& path) const;
    QString gamesApiPath(const QString& path) const;

    // The override when set, else the default version.
    QString apiVersion() const;
    // Absent or blank clears the override; anything else is used trimmed. Addresses built
    // earlier keep the version they were built with.
    void setApiVersionOverride(const std::optional<QString>& value);

private:
    QString build(const QString& host, const QString& firstSegment, const QString& path) const;

    ForumEndpoints m_endpoints;
    std::optional<QString> m_versionOverride;
};
