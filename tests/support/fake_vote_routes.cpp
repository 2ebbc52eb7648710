/*
 * Serves a forum's poll endpoints from memory for tests: read a poll, vote, cancel the vote,
 * create a poll, and fetch option pictures. Registration fills a shared state with demo polls and
 * hands it both to the JSON route handlers and to the caller, so what a test changes there shows
 * in later answers. The JSON handlers check the request's shape first, and the three that take a
 * poll id then look for broken ids, unknown ids and, for voting and cancelling, the poll's own
 * rules. Votes are stored per option, and pollJson() derives the totals from them for every
 * answer.
 */
#include "fake_vote_routes.h"

#include "fake_forum_server.h"
#include "fake_route_checks.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>

using namespace fake_route_checks;
using OrderedJson = nlohmann::ordered_json;

namespace {

// Both header values are compared whole in hasJsonHeaders(), so a different charset spelling or an
// extra space makes the request fail.
const QByteArray kAccept = "application/json, text/plain, */*";
const QByteArray kJsonUtf8Type = "application/json;charset=UTF-8";
// Shared by pictureUrl() and the picture route, so the addresses handed out in polls are the ones
// the route serves.
const QString kPicturePrefix = QStringLiteral("/vote-pictures/");

// nlohmann::json expects its strings in UTF-8, which is what toStdString() yields; the Chinese
// texts depend on that.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

bool hasJsonHeaders(const FakeHttpRequest& request)
{
    return request.header("accept") == kAccept && request.header("content-type") == kJsonUtf8Type;
}

// The vote endpoint has its own envelope: success is code 1 with an internalCode, while the cancel
// endpoint uses code 200 with a returnCode.
FakeHttpResponse voteAnswer(const OrderedJson& data)
{
    return FakeHttpResponse::json(OrderedJson{
        {"code", 1}, {"internalCode", "PC000000"}, {"msg", "投票成功"}, {"data", data}});
}

// A refusal is an ordinary JSON answer, told from success by code 0 and the other internalCode;
// data is null, so a client must not read a poll from it.
FakeHttpResponse voteRefusal(const QString& msg)
{
    return FakeHttpResponse::json(OrderedJson{
        {"code", 0}, {"internalCode", "PC100001"}, {"msg", utf8(msg)}, {"data", nullptr}});
}

FakeHttpResponse cancelAnswer(const OrderedJson& data)
{
    return FakeHttpResponse::json(
        OrderedJson{{"code", 200}, {"returnCode", "VT000000"}, {"msg", "success"}, {"data", data}});
}

// Code stays 200 here just as in cancelAnswer(), so a client can tell a refused cancel only by
// returnCode, msg or the null data.
FakeHttpResponse cancelRefusal(const QString& msg)
{
    return FakeHttpResponse::json(OrderedJson{
        {"code", 200}, {"returnCode", "VT100001"}, {"msg", utf8(msg)}, {"data", nullptr}});
}

// An HTML body with status 502 stands for a gateway failure, letting tests see how a client copes
// with an answer that is not JSON.
FakeHttpResponse brokenAnswer()
{
    return FakeHttpResponse::html(QByteArrayLiteral("<html><body>502 Bad Gateway</body></html>"),
                                  502);
}

// The last path part is "<poll>-<sort>.png", which the picture route splits again: poll 7, option
// 2 gives "/vote-pictures/7-2.png" on the img host.
QString pictureUrl(const QString& domain, qint64 pollId, qint64 sort)
{
    return QStringLiteral("http://img.%1%2%3-%4.png")
        .arg(domain, kPicturePrefix)
        .arg(pollId)
        .arg(sort);
}

QByteArray picturePng(qint64 pollId, qint64 sort)
{
    QImage image(400, 500, QImage::Format_RGB32);
    // The hue follows from both ids, so options of one poll differ in colour and the same address
    // gives the same picture each time. Poll 7 option 1 gives 217 + 137 = 354; option 2 gives 217
    // + 274 = 491, which wraps to 131.
    image.fill(QColor::fromHsv(int((pollId * 31 + sort * 137) % 360), 120, 210));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 12));
    painter.drawEllipse(QRect(120, 170, 160, 160));
    // The painter must let go of the image before it is saved below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a poll without pictures, leaving the limit, the user count and the end time at their
// defaults for the caller to set.
FakeVoteState::Poll textPoll(const QString& title, const QStringList& contents,
                             const QList<qint64>& votes)
{
    FakeVoteState::Poll poll;
    poll.title = title;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        // Sort numbers start at 1, not 0. votes.value(i) gives 0 when the vote list is shorter
        // than the contents, so a missing count is harmless.
        poll.options.append({i + 1, contents.at(i), votes.value(i), QString()});
    }
    return poll;
}

