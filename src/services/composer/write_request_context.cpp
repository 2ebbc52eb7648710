/*
 * Gathers the cookie header and csrfToken that a forum write needs, or fails in the caller's
 * words. The session's source decides the path through prepare: a login session works from its
 * stored cookie jar, which the bootstrap service may enrich, while another session works from a
 * ready cookie header alone. jsonWriteHeaders then turns the finished pair into request headers.
 */
#include "services/composer/write_request_context.h"

#include "auth/auth_session_manager.h"
#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "auth/forum_cookie_rules.h"
#include "network/auth_interceptor.h"
#include "utils/text_rules.h"

#include <stdexcept>

namespace {

const QString kTokenName = QStringLiteral("csrfToken");

// The callback is expected to throw. Should it return, the logic_error still keeps prepare from
// going on without a cookie or token.
[[noreturn]] void failWith(const WriteRequestContext::Fail& fail, const QString& message)
{
    fail(message);
    throw std::logic_error("A write request failure did not throw.");
}

} // namespace

std::optional<QString> WriteRequestContext::findCookieValueInJar(const AuthCookieJar& jar)
{
    for (const AuthCookieEntry& entry : jar.entries()) {
        if (entry.name == kTokenName) {
            const QString value = text::trimmed(entry.value);
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> WriteRequestContext::extractCookieValueFromHeader(const QString& header)
{
    for (const QString& piece : header.split(QLatin1Char(';'))) {
        // Splitting at the first '=' leaves later ones in the value: "csrfToken=ab==" gives
        // "ab==". A piece without '=' gives -1 and one without a name gives 0, so both are
        // skipped.
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals <= 0 || text::trimmed(piece.left(equals)) != kTokenName) {
            continue;
        }
        const QString value = text::trimmed(piece.mid(equals + 1));
        if (!value.isEmpty()) {
            return value;
        }
    }
    return std::nullopt;
}

QCoro::Task<WriteRequestContext>
WriteRequestContext::prepare(AuthSessionManager& session,
                             BbsCommunityCookieBootstrapService& bootstrap, QUrl url,
                             Messages messages, Fail fail)
{
    if (session.source() != AuthCookieSource::login) {
        const QString cookie = text::trimmed(session.getCookieHeaderForUriSync(url));
        if (cookie.isEmpty()) {
            failWith(fail, messages.missingCookie);
        }
        const std::optional<QString> token = extractCookieValueFromHeader(cookie);
        if (!token) {
            failWith(fail, messages.missingSessionToken);
        }
        co_return WriteRequestContext{cookie, *token};
    }

    AuthCookieJar jar = session.cookieJar();
    if (jar.isEmpty()) {
        failWith(fail, messages.missingCookie);
    }
    std::optional<QString> token = findCookieValueInJar(jar);
    if (!token) {
        auto enriching = bootstrap.enrich(jar);
        const AuthCookieJar enriched = co_await std::move(enriching);
        // Without a token the enriched jar is dropped, and the old one goes on to the checks
        // below.
        if (const std::optional<QString> enrichedToken = findCookieValueInJar(enriched)) {
            auto saving = session.saveLoginCookieEntries(enriched.entries());
            co_await std::move(saving);
            // Jar and token change together, so the header is built from the jar that the token
            // came from.
            jar = enriched;
            token = enrichedToken;
        }
    }
    const QString cookie = text::trimmed(forum_cookie_rules::cookieHeaderWithFallback(
        jar, url, session.endpoints(), QDateTime::currentDateTime()));
    // Checked before the token, so a session lacking both reports the missing cookie.
    if (cookie.isEmpty()) {
        failWith(fail, messages.missingCookie);
    }
    if (!token) {
        failWith(fail, messages.missingLoginToken);
    }
    co_return WriteRequestContext{cookie, *token};
}

HttpHeaders WriteRequestContext::jsonWriteHeaders(const ForumEndpoints& endpoints,
                                                  const QUrl& referer) const
{
    return HttpHeaders{
        {QByteArrayLiteral("accept"), QByteArrayLiteral("application/json, text/plain, */*")},
        {QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json;charset=UTF-8")},
        {QByteArrayLiteral("cookie"), cookieHeader.toUtf8()},
        {QByteArrayLiteral("origin"), endpoints.origin(endpoints.forumWebHost).toUtf8()},
        {QByteArrayLiteral("referer"), referer.toEncoded()},
        {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
        {QByteArrayLiteral("x-csrf-token"), csrfToken.toUtf8()},
    };
}
