/*
 * Answers the login check and the forum's root page, both of which decide by isSignedIn() whether
 * the request carries a session. The cookies come from an earlier login; the root page then adds
 * the site's own. The handlers keep no record of visitors.
 */
#include "fake_session_routes.h"

#include "fake_forum_server.h"

namespace {

const QString defaultRootPage =
    QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                   "<title>论坛</title></head><body><h1>论坛</h1></body></html>\n");

} // namespace

bool FakeSessionRoutes::isSignedIn(const FakeHttpRequest& request)
{
    // One non-empty cookie is enough, and its value is not compared with a known one.
    for (const QString& name : sessionCookieNames) {
        if (!request.cookie(name.toUtf8()).isEmpty()) {
            return true;
        }
    }
    return false;
}

FakeHttpResponse FakeSessionRoutes::signedOutAnswer()
{
    // The 401 stands in the JSON body; no HTTP status is passed. The null "data" is what sets this
    // answer apart from the signed-in one, where it is an object.
    nlohmann::ordered_json answer;
    answer["code"] = 401;
    answer["msg"] = "请先登录";
    answer["data"] = nullptr;
    return FakeHttpResponse::json(answer);
}

void FakeSessionRoutes::install(FakeForumServer& server, const ForumEndpoints& endpoints,
                                const QString& rootPageHtml)
{
    server.route(
        "POST", endpoints.userSpaceHost, validationPath, [](const FakeHttpRequest& request) {
            if (!isSignedIn(request)) {
                return signedOutAnswer();
            }
            const nlohmann::ordered_json page = {{"pageNum", 1}, {"pageSize", 1}, {"total", 0},
                                                 {"isEnd", 1},   {"nextPage", 1}, {"totalPage", 1}};
            nlohmann::ordered_json answer;
            answer["code"] = 1;
            answer["msg"] = "";
            answer["data"] = {{"page", page}, {"dataList", nlohmann::ordered_json::array()}};
            return FakeHttpResponse::json(answer);
        });

    // Chosen once at install time and copied into the handler.
    const QString page = rootPageHtml.isEmpty() ? defaultRootPage : rootPageHtml;
    const QByteArray domain = endpoints.forumDomain.toUtf8();
    server.route("GET", endpoints.forumWebHost, QStringLiteral("/"),
                 [page, domain](const FakeHttpRequest& request) {
                     FakeHttpResponse response = FakeHttpResponse::html(page);
                     if (isSignedIn(request)) {
                         // This cookie covers the forum domain for one day (86400 seconds). The
                         // next two name no domain and no age, so they stay with this host until
                         // the browser session ends.
                         response.addCookie(tokenCookieName + '=' + tokenCookieValue +
                                            "; Domain=." + domain +
                                            "; Path=/; Max-Age=86400; HttpOnly");
                         response.addCookie(visitCookieName + "=1; Path=/");
                         response.addCookie(csrfCookieName + '=' + csrfCookieValue + "; Path=/");
                     }
                     return response;
                 });
}
