/*
 * Fakes the forum's calls that light, unlight, favourite, recommend and report, and keeps their
 * effects in one shared FakeThreadActionState. A handler first checks content type, key order and
 * values and answers badRequest() on a mismatch; then it compares the request with the state, and
 * either refuses a repeated or impossible action or records it. Light calls take the user from the
 * "puid" they send, while favourites and recommendations take it from the "u" cookie. The caller
 * gets the same state object, so a test can prepare it before a request and inspect it afterwards.
 */
#include "fake_thread_action_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "fake_route_checks.h"

using namespace fake_route_checks;
using OrderedJson = nlohmann::ordered_json;

namespace {

// Light, unlight, cancel and recommend requests must carry this forum id; another value is a bad
// request.
const QString kForumId = QStringLiteral("4875");
// Content types are compared character by character: the form type has a space after the
// semicolon, the JSON one has none.
const QByteArray kFormType = "application/x-www-form-urlencoded; charset=UTF-8";
const QByteArray kJsonUtf8Type = "application/json;charset=UTF-8";

// The fields are filled by position, so their order here (tid, pid, puid) matters to the brace
// initialisers below, which differ from the order of the form.
struct LightRequest {
    QString tid;
    QString pid;
    QString puid;
    // The user is part of the key, so two users can light the same reply independently.
    QString key() const { return puid + QLatin1Char('|') + tid + QLatin1Char('|') + pid; }
};

// The form of light and unlight: tid, fid, pid, puid in this order.
std::optional<LightRequest> readLightForm(const FakeHttpRequest& request, QString* why)
{
    if (request.header("content-type") != kFormType) {
        *why = QStringLiteral("content type");
        return std::nullopt;
    }
    const QStringList expected{QStringLiteral("tid"), QStringLiteral("fid"), QStringLiteral("pid"),
                               QStringLiteral("puid")};
    // Comparing whole lists refuses a missing, extra, repeated or reordered field in one step.
    if (orderedKeys(request.body) != expected) {
        *why = QStringLiteral("form fields");
        return std::nullopt;
    }
    LightRequest light{request.formValue(QStringLiteral("tid")),
                       request.formValue(QStringLiteral("pid")),
                       request.formValue(QStringLiteral("puid"))};
    // The tid and pid must be digits, while the puid just has to be non-blank. The handlers count
    // on that when they look for the reply's author.
    if (request.formValue(QStringLiteral("fid")) != kForumId || !isDigits(light.tid) ||
        !isDigits(light.pid) || light.puid.trimmed().isEmpty()) {
        *why = QStringLiteral("form values");
        return std::nullopt;
    }
    return light;
}

// The refusal is told in the body: its status 500 is part of the JSON, and no HTTP status is
// passed.
FakeHttpResponse lightError(int id, const char* text)
{
    return FakeHttpResponse::json(OrderedJson{
        {"status", 500},
        {"data", nullptr},
        {"error", {{"id", id}, {"text", text}}},
    });
}

// The answers of the light calls wait while the state holds a gate.
FakeForumServer::Handler gated(std::shared_ptr<FakeThreadActionState> state,
                               FakeForumServer::Handler handler)
{
    // The handler runs before the wait, so the state has already changed while the client is still
    // without an answer. The gate is read on each request, so a test can set or clear it after the
    // routes are registered. Bad requests are held as well.
    return
        [state = std::move(state), handler = std::move(handler)](const FakeHttpRequest& request) {
            FakeHttpResponse response = handler(request);
            if (state->lightGate) {
                response.holdUntil(state->lightGate);
            }
            return response;
        };
}

FakeHttpResponse lightDone()
{
    return FakeHttpResponse::json(OrderedJson{{"status", 200}, {"data", true}, {"error", nullptr}});
}

// The form of the favourite calls: tid alone, digits.
std::optional<QString> readCollectForm(const FakeHttpRequest& request, QString* why)
{
    if (request.header("content-type") != kFormType ||
        orderedKeys(request.body) != QStringList{QStringLiteral("tid")}) {
        *why = QStringLiteral("form");
        return std::nullopt;
    }
    const QString tid = request.formValue(QStringLiteral("tid"));
    // A leading zero is refused besides non-digits, so "0" and "012" both fail.
    if (!isDigits(tid) || tid.startsWith(QLatin1Char('0'))) {
        *why = QStringLiteral("tid");
        return std::nullopt;
    }
    return tid;
}

FakeHttpResponse collectDone(const char* data, const char* msg)
{
    return FakeHttpResponse::json(OrderedJson{
        {"status", 200},
        {"result", {{"status", 200}, {"data", data}, {"msg", msg}}},
    });
}

FakeHttpResponse recommendAnswer(const char* returnCode, int code, const char* msg)
{
    return FakeHttpResponse::json(
        OrderedJson{{"returnCode", returnCode}, {"code", code}, {"msg", msg}, {"data", nullptr}});
}

const QSet<QString>& reportTypes()
{
    // Types are compared as text: "10" is accepted, "7" and "01" are not.
    static const QSet<QString> types{
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("10"),
    };
    return types;
}

// The visitor's user id: the "u" cookie up to its first "|"; empty without one.
QString visitorId(const FakeHttpRequest& request)
{
    const QString cookie = QString::fromUtf8(request.cookie("u"));
    // "24681357|demo-u" gives "24681357"; a cookie without "|" is taken whole.
    return cookie.section(QLatin1Char('|'), 0, 0).trimmed();
}

} // namespace

