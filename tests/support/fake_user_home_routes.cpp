/*
 * Serves a person's home page and the paged lists of threads, recommends, replies and favourites
 * from one shared FakeUserHomeState. A list handler checks the query, looks the person up with
 * find, cuts one page from the stored entries and passes the answer through heldUserHomeAnswer,
 * which can delay it. The lookup may turn an entry of people into a full account, so even a GET
 * can change the state. The entry builders derive their numbers from ids and a fixed time, so
 * equal input gives equal output on each run.
 */
#include "fake_user_home_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "fake_route_checks.h"

#include <algorithm>

using OrderedJson = nlohmann::ordered_json;

namespace {

// Thread and reply times count back from this fixed moment and not from the clock, which keeps
// built entries the same from run to run.
constexpr qint64 kDemoNow = 1765000000;
// Thirteen digits, as the forum's euids have, for people known by puid only.
constexpr qint64 kMadeEuidBase = 3000000000000;

std::string userHomeUtf8(const QString& text)
{
    return text.toStdString();
}

// Found and not-found answers go through here, while the handlers return their HTTP 400 answers
// directly, so a malformed request never waits.
FakeHttpResponse heldUserHomeAnswer(FakeHttpResponse response,
                                    const std::shared_ptr<FakeUserHomeState>& state)
{
    // The gate is read when a request is answered, so a test can set or clear it after the routes
    // are registered.
    if (state->gate) {
        response.holdUntil(state->gate);
    }
    return response;
}

// The page number of a list query with the keys given in order, or 0 when it is malformed.
int userHomeListPage(const FakeHttpRequest& request, const QStringList& keys, int pageSize)
{
    // The page size must equal the one the route serves, because the slices are cut with that
    // fixed size whatever the client had in mind.
    if (fake_route_checks::orderedKeys(request.rawQuery) != keys ||
        request.queryValue(QStringLiteral("pageSize")) != QString::number(pageSize) ||
        !fake_route_checks::isDigits(request.queryValue(QStringLiteral("euid")))) {
        return 0;
    }
    bool ok = false;
    const int page = request.queryValue(QStringLiteral("page")).toInt(&ok);
    // Valid pages start at 1, which leaves 0 free to mean malformed. Digits beyond the int range
    // clear ok and end up as 0 too.
    return ok && page >= 1 ? page : 0;
}

// Pages count from 1. Of 70 entries at 30 a page, page 3 covers indexes 60 to 69, and page 4
// starts at 90 and gives an empty array.
OrderedJson userHomeSlice(const QList<OrderedJson>& entries, int page, int pageSize)
{
    OrderedJson list = OrderedJson::array();
    // Widening first keeps a large page from overflowing int, and gives both arguments of std::min
    // below the same type.
    const qsizetype from = qsizetype(page - 1) * pageSize;
    for (qsizetype i = from; i < std::min(entries.size(), from + pageSize); ++i) {
        list.push_back(entries.at(i));
    }
    return list;
}

// The one flag picks both the stored list and the shape of the body, so the two list routes cannot
// drift apart in their checks.
void routeThreadList(FakeForumServer& server, const ForumEndpoints& endpoints,
                     const std::shared_ptr<FakeUserHomeState>& state, const QString& name,
                     bool recommends)
{
    server.route(
        "GET", endpoints.forumWebHost, QStringLiteral("/pcmapi/pc/space/v1/") + name,
        [state, recommends](const FakeHttpRequest& request) {
            const int page = userHomeListPage(
                request,
                {QStringLiteral("euid"), QStringLiteral("page"), QStringLiteral("pageSize")}, 30);
            // The query is refused before the lookup, so a malformed request never turns a person
            // into an account.
            if (page == 0) {
                return fake_route_checks::badRequest(QStringLiteral("query"));
            }
            const FakeUserHomeAccount* account =
                state->find(request.queryValue(QStringLiteral("euid")));
            // An unknown id is answered like an account without entries, not as an error.
            const OrderedJson entries =
                account
                    ? userHomeSlice(recommends ? account->recommends : account->threads, page, 30)
                    : OrderedJson::array();
            // Recommends sit one level deeper, under data.content, while threads are the value of
            // data itself.
            const OrderedJson body = recommends ? OrderedJson{{"data", {{"content", entries}}}}
                                                : OrderedJson{{"data", entries}};
            return heldUserHomeAnswer(FakeHttpResponse::json(body), state);
        });
}

} // namespace

