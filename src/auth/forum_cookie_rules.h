#pragma once

#include "auth/auth_cookie_jar.h"
#include "network/forum_endpoints.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

// Which login cookies the program keeps and where it sends them: only cookies of the forum
// domain, the all-cookies header only to forum hosts over the forum's scheme, and never a
// Secure cookie over plain http.
namespace forum_cookie_rules {

// The cookie's domain is the forum domain or one of its sub-hosts.
bool isForumCookie(const AuthCookieEntry& entry, const ForumEndpoints& endpoints);
QList<AuthCookieEntry> forumCookiesOnly(const QList<AuthCookieEntry>& entries,
                                        const ForumEndpoints& endpoints);

// True when the text holds a control character (a line break above all).
bool hasControlCharacter(const QString& text);

// The jar as it may be kept: forum cookies with clean names and values; a raw header only when
// it holds no control character. Anything else gives the empty jar.
AuthCookieJar sanitized(const AuthCookieJar& jar, const ForumEndpoints& endpoints);

// Every unexpired cookie of the jar for a forum URL over the forum's scheme, without Secure
// cookies unless that scheme is https; the empty text for any other URL.
QString allCookiesHeaderForForumUrl(const AuthCookieJar& jar, const QUrl& url,
                                    const ForumEndpoints& endpoints, const QDateTime& now);

// The header of the cookies that match the URL; when none match, all the jar's cookies as the
// forum URL rule above allows.
QString cookieHeaderWithFallback(const AuthCookieJar& jar, const QUrl& url,
                                 const ForumEndpoints& endpoints, const QDateTime& now);

} // namespace forum_cookie_rules
