#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One cookie as a Set-Cookie response header line sets it.
struct SetCookie {
    QString name;
    QString value;
    // Without a leading "."; absent when the line names none.
    std::optional<QString> domain;
    // Absent when the line names none or one that does not begin with "/".
    std::optional<QString> path;
    std::optional<QDateTime> expires;
    std::optional<qint64> maxAgeSeconds;
    bool isSecure = false;
    bool isHttpOnly = false;

    // When the cookie expires, in milliseconds since the epoch, for a cookie received at nowMs:
    // Max-Age wins over Expires, and an age of 0 or less means at once (the epoch); none for a
    // cookie of the session.
    std::optional<qint64> expiresAtMs(qint64 nowMs) const;

    // None for a line without "=" in its first part, with an empty name, with a control
    // character in the name or the value, or with a domain that starts with two dots.
    static std::optional<SetCookie> parse(const QByteArray& line);
    // A cookie date in the forms servers use ("Wed, 21 Oct 2015 07:28:00 GMT" and its
    // relatives), read as UTC; none when a part is missing or out of range.
    static std::optional<QDateTime> parseCookieDate(const QString& text);
};
