/*
 * Plays a passport site on a FakeForumServer, so that a web view can go through a whole login. The
 * login route renders a form, the form posts to the submit route, and answerSubmit() checks the
 * account and picks its answer by the variant given to install(). A plain success is a redirect to
 * the home host that carries the session cookies; other variants go through a script, a second
 * window or a foreign host, or leave the cookies out. No handler remembers anything between
 * requests: an answer depends on the request and on the values captured at install time.
 */
#include "fake_passport_site.h"

#include "fake_forum_server.h"

namespace {

using Variant = FakePassportSite::Variant;

const char* const kStyle = R"css(
body { margin: 0; font-family: "Noto Sans SC", "Noto Sans CJK SC", sans-serif;
       background: #f4f6fb; color: #1b1c20; }
main { max-width: 360px; margin: 48px auto; padding: 28px 32px; background: #fff;
       border-radius: 20px; box-shadow: 0 2px 10px rgba(0, 0, 0, 0.08); }
h1 { font-size: 22px; margin: 0 0 6px; }
p { font-size: 14px; line-height: 1.6; color: #44474f; }
.demo { background: #e8eefc; border-radius: 12px; padding: 10px 14px; color: #1d3a7a; }
.error { color: #b3261e; min-height: 1em; }
label { display: block; font-size: 13px; margin: 14px 0 4px; color: #44474f; }
input { box-sizing: border-box; width: 100%; padding: 10px 12px; font-size: 15px;
        border: 1px solid #c4c6d0; border-radius: 8px; }
button { margin-top: 20px; width: 100%; padding: 11px; font-size: 15px; color: #fff;
         background: #2c5bbf; border: none; border-radius: 20px; }
)css";

// Signs in from a script, then goes on to the last page, which closes the window.
const char* const kSignInThenClose = R"js(
document.getElementById("login-form").addEventListener("submit", function (event) {
    event.preventDefault();
    fetch(this.action, { method: "POST", body: new URLSearchParams(new FormData(this)) })
        .then(function (response) { return response.json(); })
        .then(function (answer) {
            if (answer.ok) {
                window.location.href = "%1";
            } else {
                document.getElementById("error").textContent = answer.message;
            }
        });
});
)js";

// Fills the demo account into the form and submits it once the page has loaded.
const char* const kFillAndSubmit = R"js(
window.addEventListener("load", function () {
    document.getElementById("account").value = "%1";
    document.getElementById("password").value = "%2";
    document.getElementById("login-form").requestSubmit();
});
)js";

const QString kWrongCredentials = QStringLiteral("账号或密码错误，请使用上面显示的演示账号。");

// Title and body go into the markup unescaped, so callers pass finished HTML.
QString page(const QString& title, const QString& body)
{
    // One arg() call with three values replaces the markers in a single pass. Chained calls would
    // search the inserted style and body again and could replace a marker-like "%1" inside them.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
                          "<title>%1</title><style>%2</style></head>\n<body><main>\n%3\n</main>"
                          "</body>\n</html>\n")
        .arg(title, QString::fromLatin1(kStyle), body);
}

// The filling defaults to byReader, and answerSubmit() relies on that: the form it sends back
// after a refusal carries no self-submitting script, so a refused login cannot start a loop of
// posts.
QString loginForm(const QString& error, Variant variant,
                  FakePassportSite::Filling filling = FakePassportSite::Filling::byReader)
{
    // The path is filled into the script before the script goes into its tag. Other variants get
    // no script here and post the form as a normal navigation.
    QString script =
        variant == Variant::ClosesWindow
            ? QStringLiteral("<script>%1</script>\n")
                  .arg(QString::fromLatin1(kSignInThenClose).arg(FakePassportSite::donePath))
            : QString();
    // This script waits for the load event, by which time the submit listener of the ClosesWindow
    // script is in place. It uses requestSubmit(), which fires the submit event as a click would;
    // submit() would skip the listener and navigate to the JSON answer.
    if (filling == FakePassportSite::Filling::byScript) {
        script += QStringLiteral("<script>%1</script>\n")
                      .arg(QString::fromLatin1(kFillAndSubmit)
                               .arg(FakePassportSite::account, FakePassportSite::password));
    }
    // The scripts (%5) stand after the form because the sign-in script looks up "login-form" as
    // soon as it runs; placed earlier, it would find no element.
    return page(
        QStringLiteral("登录 - 演示通行证"),
        QStringLiteral("<h1>登录演示论坛</h1>\n"
                       "<p class=\"demo\" id=\"demo-account\">演示账号：%1<br>演示密码：%2<br>"
                       "另一个演示账号：%6（密码相同）</p>\n"
                       "<p class=\"error\" id=\"error\">%3</p>\n"
                       "<form id=\"login-form\" method=\"post\" action=\"%4\">\n"
                       "<label for=\"account\">账号</label>"
                       "<input id=\"account\" name=\"account\" autocomplete=\"username\">\n"
                       "<label for=\"password\">密码</label>"
                       "<input id=\"password\" name=\"password\" type=\"password\" "
                       "autocomplete=\"current-password\">\n"
                       "<button id=\"submit\" type=\"submit\">登录</button>\n"
                       "</form>\n%5")
            .arg(FakePassportSite::account, FakePassportSite::password, error,
                 FakePassportSite::submitPath, script, FakePassportSite::secondAccount));
}

// Builds a Set-Cookie value for the whole forum domain, so that a cookie set by the passport host
// is also sent to the domain's other hosts. Max-Age is 30 days: 30 * 86400 = 2592000 seconds. Name
// and value are written as given, without quoting or encoding.
QByteArray domainCookie(const QString& name, const QString& value, const ForumEndpoints& endpoints,
                        bool httpOnly)
{
    QByteArray line = name.toUtf8() + '=' + value.toUtf8() + "; Domain=." +
                      endpoints.forumDomain.toUtf8() + "; Path=/; Max-Age=2592000";
    // HttpOnly keeps a cookie out of document.cookie. Of the session cookies, "u" stays readable
    // by page scripts; "us" and "_VIZUSSOID" do not.
    if (httpOnly) {
        line += "; HttpOnly";
    }
    return line;
}

// Changes the response it is given and returns the same object. Callers return the result by
// value, so their local response is copied before it goes out of scope.
FakeHttpResponse& addSessionCookies(FakeHttpResponse& response, const ForumEndpoints& endpoints,
                                    const QString& userCookie = FakePassportSite::userCookieValue)
{
    response.addCookie(domainCookie(QStringLiteral("u"), userCookie, endpoints, false));
    response.addCookie(domainCookie(QStringLiteral("us"), FakePassportSite::userTokenCookieValue,
                                    endpoints, true));
    response.addCookie(domainCookie(QStringLiteral("_VIZUSSOID"), FakePassportSite::ssoCookieValue,
                                    endpoints, true));
    return response;
}

FakeHttpResponse landingRedirect(const ForumEndpoints& endpoints)
{
    return FakeHttpResponse::redirect(FakePassportSite::landingUrl(endpoints).toEncoded());
}

// Shared by the form post and the authorize route. The authorize route passes no user cookie, so
// the second window signs in the first account whichever one was posted.
FakeHttpResponse signedInRedirect(const ForumEndpoints& endpoints,
                                  const QString& userCookie = FakePassportSite::userCookieValue)
{
    FakeHttpResponse response = landingRedirect(endpoints);
    return addSessionCookies(response, endpoints, userCookie);
}

FakeHttpResponse answerSubmit(const FakeHttpRequest& request, const ForumEndpoints& endpoints,
                              Variant variant)
{
    // Spaces around the account name are dropped, but the password must match exactly: " demo2 "
    // is accepted as the second account, a password with a trailing space is refused.
    const QString account = request.formValue(QStringLiteral("account")).trimmed();
    const bool second = account == FakePassportSite::secondAccount;
    const bool accepted =
        (account == FakePassportSite::account || second) &&
        request.formValue(QStringLiteral("password")) == FakePassportSite::password;
    const QString userCookie =
        second ? FakePassportSite::secondUserCookieValue : FakePassportSite::userCookieValue;
    // This variant's form is sent by fetch(), whose script parses JSON and reads "ok" and
    // "message". It therefore has to be answered before the HTML and redirect answers below. The
    // browser stores the cookies from the fetch answer, and the script then moves on to the done
    // page.
    if (variant == Variant::ClosesWindow) {
        if (!accepted) {
            nlohmann::ordered_json answer{{"ok", false},
                                          {"message", kWrongCredentials.toStdString()}};
            return FakeHttpResponse::json(answer);
        }
        FakeHttpResponse response = FakeHttpResponse::json(nlohmann::ordered_json{{"ok", true}});
        return addSessionCookies(response, endpoints, userCookie);
    }
    if (!accepted) {
        return FakeHttpResponse::html(loginForm(kWrongCredentials, variant));
    }
    switch (variant) {
    case Variant::NoSessionCookies: {
        // Lands on the same page as a real sign-in, so the missing session cookies are what tells
        // the two apart.
        FakeHttpResponse response = landingRedirect(endpoints);
        response.addCookie(domainCookie(FakePassportSite::visitorCookieName,
                                        QStringLiteral("visitor-31337"), endpoints, false));
        return response;
    }
    case Variant::OpensWindow: {
        // No session cookies are set yet: they come from the authorize route, once the new window
        // has loaded it.
        const QString next =
            endpoints.url(endpoints.passportHost, FakePassportSite::authorizePath).toString();
        return FakeHttpResponse::html(
            page(QStringLiteral("授权"),
                 QStringLiteral("<h1>正在打开授权窗口</h1>\n<p>请在新窗口中完成授权。</p>\n"
                                "<script>window.open(\"%1\", \"_blank\");</script>")
                     .arg(next)));
    }
    case Variant::LeavesForum: {
        // The cookies travel with the redirect itself, so the browser already holds the session
        // when it reaches the foreign host.
        FakeHttpResponse response = FakeHttpResponse::redirect(
            QByteArray("http://") + FakePassportSite::foreignHost.toUtf8() +
            FakePassportSite::foreignPath.toUtf8());
        return addSessionCookies(response, endpoints, userCookie);
    }
    // ClosesWindow has returned above and is listed for completeness of the switch. LoginPageError
    // affects the login page alone; a post sent straight to the submit route still signs in.
    case Variant::SignsIn:
    case Variant::ClosesWindow:
    case Variant::LoginPageError:
        break;
    }
    return signedInRedirect(endpoints, userCookie);
}

} // namespace

QUrl FakePassportSite::landingUrl(const ForumEndpoints& endpoints)
{
    // The ticket is decoration for the address: the home page handler does not read it.
    return endpoints.url(endpoints.homeHost, QStringLiteral("/?ticket=ST-demo-one-time"));
}

void FakePassportSite::install(FakeForumServer& server, const ForumEndpoints& endpoints,
                               Variant variant, Filling filling)
{
    const QString host = endpoints.passportHost;
    // Handlers capture the variant, filling and endpoints by value, so they do not depend on the
    // caller's arguments staying alive.
    server.route("GET", host, loginPath, [variant, filling](const FakeHttpRequest&) {
        if (variant == Variant::LoginPageError) {
            return FakeHttpResponse::html(
                page(QStringLiteral("服务不可用"),
                     QStringLiteral("<h1>服务暂时不可用</h1>\n<p>请稍后再试。</p>")),
                errorStatus);
        }
        FakeHttpResponse response = FakeHttpResponse::html(loginForm(QString(), variant, filling));
        // Without a Domain attribute this cookie stays with the passport host, and without Max-Age
        // it ends with the browser session. The submit route does not ask for it.
        response.addCookie("passport_session=ps-demo-1; Path=/; HttpOnly");
        return response;
    });
    server.route("POST", host, submitPath, [endpoints, variant](const FakeHttpRequest& request) {
        return answerSubmit(request, endpoints, variant);
    });
    server.route("GET", host, donePath, [](const FakeHttpRequest&) {
        return FakeHttpResponse::html(page(
            QStringLiteral("登录完成"),
            QStringLiteral(
                "<h1>登录完成</h1>\n<p>此窗口即将关闭。</p>\n<script>window.close();</script>")));
    });
    server.route("GET", host, authorizePath,
                 [endpoints](const FakeHttpRequest&) { return signedInRedirect(endpoints); });
    // The foreign host is served by the same fake server, so the redirect of LeavesForum ends on a
    // page that loads.
    server.route("GET", foreignHost, foreignPath, [](const FakeHttpRequest&) {
        return FakeHttpResponse::html(
            page(QStringLiteral("外部网站"),
                 QStringLiteral("<h1 id=\"foreign\">外部网站</h1>\n<p>这里不是论坛。</p>")));
    });
    // The page says that the visitor is signed in without looking at the cookies, so its text
    // proves nothing about the session; with NoSessionCookies it reads the same.
    server.route("GET", endpoints.homeHost, QStringLiteral("/"), [](const FakeHttpRequest&) {
        return FakeHttpResponse::html(
            page(QStringLiteral("演示论坛"),
                 QStringLiteral("<h1>演示论坛</h1>\n<p>你已登录演示论坛。</p>")));
    });
}
