#pragma once

#include <QString>

#include <optional>

// Who is signed in: whether anyone is, the euid from the profile and the puid from the login
// cookies.
struct CurrentUserIdentity {
    bool isAuthenticated = false;
    std::optional<qint64> euid;
    // Digits only.
    std::optional<QString> puid;

    static const CurrentUserIdentity& unauthenticated();

    bool operator==(const CurrentUserIdentity& other) const = default;
};
