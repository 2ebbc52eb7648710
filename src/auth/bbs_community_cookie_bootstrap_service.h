#pragma once

#include "auth/auth_cookie_jar.h"
#include "auth/set_cookie_parser.h"
#include "network/forum_endpoints.h"
#include "network/http_headers.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <functional>

// Adds the cookies that the forum web site sets for a signed-in visitor (among them the token
// its write requests need) by fetching the site's root once with the jar.
class BbsCommunityCookieBootstrapService {
public:
    // GETs the URL with the headers and answers the cookies that the response sets.
    using CookieFetch = std::function<QCoro::Task<QList<SetCookie>>(QUrl, HttpHeaders)>;

    // Without a fetch, a plain client of its own is opened per call and closed at once.
    explicit BbsCommunityCookieBootstrapService(ForumEndpoints endpoints,
                                                const Clock& clock = Clock::system(),
                                                CookieFetch fetch = {});

    // The jar with what the forum web site just set winning; the jar unchanged on any failure,
    // when nothing came back, or when the jar holds only a raw header. Never throws.
    QCoro::Task<AuthCookieJar> enrich(AuthCookieJar jar);

    QUrl bootstrapUrl() const;

    // Reads the Set-Cookie lines of one plain GET, following redirects.
    static QCoro::Task<QList<SetCookie>> fetchCookies(ForumEndpoints endpoints, QUrl url,
                                                      HttpHeaders headers);

private:
    QCoro::Task<AuthCookieJar> fetchAndMerge(AuthCookieJar jar);

    ForumEndpoints m_endpoints;
    const Clock& m_clock;
    CookieFetch m_fetch;
};
