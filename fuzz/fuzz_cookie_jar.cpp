// The stored forms of the cookie jar over any text: both forms read back to the same jar, and
// a jar sanitised for keeping yields headers without control characters.
#include "fuzz_support.h"

#include "auth/auth_cookie_jar.h"
#include "auth/forum_cookie_rules.h"
#include "network/forum_endpoints.h"

#include <QDateTime>
#include <QUrl>

namespace {

constexpr const char* kTarget = "fuzz_cookie_jar";

void checkRoundTrip(const AuthCookieJar& jar, const char* which)
{
    const std::optional<QString> stored = jar.toPersistenceValue();
    if (AuthCookieJar::fromPersistedValue(stored) != jar) {
        fuzz::fail(kTarget, QString::fromLatin1(which) +
                                QStringLiteral(" jar does not read back from its stored form: ") +
                                stored.value_or(QString()).left(200));
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QString text = fuzz::text(data, size);
    static const ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("https"), QStringLiteral("vizu.com"), QUrl());
    static const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    static const QUrl forumUrl(QStringLiteral("https://bbs.vizu.com/thread/1"));

    // A jar as the store reads it keeps its form through a save. (A header given directly may
    // itself read as the versioned form; only stored values become header jars.)
    const AuthCookieJar stored = AuthCookieJar::fromPersistedValue(text);
    checkRoundTrip(stored, "a stored");
    for (const AuthCookieJar& jar : {stored, AuthCookieJar::fromHeader(text)}) {
        (void)jar.buildAllCookiesHeader(now);
        (void)jar.buildCookieHeaderForUri(forumUrl, now);
        (void)jar.containsCookieNamed(QStringLiteral("u"));

        const AuthCookieJar kept = forum_cookie_rules::sanitized(jar, endpoints);
        if (jar == stored) {
            checkRoundTrip(kept, "a sanitised");
        }
        for (const QString& header :
             {kept.buildAllCookiesHeader(now),
              forum_cookie_rules::cookieHeaderWithFallback(kept, forumUrl, endpoints, now)}) {
            if (forum_cookie_rules::hasControlCharacter(header)) {
                fuzz::fail(kTarget, QStringLiteral("a control character in a cookie header"));
            }
        }
        for (const AuthCookieEntry& entry : kept.entries()) {
            if (!forum_cookie_rules::isForumCookie(entry, endpoints)) {
                fuzz::fail(kTarget, QStringLiteral("a kept cookie of another domain"));
            }
        }
    }
    return 0;
}