std::shared_ptr<FakeThreadActionState> registerFakeThreadActionRoutes(FakeForumServer& server,
                                                                      const QString& domain)
{
    // The handlers hold shared pointers to the state, so it lives as long as a handler or the
    // caller still has one.
    auto state = std::make_shared<FakeThreadActionState>();
    const QString api = QStringLiteral("api.") + domain;
    const QString web = QStringLiteral("bbs.") + domain;

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbslightapi/light/v1/replyLightNew")),
        gated(state, [state](const FakeHttpRequest& request) {
            QString why;
            const auto light = readLightForm(request, &why);
            if (!light) {
                return badRequest(why);
            }
            // A pid without a recorded author yields an empty text, which cannot equal the puid
            // because readLightForm() has refused blank ones. Replies unknown to the state can
            // thus be lit by anyone.
            if (state->replyAuthors.value(light->pid) == light->puid) {
                return lightError(3, "不能点亮自己的回帖");
            }
            if (state->litReplies.contains(light->key())) {
                return lightError(5, "你已经点亮过这个回帖了");
            }
            // Adding to one set removes the key from the other, so a user's reply is lit or unlit,
            // not both. The repeat check above has to come first, or a second light would pass as
            // new.
            state->litReplies.insert(light->key());
            state->unlitReplies.remove(light->key());
            return lightDone();
        }));

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbslightapi/light/v1/replyUnlightNew")),
        gated(state, [state](const FakeHttpRequest& request) {
            QString why;
            const auto light = readLightForm(request, &why);
            if (!light) {
                return badRequest(why);
            }
            if (state->replyAuthors.value(light->pid) == light->puid) {
                return lightError(3, "不能点灭自己的回帖");
            }
            // Only a repeated unlight is refused; a lit reply may be unlit directly, without
            // cancelling first.
            if (state->unlitReplies.contains(light->key())) {
                return lightError(6, "你已经点灭过这个回帖了");
            }
            state->unlitReplies.insert(light->key());
            state->litReplies.remove(light->key());
            return lightDone();
        }));

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbslightapi/light/v1/cancelLight")),
        gated(state, [state](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            // Unlike light and unlight, this call sends JSON, and its keys must come in this
            // order.
            const QStringList expected{QStringLiteral("fid"), QStringLiteral("pid"),
                                       QStringLiteral("puid"), QStringLiteral("tid")};
            // The test for an empty body has to stand before the keys are read, since reading an
            // empty optional is undefined.
            if (request.header("content-type") != kJsonUtf8Type || !body ||
                jsonKeys(*body) != expected) {
                return badRequest(QStringLiteral("body"));
            }
            // A missing member or one that is not a string, such as a numeric tid, becomes empty
            // text and fails the value check below.
            const LightRequest light{jsonText(*body, "tid").value_or(QString()),
                                     jsonText(*body, "pid").value_or(QString()),
                                     jsonText(*body, "puid").value_or(QString())};
            if (jsonText(*body, "fid") != kForumId || !isDigits(light.tid) ||
                !isDigits(light.pid) || light.puid.trimmed().isEmpty()) {
                return badRequest(QStringLiteral("values"));
            }
            // Removing both tests and clears the light, so a second cancel gets the FAIL answer.
            // An unlight is not touched: cancelling after it fails too, because the unlight took
            // the key out of litReplies.
            if (!state->litReplies.remove(light.key())) {
                return FakeHttpResponse::json(OrderedJson{
                    {"code", 0},
                    {"msg", "FAIL"},
                    {"error", {{"id", 7}, {"text", "请先点亮后再操作"}}},
                });
            }
            return FakeHttpResponse::json(OrderedJson{{"code", 1}, {"msg", "SUCCESS"}});
        }));

    server.routeRegex(
        "GET", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("threads/getThreadCollectStatus")),
        [state](const FakeHttpRequest& request) {
            const QString tid = request.queryValue(QStringLiteral("tid"));
            // The query must consist of one "tid" key. Its value just has to be non-empty here,
            // whereas the add and remove calls ask for digits.
            if (orderedKeys(request.rawQuery) != QStringList{QStringLiteral("tid")} ||
                tid.isEmpty()) {
                return badRequest(QStringLiteral("query"));
            }
            // A visitor without a "u" cookie has an empty id, so such visitors share their
            // favourites.
            return FakeHttpResponse::json(OrderedJson{
                {"status", 200},
                {"data",
                 {{"is_collect", state->collectedTids.contains(
                                     FakeThreadActionState::userKey(visitorId(request), tid))
                                     ? 1
                                     : 0}}},
            });
        });

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("threads/threadCollectAdd")),
        [state](const FakeHttpRequest& request) {
            QString why;
            const auto tid = readCollectForm(request, &why);
            if (!tid) {
                return badRequest(why);
            }
            // Repeating an add is no error: the tid is in the set once and the answer is the same
            // success.
            state->collectedTids.insert(FakeThreadActionState::userKey(visitorId(request), *tid));
            return collectDone("1", "收藏成功");
        });

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("threads/threadCollectRemove")),
        [state](const FakeHttpRequest& request) {
            QString why;
            const auto tid = readCollectForm(request, &why);
            if (!tid) {
                return badRequest(why);
            }
            // Removing a thread that was not a favourite succeeds as well.
            state->collectedTids.remove(FakeThreadActionState::userKey(visitorId(request), *tid));
            return collectDone("0", "取消收藏成功");
        });

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbsintapi/recommend/v1/recommend")),
        [state](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            const QStringList expected{QStringLiteral("fid"), QStringLiteral("recommendStatus"),
                                       QStringLiteral("tid")};
            if (request.header("content-type") != kJsonUtf8Type || !body ||
                jsonKeys(*body) != expected || jsonText(*body, "fid") != kForumId) {
                return badRequest(QStringLiteral("body"));
            }
            const QString given = jsonText(*body, "tid").value_or(QString());
            const QString status = jsonText(*body, "recommendStatus").value_or(QString());
            if (given.trimmed().isEmpty()) {
                return badRequest(QStringLiteral("tid"));
            }
            // From here on, tid is the key of visitor and thread together, not the bare thread id.
            const QString tid = FakeThreadActionState::userKey(visitorId(request), given);
            // The status moves a visitor between three states: recommended, downvoted and neither.
            // "1" and "-1" switch directly from the opposite state and refuse a repeat. "0" takes
            // back a recommendation but not a downvote: after "-1", a "0" is refused and the
            // downvote stays.
            if (status == QLatin1String("1")) {
                if (state->recommendedTids.contains(tid)) {
                    return recommendAnswer("OI022203", 400, "你已推荐过该贴");
                }
                state->recommendedTids.insert(tid);
                state->downvotedTids.remove(tid);
            } else if (status == QLatin1String("0")) {
                if (!state->recommendedTids.remove(tid)) {
                    return recommendAnswer("OI022204", 400, "你还没有推荐过该贴");
                }
            } else if (status == QLatin1String("-1")) {
                if (state->downvotedTids.contains(tid)) {
                    return recommendAnswer("OI022203", 400, "你已点踩过该贴");
                }
                state->downvotedTids.insert(tid);
                state->recommendedTids.remove(tid);
            } else {
                // A status that is missing or sent as a number has become empty text and ends
                // here, before the state is changed.
                return badRequest(QStringLiteral("recommendStatus"));
            }
            return recommendAnswer("00000000", 200, "success");
        });

    server.routeRegex(
        "POST", web,
        QRegularExpression(
            QRegularExpression::anchoredPattern(QStringLiteral("/api/v2/threads/([0-9]+)/report"))),
        [state](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            const QStringList expected{QStringLiteral("tid"), QStringLiteral("topicId"),
                                       QStringLiteral("type"), QStringLiteral("pid"),
                                       QStringLiteral("content")};
            // This call expects the JSON type without a charset, unlike the JSON calls on the api
            // host.
            if (request.header("content-type") != "application/json" || !body ||
                jsonKeys(*body) != expected) {
                return badRequest(QStringLiteral("body"));
            }
            const QString pid = jsonText(*body, "pid").value_or(QStringLiteral("?"));
            // The thread id in the body must equal the one in the path, captured as the first
            // group.
            if (jsonText(*body, "tid") != request.captures.value(0) ||
                !reportTypes().contains(jsonText(*body, "type").value_or(QString())) ||
                jsonText(*body, "topicId").value_or(QString()).isEmpty() ||
                jsonText(*body, "content").value_or(QString()).isEmpty() ||
                (!pid.isEmpty() && !isDigits(pid))) {
                return badRequest(QStringLiteral("values"));
            }
            // The whole body is kept in order of arrival, so a test can compare what was sent.
            // Repeated reports are appended again, and refused ones do not get this far.
            state->reports.append(*body);
            return FakeHttpResponse::json(
                OrderedJson{{"code", 200}, {"message", "成功"}, {"data", nullptr}});
        });

    return state;
}