void addDemoPolls(FakeVoteState& state, const QString& domain)
{
    using State = FakeVoteState;
    // A poll with one choice per user: its votes add up to the user count, 128 + 96 + 57 = 281.
    State::Poll text = textPoll(
        QStringLiteral("下个版本你最期待哪位新角色？"),
        {QStringLiteral("星遥"), QStringLiteral("白砚"), QStringLiteral("澜音")}, {128, 96, 57});
    text.userCount = 281;
    text.endTimeStr = QStringLiteral("2099-12-31 23:59:59");
    state.polls.insert(State::textPollId, text);

    State::Poll multiple = textPoll(QStringLiteral("你平时常玩哪些模式？（最多选三项）"),
                                    {QStringLiteral("主线剧情"), QStringLiteral("深境挑战"),
                                     QStringLiteral("限时活动"), QStringLiteral("联机合作"),
                                     QStringLiteral("家园建造")},
                                    {210, 88, 176, 64, 41});
    // With several choices allowed, votes may exceed users: 579 votes from 302 users, within the 3
    // * 302 = 906 possible.
    multiple.userOptionLimit = 3;
    multiple.userCount = 302;
    multiple.endTimeStr = QStringLiteral("2099-06-30 12:00:00");
    state.polls.insert(State::multiplePollId, multiple);

    State::Poll picture;
    picture.title = QStringLiteral("新皮肤二选一：你更喜欢哪一套？");
    picture.votingType = 1;
    picture.userCount = 640;
    picture.endTimeStr = QStringLiteral("2099-08-01 00:00:00");
    picture.options = {
        {1, QStringLiteral("夏日海风"), 352, pictureUrl(domain, State::picturePollId, 1)},
        {2, QStringLiteral("冬夜星灯"), 288, pictureUrl(domain, State::picturePollId, 2)},
    };
    state.polls.insert(State::picturePollId, picture);

    State::Poll ended = textPoll(QStringLiteral("上期活动的难度你觉得如何？"),
                                 {QStringLiteral("太简单"), QStringLiteral("刚刚好"),
                                  QStringLiteral("有点难"), QStringLiteral("太难了")},
                                 {35, 160, 92, 23});
    // The end flag is what closes a poll in the handlers; the past endTimeStr is just text to
    // show.
    ended.end = true;
    ended.userCount = 310;
    ended.endTimeStr = QStringLiteral("2024-05-01 00:00:00");
    ended.mySorts = {2};
    state.polls.insert(State::endedPollId, ended);

    State::Poll voted = textPoll(
        QStringLiteral("剧情党投票：全篇最催泪的一幕是？"),
        {QStringLiteral("雨夜告别"), QStringLiteral("灯塔重逢"), QStringLiteral("最后的信")},
        {77, 132, 101});
    voted.userOptionLimit = 2;
    voted.userCount = 250;
    voted.endTimeStr = QStringLiteral("2099-03-15 20:00:00");
    // Marks the test user as having voted for options 2 and 3, so voting again is refused until
    // the vote is cancelled.
    voted.mySorts = {2, 3};
    state.polls.insert(State::votedPollId, voted);

    State::Poll large;
    large.title = QStringLiteral("从三千个候选名字里选出新吉祥物的名字");
    large.userOptionLimit = 5;
    large.endTimeStr = QStringLiteral("2099-01-01 00:00:00");
    for (qint64 sort = 1; sort <= 3000; ++sort) {
        // The counts look scattered but are the same on every run: sort 1 gives 7919 % 97 = 62,
        // sort 2 gives 15838 % 97 = 27. The same term is added to userCount below, so users equal
        // votes at the start.
        large.options.append(
            {sort, QStringLiteral("候选名字 %1").arg(sort), (sort * 7919) % 97, QString()});
        large.userCount += (sort * 7919) % 97;
    }
    state.polls.insert(State::largePollId, large);

    // This id gets no entry in polls here; handlers must test brokenPollIds before polls, or it
    // would be answered as an unknown poll.
    state.brokenPollIds.insert(State::brokenPollId);
}

} // namespace

