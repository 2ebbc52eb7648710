/*
 * Spreads one profile over four preference keys, written one by one; on reading, the name and the
 * euid decide whether there is a profile at all.
 */
#include "userdata/current_user_profile_store.h"

#include "userdata/preferences_store.h"

std::optional<CurrentUserProfile> CurrentUserProfileStore::load() const
{
    const std::optional<QString> username = m_preferences.getString(usernameKey);
    const std::optional<qint64> euid = m_preferences.getInt(euidKey);
    if (!username || !euid) {
        return std::nullopt;
    }
    CurrentUserProfile profile;
    profile.username = *username;
    // A missing avatar address or time does not drop the profile: it becomes an empty text or 0,
    // so a caller must cope with both.
    profile.avatarUrl = m_preferences.getString(avatarUrlKey).value_or(QString());
    profile.euid = *euid;
    profile.updatedAtMs = m_preferences.getInt(updatedAtKey).value_or(0);
    return profile;
}

void CurrentUserProfileStore::save(const CurrentUserProfile& profile)
{
    m_preferences.setString(usernameKey, profile.username);
    m_preferences.setString(avatarUrlKey, profile.avatarUrl);
    m_preferences.setInt(euidKey, profile.euid);
    m_preferences.setInt(updatedAtKey, profile.updatedAtMs);
}

void CurrentUserProfileStore::clear()
{
    for (const QString& key : {usernameKey, avatarUrlKey, euidKey, updatedAtKey}) {
        m_preferences.remove(key);
    }
}
