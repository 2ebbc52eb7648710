#pragma once

#include "auth/current_user_identity.h"
#include "models/user_home/current_user_profile.h"

#include <QString>

#include <optional>

class AuthSessionManager;

// Derives the current user's identity from the session and the profile. Stateless.
class CurrentUserIdentityResolver {
public:
    CurrentUserIdentity resolve(const AuthSessionManager& session,
                                const std::optional<CurrentUserProfile>& profile) const;

    // The first digits-only value among the cookies uid, puid, u and g (cut at "|").
    static std::optional<QString> resolveCurrentUserPuidFromCookies(const QString& header);
};
