/*
 * Runs the login check and the forum cookie bootstrap against a local fake forum and compares both
 * the requests they send and the jars or answers they give back. The server fixture is started
 * once; before each test it is reset and given the default session routes, and a test that needs
 * another answer replaces one route before it builds its service. Time comes from a manual clock,
 * so expiry times can be compared exactly. runTask() turns each coroutine into a plain result, so
 * the requests can be inspected as soon as it returns.
 */
#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "auth/forum_cookie_rules.h"
#include "auth/web_login_session_validator.h"
#include "network/auth_interceptor.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/hostile_json.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Builds a cookie by setting fields one at a time. Expiry and the HttpOnly flag are not set here
// and keep the defaults of AuthCookieEntry. With the default arguments the cookie covers path "/"
// and may travel over plain http, which the fake hosts need.
AuthCookieEntry entry(const QString& name, const QString& value, const QString& domain,
                      const QString& path = QStringLiteral("/"), bool secure = false)
{
    AuthCookieEntry e;
    e.name = name;
    e.value = value;
    e.domain = domain;
    e.path = path;
    e.isSecure = secure;
    return e;
}

// Keeps the order of the jar, so one list comparison checks the values, the order, and that no
// cookie is doubled or left over.
QStringList pairs(const AuthCookieJar& jar)
{
    QStringList result;
    for (const AuthCookieEntry& e : jar.entries()) {
        result.append(e.requestPair());
    }
    return result;
}

} // namespace

class TestWebLoginSessionServices final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    ManualClock m_clock;

    // Builds a new jar on each call, so a test can hand one to a service and compare the result
    // with another. Both cookies sit on the parent domain, which is why they reach the user space
    // host as well as the forum web host.
    AuthCookieJar loginJar() const
    {
        return AuthCookieJar::fromCookies(
            {entry(QStringLiteral("u"), QStringLiteral("10086"), QStringLiteral("vizu.test")),
             entry(QStringLiteral("us"), QStringLiteral("token"), QStringLiteral("vizu.test"))});
    }

