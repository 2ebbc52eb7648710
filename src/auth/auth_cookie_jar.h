#pragma once

#include "auth/auth_cookie_entry.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The login cookies: either normalised entries, unique per (domain, path, name) and sorted, or a
// cookie header kept exactly as an older stored value held it. Never both.
class AuthCookieJar {
public:
    enum class SecureCookies { Include, Exclude };

    // The empty jar.
    AuthCookieJar() = default;

    // Normalises, keeps the last entry per (domain, path, name) and sorts.
    static AuthCookieJar fromCookies(const QList<AuthCookieEntry>& entries);
    // A raw-header jar; blank text gives the empty jar.
    static AuthCookieJar fromHeader(const QString& header);
    // Reads the versioned JSON form and the older bare header form.
    static AuthCookieJar fromPersistedValue(const std::optional<QString>& value);

    const QList<AuthCookieEntry>& entries() const { return m_entries; }
    const std::optional<QString>& rawHeader() const { return m_rawHeader; }
    bool hasEntries() const { return !m_entries.isEmpty(); }
    bool isEmpty() const { return m_entries.isEmpty() && !m_rawHeader; }

    // The versioned JSON text, the raw header, or nothing for the empty jar.
    std::optional<QString> toPersistenceValue() const;

    // Every unexpired cookie in jar order, whatever its scope; a raw-header jar gives its header.
    // Exclude leaves out cookies marked Secure.
    QString buildAllCookiesHeader(const QDateTime& now,
                                  SecureCookies secure = SecureCookies::Include) const;
    QString buildAllCookiesHeader() const { return buildAllCookiesHeader(Clock::system().now()); }
    // The cookies that match the URL, longest path and then longest domain first.
    QString buildCookieHeaderForUri(const QUrl& url, const QDateTime& now) const;
    QString buildCookieHeaderForUri(const QUrl& url) const
    {
        return buildCookieHeaderForUri(url, Clock::system().now());
    }

    bool containsCookieNamed(const QString& name) const;

    bool operator==(const AuthCookieJar& other) const = default;

private:
    QList<AuthCookieEntry> m_entries;
    std::optional<QString> m_rawHeader;
};
