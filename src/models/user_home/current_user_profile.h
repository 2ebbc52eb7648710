#pragma once

#include <QString>
#include <QtGlobal>

// The signed-in user's own profile as the forum's red-dot answer gives it.
struct CurrentUserProfile {
    // Trimmed, never empty when fetched.
    QString username;
    // The avatar address; empty when the stored copy has none.
    QString avatarUrl;
    qint64 euid = 0;
    // When it was fetched, in milliseconds since the epoch; 0 when the stored copy has none.
    qint64 updatedAtMs = 0;

    bool operator==(const CurrentUserProfile& other) const = default;
};
