#pragma once

#include "models/user_home/current_user_profile.h"

#include <optional>

class PreferencesStore;

// The last fetched profile of the signed-in user in the preferences, so that it is there at the
// next start before the forum answers.
class CurrentUserProfileStore {
public:
    static inline const QString usernameKey = QStringLiteral("current_user_profile.username");
    static inline const QString avatarUrlKey = QStringLiteral("current_user_profile.avatar_url");
    static inline const QString euidKey = QStringLiteral("current_user_profile.euid");
    static inline const QString updatedAtKey = QStringLiteral("current_user_profile.updated_at_ms");

    explicit CurrentUserProfileStore(PreferencesStore& preferences)
        : m_preferences(preferences)
    {}

    // None unless both the name and the euid are stored.
    std::optional<CurrentUserProfile> load() const;
    void save(const CurrentUserProfile& profile);
    void clear();

private:
    PreferencesStore& m_preferences;
};
