/*
 * Filters login cookies by domain and builds Cookie headers within those limits. The filters rest
 * on isForumCookie(), while hasControlCharacter() guards both a jar's contents and a finished
 * header. No state is kept between calls, and the time for judging expiry comes in as an argument.
 */
#include "auth/forum_cookie_rules.h"

#include "utils/text_rules.h"

#include <algorithm>

namespace forum_cookie_rules {

bool isForumCookie(const AuthCookieEntry& entry, const ForumEndpoints& endpoints)
{
    // A domain for which normalizeDomain() gives no value counts as foreign.
    const auto domain = AuthCookieEntry::normalizeDomain(entry.domain);
    return domain && endpoints.isForumHost(*domain);
}

QList<AuthCookieEntry> forumCookiesOnly(const QList<AuthCookieEntry>& entries,
                                        const ForumEndpoints& endpoints)
{
    QList<AuthCookieEntry> kept;
    for (const AuthCookieEntry& entry : entries) {
        if (isForumCookie(entry, endpoints)) {
            kept.append(entry);
        }
    }
    return kept;
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        // The first two tests cover tab, line breaks and DEL; the category adds the controls from
        // 0x80 to 0x9f.
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
    });
}

AuthCookieJar sanitized(const AuthCookieJar& jar, const ForumEndpoints& endpoints)
{
    // A raw header has no domains to filter by, so it is kept or dropped whole.
    if (!jar.hasEntries()) {
        const QString raw = jar.rawHeader().value_or(QString());
        return hasControlCharacter(raw) ? AuthCookieJar() : jar;
    }
    QList<AuthCookieEntry> kept;
    for (const AuthCookieEntry& entry : jar.entries()) {
        if (isForumCookie(entry, endpoints) && !hasControlCharacter(entry.name) &&
            !hasControlCharacter(entry.value)) {
            kept.append(entry);
        }
    }
    // Equal counts mean nothing was filtered out and the jar is returned as it came; three entries
    // with one foreign cookie give a new jar of two.
    return kept.size() == jar.entries().size() ? jar : AuthCookieJar::fromCookies(kept);
}

QString allCookiesHeaderForForumUrl(const AuthCookieJar& jar, const QUrl& url,
                                    const ForumEndpoints& endpoints, const QDateTime& now)
{
    if (!endpoints.isForumUrl(url)) {
        return QString();
    }
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return jar.buildAllCookiesHeader(now, https ? AuthCookieJar::SecureCookies::Include
                                                : AuthCookieJar::SecureCookies::Exclude);
}

QString cookieHeaderWithFallback(const AuthCookieJar& jar, const QUrl& url,
                                 const ForumEndpoints& endpoints, const QDateTime& now)
{
    const QString forUrl = jar.buildCookieHeaderForUri(url, now);
    const QString all = allCookiesHeaderForForumUrl(jar, url, endpoints, now);
    // The header matched to the URL wins whenever it has text; the wider one steps in only if it
    // has text itself.
    const QString header =
        !text::trimmed(forUrl).isEmpty() || text::trimmed(all).isEmpty() ? forUrl : all;
    // A header with a line break in it never goes on the wire.
    return hasControlCharacter(header) ? QString() : header;
}

} // namespace forum_cookie_rules
