#pragma once

#include "fake_http_response.h"
#include "network/forum_endpoints.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class FakeForumServer;
struct FakeHttpRequest;

// The two requests that turn a web login into a session of the program: the private-message
// list on the user-space site, which answers with a "data" object only to a signed-in visitor,
// and the forum web site's root page, which sets the site's own cookies for such a visitor.
// The list answered here is empty; registerFakeMessageRoutes() replaces the route with one that
// serves its conversations and answers the check the same way.
class FakeSessionRoutes {
public:
    static inline const QString validationPath = QStringLiteral("/pcmapi/pc/space/v1/pm/getPmList");
    // Any of these cookies, not empty, makes a visitor signed in.
    static inline const QStringList sessionCookieNames = {QStringLiteral("u"), QStringLiteral("us"),
                                                          QStringLiteral("_VIZUSSOID")};
    // Set by the root page for a signed-in visitor, on the forum domain.
    static inline const QByteArray tokenCookieName = QByteArrayLiteral("bbs_token");
    static inline const QByteArray tokenCookieValue = QByteArrayLiteral("demo-token-6c1d");
    // Set by the root page for a signed-in visitor, for the forum web site only.
    static inline const QByteArray visitCookieName = QByteArrayLiteral("bbs_visit");
    // Set by the root page for a signed-in visitor, for the forum web site only: the token its
    // write requests carry as "x-csrf-token".
    static inline const QByteArray csrfCookieName = QByteArrayLiteral("csrfToken");
    static inline const QByteArray csrfCookieValue = QByteArrayLiteral("demo-csrf-3f9a");

    // Registers both routes; the root page shows rootPageHtml, or a small page when empty.
    static void install(FakeForumServer& server, const ForumEndpoints& endpoints,
                        const QString& rootPageHtml = {});

    static bool isSignedIn(const FakeHttpRequest& request);
    // The user-space site's answer to a visitor without session cookies.
    static FakeHttpResponse signedOutAnswer();
};
