#pragma once

#include <QtGlobal>

// The signed-in user's profile as the forum reports it.
struct CurrentUserProfile {
    qint64 euid = 0;

    bool operator==(const CurrentUserProfile& other) const = default;
};
