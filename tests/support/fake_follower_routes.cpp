/*
 * Answers the paged list of follower reminders from a state object that the test and the route
 * handler share. The handler reads that state on each request, so changes made between requests
 * show in the next answer. A request passes the query check, the session check, the owner check
 * and the cursor check in that order, and the first one that fails decides the answer.
 */
#include "fake_follower_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_session_routes.h"
#include "fake_user_routes.h"

using OrderedJson = nlohmann::ordered_json;

OrderedJson FakeFollowerState::reminder(qint64 id, qint64 updateTime, const QString& username,
                                        bool mutual, const QString& header,
                                        const QString& formatTime)
{
    // Both user ids and fansNum follow from the id alone, so a test can work them out: id 30 gives
    // uid 30000030 and fansNum 1110 % 1000 = 110.
    return OrderedJson{{"id", id},
                       {"updateTime", updateTime},
                       {"uid", 30000000 + id},
                       {"buddyPuid", 40000000 + id},
                       {"username", username.toStdString()},
                       {"header", header.toStdString()},
                       {"level", mutual ? 1 : 0},
                       {"fansNum", (id * 37) % 1000},
                       {"formatTime", formatTime.toStdString()}};
}

void FakeFollowerState::addReminders(qint64 firstId, int count, const QString& domain)
{
    // A fixed time instead of the clock keeps the data the same in every run. Each call starts
    // again from it, so a second call appends reminders as new as those of the first.
    const qint64 now = 1'760'000'000;
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        reminders.append(
            reminder(id, now - 3600 * i, QStringLiteral("关注者%1").arg(id), i % 3 == 0,
                     QStringLiteral("http://img.%1/avatars/%2.png").arg(domain).arg(id),
                     QStringLiteral("%1小时前").arg(i + 1)));
    }
}

std::shared_ptr<FakeFollowerState> registerFakeFollowerRoutes(FakeForumServer& server,
                                                              const ForumEndpoints& endpoints)
{
    auto state = std::make_shared<FakeFollowerState>();
    server.routeRegex(
        "GET", endpoints.gamesApiHost,
        fake_route_checks::apiPathPattern(
            QStringLiteral("1"), QStringLiteral("bplapi/inmail/msg/v1/getBuddyRemindList")),
        [state](const FakeHttpRequest& request) {
            const QString puid = request.queryValue(QStringLiteral("puid"));
            const QString cursor = request.queryValue(QStringLiteral("pageStr"));
            // Comparing whole lists refuses missing, extra and reordered keys alike.
            if (fake_route_checks::orderedKeys(request.rawQuery) !=
                    QStringList{QStringLiteral("plat"), QStringLiteral("pageStr"),
                                QStringLiteral("puid")} ||
                request.queryValue(QStringLiteral("plat")) != QLatin1String("1") ||
                !fake_route_checks::isDigits(puid)) {
                return fake_route_checks::badRequest(QStringLiteral("query"));
            }
            if (!FakeSessionRoutes::isSignedIn(request)) {
                return FakeHttpResponse::json(
                    OrderedJson{{"status", 401}, {"msg", "请先登录"}, {"result", nullptr}});
            }
            // The comparison is skipped when no puid can be read from the login.
            const QString login = FakeUserState::loginPuid(request);
            if (!login.isEmpty() && login != puid) {
                return FakeHttpResponse::json(
                    OrderedJson{{"status", 403}, {"msg", "无权访问"}, {"result", nullptr}}, 403);
            }
            // An empty cursor is page 1 and "p2" is page 2; "p1" is refused, since the answers
            // never hand it out.
            int page = 1;
            if (!cursor.isEmpty()) {
                bool ok = false;
                page = cursor.mid(1).toInt(&ok);
                if (!cursor.startsWith(QLatin1Char('p')) || !ok || page < 2) {
                    return fake_route_checks::badRequest(QStringLiteral("pageStr"));
                }
            }
            // At least one reminder per page, so that following the cursors comes to an end even
            // with a pageSize of 0. With 20 reminders and size 15, "p2" covers 15 to 19 and has no
            // next page; "p3" starts at 30, past the end, and gives two empty lists.
            const int size = std::max(1, state->pageSize);
            const int from = (page - 1) * size;
            const int to = std::min(int(state->reminders.size()), from + size);
            OrderedJson newList = OrderedJson::array();
            OrderedJson hisList = OrderedJson::array();
            // The index counts through the whole list, not the page, so a newCount above pageSize
            // carries new reminders over to the next page.
            for (int i = from; i < to; ++i) {
                (i < state->newCount ? newList : hisList).push_back(state->reminders.at(i));
            }
            const bool more = to < state->reminders.size();
            const OrderedJson result{{"hasNextPage", more},
                                     {"pageStr", more ? "p" + std::to_string(page + 1) : ""},
                                     {"newList", newList},
                                     {"hisList", hisList}};
            FakeHttpResponse response = FakeHttpResponse::json(
                OrderedJson{{"status", 200}, {"code", 1}, {"result", result}});
            // The body is already built here, so changing the state while the answer is held does
            // not alter it.
            if (state->gate) {
                response.holdUntil(state->gate);
            }
            return response;
        });
    return state;
}