OrderedJson FakeVoteState::pollJson(qint64 id) const
{
    // An unknown id yields a default poll here, not an error, so callers check polls.contains()
    // first.
    const Poll poll = polls.value(id);
    qint64 voteCount = 0;
    OrderedJson options = OrderedJson::array();
    for (const Option& option : poll.options) {
        voteCount += option.votes;
        options.push_back(OrderedJson{
            {"sort", option.sort},
            {"content", utf8(option.content)},
            {"optionVoteCount", option.votes},
            {"attachment", option.attachment.isEmpty() ? OrderedJson("null")
                                                       : OrderedJson(utf8(option.attachment))},
        });
    }
    // Without a vote the two record fields differ in kind: the list is null while the map is an
    // empty array. After voting for 2 and 3 they become [2,3] and an array of two objects with
    // voteCount 1.
    OrderedJson recordList = nullptr;
    OrderedJson recordMap = OrderedJson::array();
    if (!poll.mySorts.isEmpty()) {
        recordList = OrderedJson::array();
        for (const qint64 sort : poll.mySorts) {
            recordList.push_back(sort);
            recordMap.push_back(OrderedJson{{"sort", sort}, {"voteCount", 1}});
        }
    }
    // Both voteNum and voteCount carry the sum over the options, not the number of users. canVote
    // turns false once the poll ends or the user has voted, matching the checks of the vote route.
    return OrderedJson{
        {"title", utf8(poll.title)},
        {"puid", "10000001"},
        {"deadline", 0},
        {"voteNum", voteCount},
        {"votingForm", poll.votingType == 1 ? 2 : 1},
        {"userOptionLimit", poll.userOptionLimit},
        {"userCount", poll.userCount},
        {"voteCount", voteCount},
        {"canVote", !poll.end && poll.mySorts.isEmpty()},
        {"voteDetailList", options},
        {"userVoteRecordList", recordList},
        {"userVoteRecordMap", recordMap},
        {"endTimeStr", utf8(poll.endTimeStr)},
        {"end", poll.end},
        {"votingType", poll.votingType},
    };
}

// Gives the poll in the shape with originChoices and choices, or nullopt for an unknown id. Both
// arrays follow the option order, so equal positions mean the same option.
std::optional<OrderedJson> FakeVoteState::voteInfoJson(qint64 id) const
{
    if (!polls.contains(id)) {
        return std::nullopt;
    }
    const Poll poll = polls.value(id);
    OrderedJson origin = OrderedJson::array();
    OrderedJson choices = OrderedJson::array();
    for (const Option& option : poll.options) {
        OrderedJson choice{{"name", utf8(option.content)}};
        if (!option.attachment.isEmpty()) {
            choice["image"] = OrderedJson{{"remoteUrl", utf8(option.attachment)}};
        }
        origin.push_back(choice);
        choices.push_back(utf8(option.content));
    }
    OrderedJson info{{"voteId", id}};
    // The ordered JSON type keeps insertion order, so voteType lands between voteId and title, and
    // is absent for a text poll.
    if (poll.votingType == 1) {
        info["voteType"] = "image";
    }
    info["title"] = utf8(poll.title);
    info["limit"] = poll.userOptionLimit;
    // Null when the poll has no length in days, as with the demo polls; a poll created with
    // deadLine returns that number.
    info["duration"] = poll.deadlineDays ? OrderedJson(*poll.deadlineDays) : OrderedJson(nullptr);
    info["originChoices"] = std::move(origin);
    info["choices"] = std::move(choices);
    return info;
}