// An id may be an euid, a puid written as text or one of otherIds. Accounts are searched before
// people, and null means that neither has it. The pointer leads into accounts, so use it before
// another account is added.
FakeUserHomeAccount* FakeUserHomeState::find(const QString& id)
{
    for (FakeUserHomeAccount& account : accounts) {
        if (account.euid == id || QString::number(account.puid) == id ||
            account.otherIds.contains(id)) {
            return &account;
        }
    }
    // People are matched by euid or puid alone; they have no other ids at this stage.
    const auto person = std::find_if(people.cbegin(), people.cend(), [&id](const auto& known) {
        return known.euid == id || QString::number(known.puid) == id;
    });
    if (person == people.cend()) {
        return nullptr;
    }
    // Known by puid only: an euid of the same shape, apart from every other.
    const QString euid =
        person->euid.isEmpty() ? QString::number(kMadeEuidBase + person->puid) : person->euid;
    // A person with puid 20000001 and no euid gets 3000020000001. Since the base is the same for
    // everyone, different puids give different made euids.
    FakeUserHomeAccount& account = add(euid, person->puid, person->nickname);
    account.avatar = person->avatar;
    account.followStatus = person->followStatus;
    // Erasing comes after the last read through the iterator, which is invalid from here on. The
    // next lookup then finds the account and does not create a second one.
    people.erase(person);
    // The optional hook runs last, when the account already has its names, avatar and follow
    // status, so it can build lists from them.
    if (fillPerson) {
        fillPerson(account);
    }
    return &account;
}

// Duplicates are not checked: of two accounts with the same id, find returns the one added first.
// The reference is good until accounts changes again.
FakeUserHomeAccount& FakeUserHomeState::add(const QString& euid, qint64 puid,
                                            const QString& nickname)
{
    FakeUserHomeAccount account;
    account.euid = euid;
    account.puid = puid;
    account.nickname = nickname;
    accounts.append(account);
    return accounts.last();
}

OrderedJson FakeUserHomeState::card(const FakeUserHomeAccount& account)
{
    // Only the favourite and post counts follow the account's lists; bbs_recommend_count and the
    // other counts are constants. The reputation comes from the puid: 20000123 gives 1200 + 123 =
    // 1323. A followStatus of 2 is the one value that turns be_follow_status to 1.
    return OrderedJson{
        {"isLogin", true},
        {"bbs_follow_url", "https://vizu.test/follow/" + userHomeUtf8(account.euid)},
        {"follow_status", account.followStatus},
        {"reputation", {{"value", 1200 + account.puid % 1000}}},
        {"bbs_msg_count", 3},
        {"be_light_count", 12345678},
        {"bbsUserLevelPercent", 0.42},
        {"level", 7},
        {"birth", nullptr},
        {"be_follow_count", 886},
        {"bbsUserLevel", "Lv.7"},
        {"bbsUserLevelDesc", "资深步行者"},
        {"bbs_recommend_count", 12},
        {"follow_count", 31},
        {"header", userHomeUtf8(account.avatar)},
        {"be_follow_status", account.followStatus == 2 ? 1 : -1},
        {"be_recommend_count", 456},
        {"gender", 1},
        {"banStatus", nullptr},
        {"puid", account.puid},
        {"header_back", ""},
        {"nickname", userHomeUtf8(account.nickname)},
        {"is_self", account.isSelf},
        {"reg_time_str", "2019-03-01"},
        {"bbs_favorite_count", account.favorites.size()},
        {"bbs_post_count", account.threads.size()},
        {"location", "上海"},
        {"euid", userHomeUtf8(account.euid)},
    };
}

QByteArray FakeUserHomeState::userPage(const FakeUserHomeAccount& account)
{
    const OrderedJson data{{"isLogin", true},   {"euid", userHomeUtf8(account.euid)},
                           {"nextPage", false}, {"env", "prod"},
                           {"tabKey", "post"},  {"cardInfoData", card(account)}};
    // The script before the data mentions window.$$data without assigning it, so a reader must
    // look for the assignment and not for the first occurrence of the name.
    return "<!DOCTYPE html><html><head><title>" + account.nickname.toUtf8() +
           "</title><script>var analytics = {id: 1};</script>"
           "<script>window.$$data.loaded && console.log('ready')</script></head><body>"
           "<div id=\"app\"></div><script>window.$$data = " +
           QByteArray::fromStdString(data.dump()) + ";</script></body></html>";
}

