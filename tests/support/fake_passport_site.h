#pragma once

#include "network/forum_endpoints.h"

#include <QString>

class FakeForumServer;

// The forum's passport site as the login web view meets it: a login form that shows its own
// demo account, and a form post that answers as the chosen variant says.
class FakePassportSite {
public:
    enum class Variant {
        // Redirects to the forum home site and sets the session cookies.
        SignsIn,
        // Redirects to the forum home site with a visitor cookie only.
        NoSessionCookies,
        // Opens the next step with window.open; that step signs in as above.
        OpensWindow,
        // Signs in from a script, moves on to a last page and closes the window there. The
        // window's history then holds two pages, so the browser refuses the close.
        ClosesWindow,
        // The login page itself answers with an HTTP error.
        LoginPageError,
        // Sets the session cookies, then redirects to a site off the forum's hosts.
        LeavesForum,
    };

    // Who fills the login form: the reader, or a script of the page as soon as it has loaded
    // (for tests, whose web view runs in the web login helper's process).
    enum class Filling { byReader, byScript };

    static inline const QString loginPath = QStringLiteral("/v2/login");
    static inline const QString submitPath = QStringLiteral("/v2/login/submit");
    static inline const QString authorizePath = QStringLiteral("/v2/login/authorize");
    static inline const QString donePath = QStringLiteral("/v2/login/done");
    static inline const QString account = QStringLiteral("demo");
    static inline const QString password = QStringLiteral("pelorand");
    // A second account with the same password, to switch to.
    static inline const QString secondAccount = QStringLiteral("demo2");
    static constexpr int errorStatus = 503;
    // Where the variant that leaves the forum sends the browser.
    static inline const QString foreignHost = QStringLiteral("elsewhere.example");
    static inline const QString foreignPath = QStringLiteral("/after-login");

    // The cookies a successful sign-in sets, on the forum domain; the user cookie starts with
    // the user's puid, as the forum's does.
    static inline const QString userCookieValue = QStringLiteral("24681357|demo-u");
    static inline const QString secondUserCookieValue = QStringLiteral("13572468|demo2-u");
    static inline const QString userTokenCookieValue = QStringLiteral("demo-us-7f3a9c");
    static inline const QString ssoCookieValue = QStringLiteral("demo-sso-52e1b8");
    // Set instead of the session cookies by the variant without them.
    static inline const QString visitorCookieName = QStringLiteral("vizu_visitor");

    // Registers the passport routes and the landing page; installing again switches the variant.
    static void install(FakeForumServer& server, const ForumEndpoints& endpoints,
                        Variant variant = Variant::SignsIn, Filling filling = Filling::byReader);

    // Where a successful sign-in lands, with its one-time ticket.
    static QUrl landingUrl(const ForumEndpoints& endpoints);
};