std::shared_ptr<FakeVoteState> registerFakeVoteRoutes(FakeForumServer& server,
                                                      const QString& domain)
{
    // Each handler that needs the state holds its own shared pointer, so the state outlives this
    // function and stays valid even if the caller drops the returned one.
    auto state = std::make_shared<FakeVoteState>();
    addDemoPolls(*state, domain);
    const QString api = QStringLiteral("api.") + domain;
    const QString web = QStringLiteral("bbs.") + domain;

    server.routeRegex(
        "GET", api,
        apiPathPattern(QStringLiteral("3"), QStringLiteral("bbsintapi/vote/v1/getVoteInfo")),
        [state](const FakeHttpRequest& request) {
            const QString id = request.queryValue(QStringLiteral("voteId"));
            // The query must hold voteId and nothing else; a further parameter is a bad request,
            // not ignored.
            if (orderedKeys(request.rawQuery) != QStringList{QStringLiteral("voteId")} ||
                !isDigits(id)) {
                return badRequest(QStringLiteral("query"));
            }
            const qint64 pollId = id.toLongLong();
            if (state->brokenPollIds.contains(pollId)) {
                return brokenAnswer();
            }
            if (!state->polls.contains(pollId)) {
                return FakeHttpResponse::json(
                    OrderedJson{{"code", 404}, {"msg", "投票不存在"}, {"data", nullptr}});
            }
            return FakeHttpResponse::json(
                OrderedJson{{"code", 200}, {"msg", "success"}, {"data", state->pollJson(pollId)}});
        });

    server.route("POST", web, QStringLiteral("/pcmapi/pc/bbs/v1/vote"),
                 [state](const FakeHttpRequest& request) {
                     const auto body = orderedJsonObject(request.body);
                     // The order of these tests matters: body is checked before it is
                     // dereferenced, and the keys are compared before sortList is read, because
                     // reading a missing key of a const JSON object is undefined. The key lists
                     // are compared in order, and an empty selection is refused.
                     if (!hasJsonHeaders(request) || !body ||
                         jsonKeys(*body) !=
                             QStringList{QStringLiteral("voteId"), QStringLiteral("sortList")} ||
                         !isDigits(jsonText(*body, "voteId").value_or(QString())) ||
                         !(*body)["sortList"].is_array() || (*body)["sortList"].empty()) {
                         return badRequest(QStringLiteral("body"));
                     }
                     QList<qint64> sorts;
                     for (const OrderedJson& sort : (*body)["sortList"]) {
                         // Tested before get(), which would throw on a text entry.
                         if (!sort.is_number_integer()) {
                             return badRequest(QStringLiteral("sortList"));
                         }
                         sorts.append(sort.get<qint64>());
                     }
                     const qint64 pollId = jsonText(*body, "voteId")->toLongLong();
                     if (state->brokenPollIds.contains(pollId)) {
                         return brokenAnswer();
                     }
                     if (!state->polls.contains(pollId)) {
                         return voteRefusal(QStringLiteral("投票不存在"));
                     }
                     // A reference, so the changes below reach the stored poll. The contains()
                     // check has to come first, since operator[] would add an empty poll for an
                     // unknown id.
                     FakeVoteState::Poll& poll = state->polls[pollId];
                     if (poll.end) {
                         return voteRefusal(QStringLiteral("投票已结束"));
                     }
                     if (!poll.mySorts.isEmpty()) {
                         return voteRefusal(QStringLiteral("您已经投过票了"));
                     }
                     // A limit of 0 or less counts as 1, so a single choice is always possible.
                     const qint64 limit = std::max<qint64>(1, poll.userOptionLimit);
                     if (sorts.size() > limit) {
                         return voteRefusal(QStringLiteral("最多只能选择%1项").arg(limit));
                     }
                     // All choices are checked before any count changes, so a refused vote leaves
                     // the poll as it was. A repeated choice is refused like an unknown one: with
                     // a limit of 2, [2,2] passes the size test but fails here.
                     for (const qint64 sort : std::as_const(sorts)) {
                         const bool known = std::any_of(
                             poll.options.cbegin(), poll.options.cend(),
                             [sort](const FakeVoteState::Option& o) { return o.sort == sort; });
                         if (!known || sorts.count(sort) > 1) {
                             return voteRefusal(QStringLiteral("投票选项不存在"));
                         }
                     }
                     // Voting [1] on the untouched first demo poll raises its option from 128 to
                     // 129 and userCount from 281 to 282; the answer then reports canVote false.
                     for (FakeVoteState::Option& option : poll.options) {
                         option.votes += sorts.contains(option.sort) ? 1 : 0;
                     }
                     poll.mySorts = sorts;
                     ++poll.userCount;
                     return voteAnswer(state->pollJson(pollId));
                 });

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbsintapi/vote/v1/cancelVote")),
        [state](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            if (!hasJsonHeaders(request) || !body ||
                jsonKeys(*body) != QStringList{QStringLiteral("voteId")} ||
                !(*body)["voteId"].is_number_integer()) {
                return badRequest(QStringLiteral("body"));
            }
            const qint64 pollId = (*body)["voteId"].get<qint64>();
            if (state->brokenPollIds.contains(pollId)) {
                return brokenAnswer();
            }
            if (!state->polls.contains(pollId)) {
                return cancelRefusal(QStringLiteral("投票不存在"));
            }
            FakeVoteState::Poll& poll = state->polls[pollId];
            if (poll.end) {
                return cancelRefusal(QStringLiteral("投票已结束，无法取消"));
            }
            if (poll.mySorts.isEmpty()) {
                return cancelRefusal(QStringLiteral("您还没有投票"));
            }
            for (FakeVoteState::Option& option : poll.options) {
                // The whole condition decides between 1 and 0, so a count already at zero stays
                // there. Cancelling the demo vote for 2 and 3 turns 77, 132, 101 into 77, 131,
                // 100.
                option.votes -= poll.mySorts.contains(option.sort) && option.votes > 0 ? 1 : 0;
            }
            // Cleared only after the loop above has read it; from then on the poll can be voted on
            // again.
            poll.mySorts.clear();
            poll.userCount = std::max<qint64>(0, poll.userCount - 1);
            return cancelAnswer(state->pollJson(pollId));
        });

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbsintapi/vote/v1/createVote")),
        [state](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            if (!hasJsonHeaders(request) ||
                !request.header("user-agent").contains("Windows NT 10.0") || !body) {
                return badRequest(QStringLiteral("headers"));
            }
            const OrderedJson& json = *body;
            // The expected keys are in the order the body must have them; deadLine and then
            // optionVoteList join the end when they apply. A picture poll with a deadline thus
            // needs all six in this order.
            QStringList expected{QStringLiteral("optionList"), QStringLiteral("title"),
                                 QStringLiteral("userOptionLimit"), QStringLiteral("votingType")};
            if (json.contains("deadLine")) {
                expected.append(QStringLiteral("deadLine"));
            }
            // Read before the body is validated, hence the contains() test in front of the lookup.
            const bool pictures = json.contains("votingType") && json["votingType"] == 1;
            if (pictures) {
                expected.append(QStringLiteral("optionVoteList"));
            }
            if (jsonKeys(json) != expected || !json["optionList"].is_array() ||
                !json["title"].is_string() || !json["userOptionLimit"].is_number_integer() ||
                !(json["votingType"] == 0 || json["votingType"] == 1) ||
                (json.contains("deadLine") && !json["deadLine"].is_number_integer())) {
                return badRequest(QStringLiteral("body"));
            }
            FakeVoteState::Poll poll;
            poll.title = QString::fromStdString(json["title"].get<std::string>());
            poll.votingType = json["votingType"].get<int>();
            poll.userOptionLimit = json["userOptionLimit"].get<qint64>();
            if (json.contains("deadLine")) {
                // deadLine is a number of days from now. The end time is worked out once from the
                // local clock and kept as text; nothing here sets end when that time passes.
                poll.deadlineDays = json["deadLine"].get<qint64>();
                poll.endTimeStr = QDateTime::currentDateTime()
                                      .addDays(json["deadLine"].get<qint64>())
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            }
            qint64 sort = 0;
            for (const OrderedJson& option : json["optionList"]) {
                if (!option.is_string()) {
                    return badRequest(QStringLiteral("optionList"));
                }
                poll.options.append(
                    {++sort, QString::fromStdString(option.get<std::string>()), 0, QString()});
            }
            if (pictures) {
                const OrderedJson& list = json["optionVoteList"];
                // Pictures are matched to options by position, so both lists must be equally long;
                // this also keeps the index below within range.
                if (!list.is_array() || qsizetype(list.size()) != poll.options.size()) {
                    return badRequest(QStringLiteral("optionVoteList"));
                }
                for (qsizetype i = 0; i < poll.options.size(); ++i) {
                    const OrderedJson& entry = list[size_t(i)];
                    if (!entry.is_object() ||
                        jsonKeys(entry) !=
                            QStringList{QStringLiteral("content"), QStringLiteral("attachment")} ||
                        !entry["attachment"].is_string()) {
                        return badRequest(QStringLiteral("optionVoteList"));
                    }
                    poll.options[i].attachment =
                        QString::fromStdString(entry["attachment"].get<std::string>());
                }
            }
            // The id is taken after the last check, so a rejected request uses up no number and
            // stores no poll.
            const qint64 id = state->nextCreatedPollId++;
            state->polls.insert(id, poll);
            return FakeHttpResponse::json(
                OrderedJson{{"code", 200}, {"data", id}, {"msg", "success"}});
        });

    server.routePrefix(
        "GET", QStringLiteral("img.") + domain, kPicturePrefix, [](const FakeHttpRequest& request) {
            const QString name = request.path.mid(kPicturePrefix.size());
            // The ending is cut only if present: "7-2.png" becomes "7-2" and splits into "7" and
            // "2". Names without ".png", with more parts or with non-digits get a 404. The poll
            // need not exist, since the picture is drawn from the two numbers alone.
            const QStringList parts =
                name.chopped(name.endsWith(QLatin1String(".png")) ? 4 : 0).split(QLatin1Char('-'));
            if (!name.endsWith(QLatin1String(".png")) || parts.size() != 2 ||
                !isDigits(parts.at(0)) || !isDigits(parts.at(1))) {
                return FakeHttpResponse::notFound();
            }
            return FakeHttpResponse::bytes(
                picturePng(parts.at(0).toLongLong(), parts.at(1).toLongLong()), "image/png");
        });

    return state;
}
