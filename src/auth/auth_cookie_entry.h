#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// One stored login cookie with its scope and expiry.
struct AuthCookieEntry {
    QString name;
    QString value;
    // Lower case, without a leading "."; absent matches every host.
    std::optional<QString> domain;
    // Never empty, always begins with "/".
    QString path = QStringLiteral("/");
    bool isSecure = false;
    bool isHttpOnly = false;
    // Milliseconds since the Unix epoch; absent never expires.
    std::optional<qint64> expiresDateMs;

    // None when the name is missing or blank. Throws std::invalid_argument when a member has
    // the wrong type.
    static std::optional<AuthCookieEntry> fromJson(const Json& json);
    Json toJson() const;

    // "name=value", exactly as held.
    QString requestPair() const;
    bool isExpiredAt(const QDateTime& time) const;
    bool matches(const QUrl& url, const QDateTime& time) const;

    // Values between 0 and 10^11 (both exclusive) are seconds; anything else is milliseconds.
    static qint64 normalizeExpiryMs(qint64 value);
    // Trimmed, lower case, one leading "." dropped; empty becomes absent.
    static std::optional<QString> normalizeDomain(const std::optional<QString>& domain);
    // Trimmed; empty becomes "/"; a missing leading "/" is added.
    static QString normalizePath(const QString& path);

    bool operator==(const AuthCookieEntry& other) const = default;
};
