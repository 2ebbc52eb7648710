/*
 * Keeps the current login in memory in step with the stored one and answers which cookies a
 * request carries. Load, save and clear all set the jar, then call resolveActiveCookies to derive
 * the header and source from it, and then notify listeners. Await initialize before saving or
 * clearing, because load assigns the jar when its read finishes, whatever was set in the meantime.
 * The coroutines hold a guarded pointer, since the manager may be destroyed while the store is
 * working.
 */
#include "auth/auth_session_manager.h"

#include "auth/forum_cookie_rules.h"
#include "platform/secure_store.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QDebug>
#include <QPointer>

namespace {

// What a failed delete leaves behind, so that the next start does not bring the login back.
const QString signedOutValue = QStringLiteral("{\"schemaVersion\":1,\"cookies\":[]}");

} // namespace

// The clock is kept by reference and must outlive the manager.
AuthSessionManager::AuthSessionManager(ForumEndpoints endpoints, std::shared_ptr<SecureStore> store,
                                       const Clock& clock, QObject* parent)
    : ChangeNotifier(parent)
    , m_endpoints(std::move(endpoints))
    , m_persistence(std::move(store))
    , m_clock(clock)
{
    resolveActiveCookies();
}

QCoro::Task<> AuthSessionManager::initialize()
{
    // The first call starts the load and later calls share its result, so a second call does not
    // read the store again.
    if (!m_initialization.isValid()) {
        m_initialization = SharedTask<void>(load());
    }
    return m_initialization.get();
}

QCoro::Task<> AuthSessionManager::load()
{
    QPointer<AuthSessionManager> guard(this);
    std::optional<QString> stored;
    try {
        auto read = m_persistence.read();
        stored = co_await std::move(read);
    } catch (...) {
        qWarning().noquote() << "Failed to read the stored login, starting signed out:"
                             << describeException(std::current_exception());
    }
    // The manager may be gone after the wait, so no member may be touched before this test.
    if (!guard) {
        co_return;
    }
    m_cookieJar =
        forum_cookie_rules::sanitized(AuthCookieJar::fromPersistedValue(stored), m_endpoints);
    resolveActiveCookies();
    notifyListeners();
}

QCoro::Task<> AuthSessionManager::saveLoginCookieEntries(QList<AuthCookieEntry> entries)
{
    const AuthCookieJar jar =
        forum_cookie_rules::sanitized(AuthCookieJar::fromCookies(entries), m_endpoints);
    if (jar.isEmpty()) {
        auto clear = clearLoginCookies();
        co_await std::move(clear);
        co_return;
    }
    QPointer<AuthSessionManager> guard(this);
    const AuthCookieJar previous = m_cookieJar;
    // The new jar is in place during the write, but the active header, the source and the
    // listeners follow only once it has succeeded.
    m_cookieJar = jar;
    try {
        auto write = m_persistence.write(jar.toPersistenceValue().value_or(QString()));
        co_await std::move(write);
    } catch (...) {
        // Nothing was stored, so nothing changes.
        if (guard && m_cookieJar == jar) {
            m_cookieJar = previous;
        }
        throw;
    }
    if (!guard) {
        co_return;
    }
    resolveActiveCookies();
    notifyListeners();
    if (m_persistence.isMemoryOnly()) {
        Q_EMIT loginKeptForThisRunOnly();
    }
}

QCoro::Task<> AuthSessionManager::clearLoginCookies()
{
    QPointer<AuthSessionManager> guard(this);
    m_cookieJar = AuthCookieJar();
    resolveActiveCookies();
    notifyListeners();

    // C++ does not allow co_await inside a catch block, so the error is kept and handled after it.
    std::exception_ptr failure;
    try {
        auto remove = m_persistence.remove();
        co_await std::move(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // Without the manager its persistence member is gone too, so the overwrite below is not
    // possible.
    if (!guard) {
        std::rethrow_exception(failure);
    }
    try {
        auto overwrite = m_persistence.write(signedOutValue);
        co_await std::move(overwrite);
    } catch (...) {
        // The delete error below is the one that is reported.
    }
    std::rethrow_exception(failure);
}

void AuthSessionManager::resolveActiveCookies()
{
    if (m_cookieJar.isEmpty()) {
        m_activeCookieHeader.clear();
        m_source = AuthCookieSource::none;
        return;
    }
    // This header is a snapshot: a cookie that expires later stays in it until the next change.
    // The source depends on the jar not being empty, even if the header comes out empty.
    m_activeCookieHeader = m_cookieJar.buildAllCookiesHeader(m_clock.now());
    m_source = AuthCookieSource::login;
}

QString AuthSessionManager::getCookieHeaderForUriSync(const QUrl& url) const
{
    if (m_source != AuthCookieSource::login) {
        return m_activeCookieHeader;
    }
    // Expiry is tested against the time of the request, not taken from the snapshot header.
    const QDateTime now = m_clock.now();
    const QString host = text::trimmed(url.host()).toLower();
    if (m_endpoints.isForumHost(host) &&
        url.scheme().compare(m_endpoints.scheme, Qt::CaseInsensitive) == 0) {
        return forum_cookie_rules::allCookiesHeaderForForumUrl(m_cookieJar, url, m_endpoints, now);
    }
    // A raw-header jar gives an empty header here, so its cookies do not go to other hosts.
    return m_cookieJar.buildCookieHeaderForUri(url, now);
}
