#include "fake_user_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_session_routes.h"

#include "auth/current_user_identity_resolver.h"

using OrderedJson = nlohmann::ordered_json;

QString FakeUserState::loginPuid(const FakeHttpRequest& request)
{
    return CurrentUserIdentityResolver::resolveCurrentUserPuidFromCookies(
               QString::fromUtf8(request.header("cookie")))
        .value_or(QString());
}

const FakeUserAccount& FakeUserState::accountFor(const FakeHttpRequest& request) const
{
    const auto found = otherAccounts.constFind(loginPuid(request));
    return found != otherAccounts.cend() ? *found : *this;
}

std::shared_ptr<FakeUserState> registerFakeUserRoutes(FakeForumServer& server,
                                                      const ForumEndpoints& endpoints)
{
    auto state = std::make_shared<FakeUserState>();
    state->avatarUrl = QStringLiteral("http://img.%1/avatars/demo.png").arg(endpoints.forumDomain);

    server.route(
        "GET", endpoints.userSpaceHost, QStringLiteral("/pcmapi/pc/space/v1/getReddot"),
        [state](const FakeHttpRequest& request) {
            if (!FakeSessionRoutes::isSignedIn(request)) {
                return FakeHttpResponse::json(
                    OrderedJson{{"code", 401}, {"msg", "请先登录"}, {"data", nullptr}});
            }
            const FakeUserAccount& account = state->accountFor(request);
            const OrderedJson letters{{"id", "pc_pLetter"},
                                      {"block", "pc.pc_pLetter"},
                                      {"content", std::to_string(account.privateMessageCount)}};
            const OrderedJson data{
                {"euid", account.euid},
                {"userInfo",
                 {{"username", account.username.toStdString()},
                  {"header", account.avatarUrl.toStdString()}}},
                {"simpleReddots", OrderedJson::array({{{"sub", OrderedJson::array({letters})}}})}};
            FakeHttpResponse response =
                FakeHttpResponse::json(OrderedJson{{"code", 1}, {"msg", ""}, {"data", data}});
            if (account.reddotGate) {
                response.holdUntil(account.reddotGate);
            }
            return response;
        });

    server.routeRegex(
        "GET", endpoints.gamesApiHost,
        fake_route_checks::apiPathPattern(QStringLiteral("1"),
                                          QStringLiteral("bplapi/inmail/msg/v2/getSchema")),
        [state](const FakeHttpRequest& request) {
            if (!fake_route_checks::isDigits(request.queryValue(QStringLiteral("puid")))) {
                return fake_route_checks::badRequest(QStringLiteral("puid"));
            }
            if (!FakeSessionRoutes::isSignedIn(request)) {
                return FakeHttpResponse::json(
                    OrderedJson{{"status", 401}, {"msg", "请先登录"}, {"result", nullptr}});
            }
            const QString login = FakeUserState::loginPuid(request);
            if (!login.isEmpty() && login != request.queryValue(QStringLiteral("puid"))) {
                return FakeHttpResponse::json(
                    OrderedJson{{"status", 403}, {"msg", "无权访问"}, {"result", nullptr}}, 403);
            }
            const FakeUserAccount& account = state->accountFor(request);
            OrderedJson list = OrderedJson::array();
            const auto add = [&list](int type, int count) {
                list.push_back(OrderedJson{{"msg_type", type}, {"unread_count", count}});
            };
            add(1, account.lightCount);
            add(2, account.followCount);
            add(3, account.replyCount);
            FakeHttpResponse response = FakeHttpResponse::json(
                OrderedJson{{"status", 200}, {"result", {{"schema_list", list}}}});
            if (account.schemaGate) {
                response.holdUntil(account.schemaGate);
            }
            return response;
        });
    return state;
}