OrderedJson FakeUserHomeState::thread(qint64 tid, const QString& title, qint64 puid,
                                      const QString& nickname, qint64 topicId)
{
    // Tid 5000002 has remainder 2, so it was created 7200 seconds before the demo time and last
    // answered 1200 seconds before it. The last post is thus never earlier than the creation, and
    // within one thousand a higher tid is an older thread.
    return OrderedJson{
        {"fid", 1},
        {"create_time", kDemoNow - tid % 1000 * 3600},
        {"lastpost_time", kDemoNow - tid % 1000 * 600},
        {"type", "normal"},
        {"title", userHomeUtf8(title)},
        {"tid", tid},
        {"visits", 1000 + tid % 977 * 13},
        {"puid", puid},
        {"replies", tid % 211},
        {"nickname", userHomeUtf8(nickname)},
        {"topic_logo", ""},
        {"topic_id", topicId},
        {"attr", ""},
        {"pics", nullptr},
        {"lights", tid % 97},
        {"share_num", 0},
        {"summary", nullptr},
        {"is_hot", 0},
        {"is_lock", 0},
        {"status", 0},
        {"video", nullptr},
        {"contentType", 0},
        {"visibleRange", nullptr},
    };
}

OrderedJson FakeUserHomeState::reply(qint64 pid, qint64 tid, qint64 puid, const QString& username,
                                     const QString& content, const QString& attr, qint64 topicId)
{
    // As with threads, a higher pid within one thousand is older, here by 1800 seconds a step.
    // formatTime depends on pid % 3 alone and does not agree with createTime. Header, pictures,
    // video and quote start out empty for the caller to fill in.
    return OrderedJson{
        {"pid", pid},
        {"tid", tid},
        {"aid", nullptr},
        {"puid", puid},
        {"euid", nullptr},
        {"username", userHomeUtf8(username)},
        {"header", ""},
        {"via", 0},
        {"content", userHomeUtf8(content)},
        {"quote", 0},
        {"quoteInfo", nullptr},
        {"createTime", kDemoNow - pid % 1000 * 1800},
        {"updateInfo", ""},
        {"attr", userHomeUtf8(attr)},
        {"score", 0},
        {"videoInfo", nullptr},
        {"lightCount", pid % 23},
        {"unlightCount", 0},
        {"picInfos", OrderedJson::array()},
        {"title", "关于第" + std::to_string(tid % 100) + "期的讨论"},
        {"formatTime", pid % 3 == 0 ? "2小时前" : "2025-12-06 10:00"},
        {"topicId", topicId},
    };
}