private Q_SLOTS:
    // A failed start ends the whole run: Qt Test calls no test function after initTestCase()
    // fails.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        // The reset comes first, then the routes are put in place. Tests lean on this clean start:
        // validatorRejectsAVisitor() counts requests from zero, and the success tests need the
        // default answers rather than those set by a data row.
        m_forum.reset();
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
    }

    void validatorSendsTheLoginCheck()
    {
        WebLoginSessionValidator validator(m_forum.endpoints(), m_clock);
        QVERIFY(runTask(validator.validate(loginJar())));
        const auto request = m_forum.server().lastRequest(m_forum.endpoints().userSpaceHost,
                                                          FakeSessionRoutes::validationPath);
        // The lookup can come back empty, so this check must stay ahead of the dereferences below.
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->header("content-type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(request->header("user-agent"), AuthInterceptor::userAgent);
        QCOMPARE(request->header("cookie"), QByteArray("u=10086; us=token"));
        // The body is compared as bytes, so a change in key order or added white space fails here
        // even if the JSON means the same.
        QCOMPARE(request->body,
                 QByteArray("{\"unreadList\":0,\"page\":{\"pageNum\":1,\"pageSize\":1}}"));
    }

    // An answer counts as a login only if it is a JSON object whose "data" is itself an object.
    // The first rows break the type of "data", the others break what surrounds it. The status 500
    // row carries a body that would otherwise pass, so the status alone has to cause the refusal.
    void validatorAnswersFalse_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        QTest::newRow("data is a list") << FakeHttpResponse::json("{\"data\":[]}");
        QTest::newRow("data is a number") << FakeHttpResponse::json("{\"data\":1}");
        QTest::newRow("data is null") << FakeHttpResponse::json("{\"code\":401,\"data\":null}");
        QTest::newRow("not json") << FakeHttpResponse::html("<html></html>");
        QTest::newRow("deep value before data")
            << FakeHttpResponse::json(objectWithDeepMember("\"data\":{}"));
        QTest::newRow("json list") << FakeHttpResponse::json("[{\"data\":{}}]");
        QTest::newRow("status 500") << FakeHttpResponse::json("{\"data\":{}}", 500);
        QTest::newRow("connection closed") << FakeHttpResponse::closeWithoutAnswer();
    }

    void validatorAnswersFalse()
    {
        QFETCH(FakeHttpResponse, response);
        // Replaces the default answer for this one route. The jar is the one that passes in
        // validatorSendsTheLoginCheck(), so the false result can only come from the response.
        m_forum.server().setResponse("POST", m_forum.endpoints().userSpaceHost,
                                     FakeSessionRoutes::validationPath, response);
        WebLoginSessionValidator validator(m_forum.endpoints(), m_clock);
        QVERIFY(!runTask(validator.validate(loginJar())));
    }

    // Covers the ways a jar can fail: refused by the server, or stopped before anything is sent.
    void validatorRejectsAVisitor()
    {
        WebLoginSessionValidator validator(m_forum.endpoints(), m_clock);
        const AuthCookieJar visitor = AuthCookieJar::fromCookies({entry(
            QStringLiteral("vizu_visitor"), QStringLiteral("1"), QStringLiteral("vizu.test"))});
        QVERIFY(!runTask(validator.validate(visitor)));
        // Nothing to send: no request at all.
        QVERIFY(!runTask(validator.validate(AuthCookieJar())));
        const AuthCookieJar secureOnly = AuthCookieJar::fromCookies(
            {entry(QStringLiteral("u"), QStringLiteral("1"), QStringLiteral("vizu.test"),
                   QStringLiteral("/"), true)});
        // A Secure cookie never goes over plain http.
        QVERIFY(!runTask(validator.validate(secureOnly)));
        // Three jars were tried but one request arrived, the one for the visitor cookie. The count
        // is taken before close(), so it says nothing about requests of a closed validator.
        QCOMPARE(m_forum.server().findRequests(m_forum.endpoints().userSpaceHost).size(), 1);
        validator.close();
        // The same jar is accepted by an open validator, so false here is the effect of close().
        QVERIFY(!runTask(validator.validate(loginJar())));
    }

    // The jar holds one cookie for the bbs host and one limited to /space on the my host. Cookies
    // that match the URL are preferred; the whole jar is used only when none match and the URL
    // belongs to the forum.
    void headerFallsBackToAllCookiesOnlyForForumUrls()
    {
        const AuthCookieJar jar = AuthCookieJar::fromCookies(
            {entry(QStringLiteral("scoped"), QStringLiteral("1"), QStringLiteral("bbs.vizu.test")),
             entry(QStringLiteral("deep"), QStringLiteral("2"), QStringLiteral("my.vizu.test"),
                   QStringLiteral("/space"))});
        const QDateTime now = m_clock.now();
        using forum_cookie_rules::cookieHeaderWithFallback;
        // One cookie matches by host, so there is no fallback and "deep" stays out.
        QCOMPARE(cookieHeaderWithFallback(jar, QUrl(QStringLiteral("http://bbs.vizu.test/")),
                                          m_forum.endpoints(), now),
                 QStringLiteral("scoped=1"));
        // "scoped" has the wrong host and "deep" the wrong path, since /pcmapi/x is not under
        // /space. With no match on a forum URL, both are sent.
        QCOMPARE(cookieHeaderWithFallback(jar, QUrl(QStringLiteral("http://my.vizu.test/pcmapi/x")),
                                          m_forum.endpoints(), now),
                 QStringLiteral("scoped=1; deep=2"));
        // The same host under https gets no fallback, so the scheme matters as well as the host
        // name. QString() equals an empty string, so null and empty results both pass.
        QCOMPARE(cookieHeaderWithFallback(jar, QUrl(QStringLiteral("https://my.vizu.test/")),
                                          m_forum.endpoints(), now),
                 QString());
        QCOMPARE(cookieHeaderWithFallback(jar, QUrl(QStringLiteral("http://cdn.example/")),
                                          m_forum.endpoints(), now),
                 QString());
    }

    void bootstrapAddsTheForumWebSiteCookies()
    {
        BbsCommunityCookieBootstrapService service(m_forum.endpoints(), m_clock);
        const AuthCookieJar enriched = runTask(service.enrich(loginJar()));
        // The cookies of the page stand ahead of the two login cookies, which are kept unchanged.
        // The index lookups below depend on this order.
        QCOMPARE(
            pairs(enriched),
            (QStringList{QStringLiteral("bbs_visit=1"), QStringLiteral("csrfToken=demo-csrf-3f9a"),
                         QStringLiteral("bbs_token=demo-token-6c1d"), QStringLiteral("u=10086"),
                         QStringLiteral("us=token")}));
        const AuthCookieEntry& visit = enriched.entries().first();
        QCOMPARE(visit.domain, QStringLiteral("bbs.vizu.test"));
        // A cookie without an age has no expiry at all, which differs from the expiry of 0 given
        // to deleted cookies in bootstrapCookieMapping().
        QCOMPARE(visit.expiresDateMs, std::nullopt);
        const AuthCookieEntry& token = enriched.entries().at(2);
        QCOMPARE(token.domain, QStringLiteral("vizu.test"));
        QVERIFY(token.isHttpOnly);
        // One day: 24 * 3600 * 1000 = 86,400,000 ms, counted from the injected clock. With the
        // system clock this equality could not hold reliably.
        QCOMPARE(token.expiresDateMs, m_clock.nowMs() + 86'400'000);

        const auto request =
            m_forum.server().lastRequest(m_forum.endpoints().forumWebHost, QStringLiteral("/"));
        QVERIFY(request);
        QCOMPARE(request->header("cookie"), QByteArray("u=10086; us=token"));
        QCOMPARE(request->header("user-agent"), AuthInterceptor::userAgent);
        QCOMPARE(request->header("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    }

    // Six Set-Cookie lines go in and three new cookies come out. "us" replaces the login value
    // instead of adding a second entry, "ad" is dropped for its foreign domain, and "broken" is
    // dropped because it has no "=". The result does not follow arrival order: "deleted" was sent
    // first but ends up third.
    void bootstrapCookieMapping()
    {
        FakeHttpResponse response = FakeHttpResponse::html("<html></html>");
        response.addCookie("deleted=1; Max-Age=-1")
            .addCookie("gone=2; Max-Age=0; Path=/x")
            .addCookie("dated=3; Expires=Wed, 21 Oct 2037 07:28:00 GMT; Max-Age=5")
            .addCookie("us=new; Domain=vizu.test")
            .addCookie("ad=4; Domain=.ads.example")
            .addCookie("broken");
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/"),
                                     response);
        BbsCommunityCookieBootstrapService service(m_forum.endpoints(), m_clock);
        const AuthCookieJar enriched = runTask(service.enrich(loginJar()));
        QCOMPARE(pairs(enriched),
                 (QStringList{QStringLiteral("gone=2"), QStringLiteral("dated=3"),
                              QStringLiteral("deleted=1"), QStringLiteral("u=10086"),
                              QStringLiteral("us=new")}));
        // An age of 0 or less deletes the cookie: it is expired already and never sent.
        for (const int index : {0, 2}) {
            QCOMPARE(enriched.entries().at(index).expiresDateMs, 0);
            QVERIFY(enriched.entries().at(index).isExpiredAt(m_clock.now()));
        }
        QVERIFY(!enriched.buildAllCookiesHeader(m_clock.now()).contains(QStringLiteral("deleted")));
        // Max-Age wins over Expires.
        QCOMPARE(enriched.entries().at(1).expiresDateMs, m_clock.nowMs() + 5000);
    }

    // Covers a page that offers nothing usable as well as a broken connection. For enrich() these
    // are the same case: the jar it was given is the result, and no error reaches the caller.
    void bootstrapLeavesTheJarOnFailure_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        QTest::newRow("no cookies") << FakeHttpResponse::html("<html></html>");
        QTest::newRow("only other sites")
            << FakeHttpResponse::html("").addCookie("ad=1; Domain=ads.example");
        QTest::newRow("connection closed") << FakeHttpResponse::closeWithoutAnswer();
        QTest::newRow("garbage") << FakeHttpResponse::garbage();
    }

    void bootstrapLeavesTheJarOnFailure()
    {
        QFETCH(FakeHttpResponse, response);
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/"),
                                     response);
        BbsCommunityCookieBootstrapService service(m_forum.endpoints(), m_clock);
        QCOMPARE(runTask(service.enrich(loginJar())), loginJar());
    }

    void bootstrapWithoutCookiesToSendDoesNothing()
    {
        // Declared before the service because the fetch function holds a reference to it. The
        // function passed as third argument takes the place of the real request, so a count of 0
        // proves that no fetch was tried.
        int fetched = 0;
        BbsCommunityCookieBootstrapService service(
            m_forum.endpoints(), m_clock,
            [&fetched](QUrl, HttpHeaders) -> QCoro::Task<QList<SetCookie>> {
                ++fetched;
                co_return QList<SetCookie>{};
            });
        QCOMPARE(runTask(service.enrich(AuthCookieJar())), AuthCookieJar());
        // This jar does hold a cookie, but one read from a bare header, which carries no domain.
        // It also comes back equal and causes no fetch.
        const AuthCookieJar raw = AuthCookieJar::fromHeader(QStringLiteral("u=1"));
        QCOMPARE(runTask(service.enrich(raw)), raw);
        QCOMPARE(fetched, 0);
    }
};

// Creates a QCoreApplication without a GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWebLoginSessionServices)
#include "test_web_login_session_services.moc"
