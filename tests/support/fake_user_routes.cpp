#include "fake_user_routes.h"

#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_session_routes.h"

using OrderedJson = nlohmann::ordered_json;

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
            const OrderedJson letters{{"id", "pc_pLetter"},
                                      {"block", "pc.pc_pLetter"},
                                      {"content", std::to_string(state->privateMessageCount)}};
            const OrderedJson data{
                {"euid", state->euid},
                {"userInfo",
                 {{"username", state->username.toStdString()},
                  {"header", state->avatarUrl.toStdString()}}},
                {"simpleReddots", OrderedJson::array({{{"sub", OrderedJson::array({letters})}}})}};
            return FakeHttpResponse::json(OrderedJson{{"code", 1}, {"msg", ""}, {"data", data}});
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
            OrderedJson list = OrderedJson::array();
            const auto add = [&list](int type, int count) {
                list.push_back(OrderedJson{{"msg_type", type}, {"unread_count", count}});
            };
            add(1, state->lightCount);
            add(2, state->followCount);
            add(3, state->replyCount);
            return FakeHttpResponse::json(
                OrderedJson{{"status", 200}, {"result", {{"schema_list", list}}}});
        });
    return state;
}