// Replaces threads, recommends and replies but leaves favourites alone. The puid, nickname and
// avatar are copied into the entries, so they have to be set before the call.
void FakeUserHomeState::fillDemoLists(FakeUserHomeAccount& account, int seed,
                                      const QString& picHost)
{
    // The size is written into the picture's path as well, so it always agrees with the width and
    // height arguments. The result is a std::string because it goes straight into JSON.
    const auto picture = [&picHost](int index, int width, int height) {
        return QStringLiteral("http://%1/gen/jpg/d%2_w_%3_h_%4")
            .arg(picHost)
            .arg(index)
            .arg(width)
            .arg(height)
            .toStdString();
    };
    // Each seed has its own block of 10000 ids: seed 2 starts at 5020000. Threads use offsets 0 to
    // 69, recommends 500 to 539 and replies 1000 to 1044. The block starts at a multiple of 1000,
    // so a thread's age grows with i and the list runs from newest to oldest.
    const qint64 base = 5000000 + qint64(seed) * 10000;
    account.threads.clear();
    // At 30 a page, 70 threads make two full pages and a last one of 10.
    for (int i = 0; i < 70; ++i) {
        const qint64 tid = base + i;
        QString title = QStringLiteral("%1的第%2个主贴").arg(account.nickname).arg(i + 1);
        // These titles, at i = 3, 14, 25 and so on, begin with two spaces and a bracketed tag.
        if (i % 11 == 3) {
            title = QStringLiteral("  [剧透]结局讨论 %1").arg(i + 1);
        }
        OrderedJson entry =
            thread(tid, title, account.puid, account.nickname, i % 7 == 5 ? 55 : 788);
        // The special cases use different remainders so that they overlap in places: thread 21 has
        // both a summary and a video, and thread 22 is locked and has a picture.
        if (i % 3 == 0) {
            entry["summary"] = "这是主贴的开头，写得比较长，用来看看摘要最多显示三行时的样子。"
                               "后面还有更多的内容，会被省略号截断。";
        }
        if (i % 9 == 4) {
            entry["is_lock"] = 1;
        }
        // Videos fall on odd i and pictures, below, on i that leave 2 when divided by 4, which are
        // even, so no thread has both.
        if (i % 10 == 1) {
            entry["video"] = {{"duration", 95}, {"vid", tid},   {"img", picture(i, 640, 360)},
                              {"size", 1024},   {"width", 640}, {"height", 360},
                              {"play_num", 12}, {"url", ""},    {"bullet_comment_num", 0}};
        }
        if (i % 4 == 2) {
            entry["pics"] = OrderedJson::array(
                {{{"url", picture(i, 400, 300)}, {"is_gif", 0}, {"width", 400}, {"height", 300}}});
        }
        account.threads.append(entry);
    }
    account.recommends.clear();
    // 40 entries make one full page of 30 and one of 10. Each has its own author, and the offset
    // of 500 keeps the tids apart from the account's own threads.
    for (int i = 0; i < 40; ++i) {
        const qint64 tid = base + 500 + i;
        const QString title = i % 8 == 2 ? QStringLiteral("[剧透]被推荐的剧情帖 %1").arg(i)
                                         : QStringLiteral("推荐过的好帖 %1").arg(i + 1);
        account.recommends.append(thread(
            tid, title, 20000000 + i, QStringLiteral("推荐作者%1").arg(i), i % 6 == 4 ? 55 : 788));
    }
    account.replies.clear();
    // At 20 a page, 45 replies make two full pages and a last one of 5.
    for (int i = 0; i < 45; ++i) {
        const qint64 pid = base + 1000 + i;
        // The attr texts are in PHP's serialize format, where the numbers after "a:" and "s:"
        // count elements and bytes; "audit_status" has 12. Any edit must keep those counts right.
        // The variants cover a status of integer 1, integer 0, none at all, the string "1", and
        // one followed by a nested array.
        QString attr = QStringLiteral("a:1:{s:12:\"audit_status\";i:1;}");
        if (i % 9 == 1) {
            attr = QStringLiteral("a:1:{s:12:\"audit_status\";i:0;}");
        } else if (i % 9 == 2) {
            attr = QStringLiteral("a:0:{}");
        } else if (i % 9 == 3) {
            attr = QStringLiteral("a:1:{s:12:\"audit_status\";s:1:\"1\";}");
        } else if (i % 9 == 4) {
            attr = QStringLiteral(
                "a:2:{s:12:\"audit_status\";i:1;s:3:\"ext\";a:2:{i:0;s:3:\"pic\";i:1;d:0.5;}}");
        }
        QString content = QStringLiteral("第%1条回复：说得有道理，我也这么觉得。").arg(i + 1);
        // As i stays below 70, each reply belongs to a different one of the account's threads
        // built above.
        OrderedJson entry = reply(pid, base + i % 70, account.puid, account.nickname, content, attr,
                                  i % 8 == 6 ? 55 : 788);
        entry["header"] = userHomeUtf8(account.avatar);
        if (i % 5 == 0) {
            // The content is extended with the picture mark to go with the three entries put in
            // picInfos.
            entry["content"] = userHomeUtf8(content + QStringLiteral("[多图]"));
            OrderedJson pics = OrderedJson::array();
            for (int k = 0; k < 3; ++k) {
                // Multiplying by 10 gives each reply its own picture numbers: reply 5 uses 50, 51
                // and 52. Each entry repeats the total of 3 in count.
                pics.push_back({{"url", picture(i * 10 + k, 480, 360)},
                                {"height", 360},
                                {"width", 480},
                                {"count", 3},
                                {"isGif", 0}});
            }
            entry["picInfos"] = pics;
        }
        // Index 2 is on the first page of 20 and index 20 is the first entry of the second. Reply
        // 20 also has pictures. The duration is text here, while the thread videos above have it
        // as a number.
        if (i == 2 || i == 20) {
            entry["videoInfo"] = {{"vid", pid},
                                  {"tid", base},
                                  {"pid", pid},
                                  {"puid", account.puid},
                                  {"from_url", ""},
                                  {"src", ""},
                                  {"img", picture(i, 320, 180)},
                                  {"width", 320},
                                  {"height", 180},
                                  {"duration", "45"},
                                  {"size", 2048},
                                  {"expire", 0},
                                  {"play_num", 3},
                                  {"origin", nullptr},
                                  {"bullet_comment_num", 0},
                                  {"status", 1},
                                  {"addtime", kDemoNow},
                                  {"humanSize", nullptr}};
        }
        if (i % 6 == 3) {
            // The quoted reply's pid is 500 lower, which leaves a remainder of 500 + i and makes
            // it 900000 seconds older than the reply that quotes it.
            OrderedJson quoted =
                reply(pid - 500, base + i % 70, 30000000 + i, QStringLiteral("被引用的人"),
                      QStringLiteral("这是被引用的那条回复[图片]"),
                      QStringLiteral("a:1:{s:12:\"audit_status\";i:1;}"));
            entry["quoteInfo"] = quoted;
            // Must be the same pid as the one inside quoteInfo.
            entry["quote"] = pid - 500;
        }
        // The entry is copied into the list, so all changes to it have to come before this.
        account.replies.append(entry);
    }
}

