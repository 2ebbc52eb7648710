#pragma once

#include "auth/auth_cookie_jar.h"
#include "auth/secure_auth_cookie_persistence.h"
#include "network/cookie_header_source.h"
#include "network/forum_endpoints.h"
#include "utils/change_notifier.h"
#include "utils/clock.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>

#include <memory>

class SecureStore;

enum class AuthCookieSource { none, login };

// The one owner of the forum login: the current cookie jar, kept in the secure store under
// "auth_cookies". Listeners hear of every load, save and clear. Only cookies of the forum domain
// are kept.
class AuthSessionManager final : public ChangeNotifier, public CookieHeaderSource {
    Q_OBJECT

public:
    AuthSessionManager(ForumEndpoints endpoints, std::shared_ptr<SecureStore> store,
                       const Clock& clock = Clock::system(), QObject* parent = nullptr);

    // Reads the stored jar once; every call answers the same load. A store that cannot be read
    // counts as no stored login.
    QCoro::Task<> initialize();
    // Makes the entries the login and stores them; an empty result signs out. When the store
    // fails, the previous login stays and the error reaches the caller.
    QCoro::Task<> saveLoginCookieEntries(QList<AuthCookieEntry> entries);
    // Signs out at once, then deletes the stored jar; a failed delete reaches the caller.
    QCoro::Task<> clearLoginCookies();

    const AuthCookieJar& cookieJar() const { return m_cookieJar; }
    // The all-cookies header as of the last change.
    const QString& activeCookieHeader() const { return m_activeCookieHeader; }
    AuthCookieSource source() const { return m_source; }
    bool isLoggedIn() const { return m_source != AuthCookieSource::none; }
    const ForumEndpoints& endpoints() const { return m_endpoints; }

    // The cookie header for a request: every cookie for forum hosts over the forum's scheme,
    // only matching cookies elsewhere; empty while signed out.
    QString getCookieHeaderForUriSync(const QUrl& url) const override;

Q_SIGNALS:
    // A login was just stored, but only in memory: the platform's keychain cannot be reached,
    // so the login ends with this run.
    void loginKeptForThisRunOnly();

private:
    QCoro::Task<> load();
    void resolveActiveCookies();

    ForumEndpoints m_endpoints;
    SecureAuthCookiePersistence m_persistence;
    const Clock& m_clock;
    SharedTask<void> m_initialization;
    AuthCookieJar m_cookieJar;
    QString m_activeCookieHeader;
    AuthCookieSource m_source = AuthCookieSource::none;
};