std::shared_ptr<FakeUserHomeState> registerFakeUserHomeRoutes(FakeForumServer& server,
                                                              const ForumEndpoints& endpoints)
{
    auto state = std::make_shared<FakeUserHomeState>();
    server.routeRegex("GET", endpoints.userSpaceHost,
                      QRegularExpression(QStringLiteral("/(\\d{1,20})")),
                      [state](const FakeHttpRequest& request) {
                          const FakeUserHomeAccount* account = state->find(request.captures.at(0));
                          // An unknown id and a query string both lead to 404, and that answer
                          // waits for the gate like a found page.
                          if (!account || !request.rawQuery.isEmpty()) {
                              return heldUserHomeAnswer(FakeHttpResponse::notFound(), state);
                          }
                          return heldUserHomeAnswer(
                              FakeHttpResponse::html(FakeUserHomeState::userPage(*account)), state);
                      });
    routeThreadList(server, endpoints, state, QStringLiteral("getThreadList"), false);
    routeThreadList(server, endpoints, state, QStringLiteral("getRecommendList"), true);
    // Replies are served from the user space host, like the home page, while the other three lists
    // are on the forum web host.
    server.route("GET", endpoints.userSpaceHost, QStringLiteral("/pcmapi/pc/space/v1/getReplyList"),
                 [state](const FakeHttpRequest& request) {
                     const int page =
                         userHomeListPage(request,
                                          {QStringLiteral("euid"), QStringLiteral("maxTime"),
                                           QStringLiteral("page"), QStringLiteral("pageSize")},
                                          20);
                     // maxTime is checked for its form only; the page number alone decides which
                     // replies are returned.
                     if (page == 0 || !fake_route_checks::isDigits(
                                          request.queryValue(QStringLiteral("maxTime")))) {
                         return fake_route_checks::badRequest(QStringLiteral("query"));
                     }
                     const FakeUserHomeAccount* account =
                         state->find(request.queryValue(QStringLiteral("euid")));
                     const OrderedJson entries =
                         account ? userHomeSlice(account->replies, page, 20) : OrderedJson::array();
                     // This is the time of the last reply on the page. On page 1 of the demo
                     // replies that is index 19, so 1765000000 - 19 * 1800 = 1764965800. The empty
                     // test has to come first, since an empty array has no last element.
                     const qint64 maxTime =
                         entries.empty() ? 0 : entries.back().at("createTime").get<qint64>();
                     return heldUserHomeAnswer(
                         FakeHttpResponse::json(OrderedJson{
                             {"data", {{"maxTime", maxTime}, {"replyWithQuoteDtoList", entries}}}}),
                         state);
                 });
    server.route(
        "GET", endpoints.forumWebHost, QStringLiteral("/pcmapi/pc/space/v1/getFavoritesList"),
        [state](const FakeHttpRequest& request) {
            const int page = userHomeListPage(
                request,
                {QStringLiteral("euid"), QStringLiteral("page"), QStringLiteral("pageSize")}, 30);
            if (page == 0) {
                return fake_route_checks::badRequest(QStringLiteral("query"));
            }
            const FakeUserHomeAccount* account =
                state->find(request.queryValue(QStringLiteral("euid")));
            // Counted over the whole list and not the page, so the total stays the same on every
            // page, even past the end.
            const qsizetype total = account ? account->favorites.size() : 0;
            const OrderedJson entries =
                account ? userHomeSlice(account->favorites, page, 30) : OrderedJson::array();
            // The page total rounds up, with 29 being the page size less one: 61 favourites give
            // 90 / 30 = 3 pages, and none give 0. A change of page size has to reach the query
            // check, the slice and both numbers here.
            return heldUserHomeAnswer(
                FakeHttpResponse::json(OrderedJson{{"data",
                                                    {{"content", entries},
                                                     {"page", page},
                                                     {"pageSize", 30},
                                                     {"totalElements", total},
                                                     {"totalPage", (total + 29) / 30}}}}),
                state);
        });
    // The caller gets the object the handlers read, and adds accounts or people to it before
    // sending requests.
    return state;
}
