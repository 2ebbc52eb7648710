/*
 * Plays the forum's mention feeds and private messages from one FakeMessageState, which the route
 * handlers share with the test. A handler checks the session first, then the exact form of the
 * request, and then builds its answer from the state; scripted() may swap that answer for a
 * failure or hold it back. Requests refused by the checks leave scripted failures and holds
 * waiting for the next good one. Reading a conversation clears its unread count and sending adds a
 * message, so later answers depend on earlier requests. The builders near the end make the JSON
 * that fills the state.
 */
#include "fake_message_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_session_routes.h"

#include "auth/current_user_identity_resolver.h"

#include <QDateTime>

#include <algorithm>

using namespace fake_route_checks;
using OrderedJson = nlohmann::ordered_json;

namespace {

const QString kSpacePrefix = QStringLiteral("/pcmapi/pc/space/v1/");
// Compared with the whole header value, so a plain "application/json" without the charset is
// refused.
const QByteArray kJsonContentType = QByteArrayLiteral("application/json;charset=UTF-8");

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The request comes from an account that has nothing here.
bool fromEmptyAccount(const FakeMessageState& state, const FakeHttpRequest& request)
{
    // Without an ownerPuid the cookie is not looked at, and the answer is false for every account.
    return state.ownerPuid && CurrentUserIdentityResolver::resolveCurrentUserPuidFromCookies(
                                  QString::fromUtf8(request.header("cookie"))) != state.ownerPuid;
}

// The forum's own answer, or the failure scripted for the route, held when asked to.
FakeHttpResponse scripted(FakeMessageState& state, const QString& route, FakeHttpResponse answer)
{
    // take() removes the entry, so a failure serves one request and the route then answers
    // normally again. The hold is applied afterwards, so a route with both set gets its failure
    // held too.
    if (state.failures.contains(route)) {
        answer = state.failures.take(route);
    }
    if (state.holds.contains(route)) {
        answer.holdUntil(state.holds.take(route));
    }
    return answer;
}

// Serves both feeds; `light` only changes which query keys are required. The first page is asked
// for without a cursor, later ones by the pageStr that the page before them answered.
FakeHttpResponse feedPage(FakeMessageState& state, const QString& route,
                          const QList<FakeMessageState::FeedPage>& accountPages,
                          const FakeHttpRequest& request, bool light)
{
    if (!FakeSessionRoutes::isSignedIn(request)) {
        return FakeSessionRoutes::signedOutAnswer();
    }
    const QList<FakeMessageState::FeedPage> none;
    // Both choices are const lists that outlive this line, so `pages` refers to one of them
    // without a copy. `none` has to stay a named local for that.
    const auto& pages = fromEmptyAccount(state, request) ? none : accountPages;
    QStringList expected;
    if (light) {
        expected.append(QStringLiteral("plat"));
    }
    const bool hasCursor = request.query().hasQueryItem(QStringLiteral("pageStr"));
    if (hasCursor) {
        expected.append(QStringLiteral("pageStr"));
    }
    // The lists are compared in order, so the light feed takes plat=2 followed by pageStr, but not
    // the other way round. A key that is not expected is refused as well.
    if (orderedKeys(request.rawQuery) != expected ||
        (light && request.queryValue(QStringLiteral("plat")) != QLatin1String("2"))) {
        return badRequest(QStringLiteral("query keys"));
    }
    qsizetype index = 0;
    if (hasCursor) {
        const QString cursor = request.queryValue(QStringLiteral("pageStr"));
        index = -1;
        // Starts at 1 because the first page has no cursor to be asked by. There is no break, so
        // if two pages share a cursor the later one is served. An unknown cursor keeps -1 and gets
        // HTTP 400, as does any cursor sent for an account without pages.
        for (qsizetype i = 1; i < pages.size(); ++i) {
            if (pages.at(i).cursor == cursor) {
                index = i;
            }
        }
        if (index < 0) {
            return badRequest(QStringLiteral("pageStr"));
        }
    }
    // Made arrays explicitly: a default JSON value would be written as null instead of [] when the
    // page has no items.
    OrderedJson newList = OrderedJson::array();
    OrderedJson hisList = OrderedJson::array();
    if (index < pages.size()) {
        for (const OrderedJson& item : pages.at(index).newList) {
            newList.push_back(item);
        }
        for (const OrderedJson& item : pages.at(index).hisList) {
            hisList.push_back(item);
        }
    }
    // With three pages, index 1 answers the cursor of page index 2, and index 2 answers an empty
    // pageStr with hasNextPage false. With no pages at all, 0 + 1 < 0 is false too, so the feed
    // ends at once.
    const bool hasNext = index + 1 < pages.size();
    OrderedJson data;
    data["pageStr"] = hasNext ? utf8(pages.at(index + 1).cursor) : std::string();
    data["hasNextPage"] = hasNext;
    data["newList"] = std::move(newList);
    data["hisList"] = std::move(hisList);
    return scripted(state, route,
                    FakeHttpResponse::json(OrderedJson{{"code", 1}, {"msg", ""}, {"data", data}}));
}

// "page": {"pageNum": n, "pageSize": m} with n >= 1 and 1 <= m <= 10, or none.
std::optional<std::pair<qint64, qint64>> pageRequest(const OrderedJson& body)
{
    const auto it = body.find("page");
    if (it == body.end() || !it->is_object() ||
        jsonKeys(*it) != QStringList{QStringLiteral("pageNum"), QStringLiteral("pageSize")}) {
        return std::nullopt;
    }
    // Reading a const object with [] requires the key to exist, which the key check above has
    // settled. Numbers written as 1.0 are not integers here and are refused.
    const OrderedJson& num = (*it)["pageNum"];
    const OrderedJson& size = (*it)["pageSize"];
    if (!num.is_number_integer() || !size.is_number_integer() || num.get<qint64>() < 1 ||
        size.get<qint64>() < 1 || size.get<qint64>() > 10) {
        return std::nullopt;
    }
    return std::make_pair(num.get<qint64>(), size.get<qint64>());
}

OrderedJson pageBlock(qint64 pageNum, qint64 pageSize, qint64 total)
{
    // Rounds up: 21 entries at 10 a page give 30 / 10 = 3 pages. Zero entries would give 0, so the
    // result is raised to 1 and page 1 of an empty list counts as the end.
    const qint64 totalPage = std::max<qint64>(1, (total + pageSize - 1) / pageSize);
    // Pages past the last one are also marked as the end, and nextPage then repeats the page asked
    // for.
    const bool end = pageNum >= totalPage;
    return OrderedJson{{"pageNum", pageNum},
                       {"pageSize", pageSize},
                       {"total", total},
                       {"isEnd", end ? 1 : 0},
                       {"nextPage", end ? pageNum : pageNum + 1},
                       {"totalPage", totalPage}};
}

// A wrong content type yields nothing, just as an unusable body does, so callers report both as
// "body keys".
std::optional<OrderedJson> postedJson(const FakeHttpRequest& request)
{
    if (request.header("content-type") != kJsonContentType) {
        return std::nullopt;
    }
    return orderedJsonObject(request.body);
}

// Builds one row of the conversation list. The text and time come from the newest message through
// preview() and lastTime(), so they follow each addMessage() without being stored separately.
OrderedJson peekJson(const FakeMessageState::Conversation& conversation)
{
    OrderedJson peek;
    peek["sid"] = conversation.sid;
    peek["puid"] = conversation.puid;
    peek["content"] = utf8(conversation.preview());
    peek["isSystem"] = conversation.isSystem;
    peek["isBlock"] = conversation.isBlock;
    peek["unread"] = conversation.unread;
    peek["lastTime"] = conversation.lastTime();
    peek["nickName"] = utf8(conversation.nickName);
    peek["headerPic"] = utf8(conversation.headerPic);
    // The key is left out altogether when there is no icon, rather than sent as null or as an
    // empty text.
    if (conversation.certIconUrl) {
        peek["certIconUrl"] = utf8(*conversation.certIconUrl);
    }
    return peek;
}

FakeHttpResponse conversationList(FakeMessageState& state, const FakeHttpRequest& request)
{
    if (!FakeSessionRoutes::isSignedIn(request)) {
        return FakeSessionRoutes::signedOutAnswer();
    }
    const std::optional<OrderedJson> body = postedJson(request);
    if (!body ||
        jsonKeys(*body) != QStringList{QStringLiteral("unreadList"), QStringLiteral("page")}) {
        return badRequest(QStringLiteral("body keys"));
    }
    const OrderedJson& unreadList = (*body)["unreadList"];
    const auto page = pageRequest(*body);
    // unreadList is 1 to list only conversations with unread messages and 0 to list them all;
    // other integers are refused.
    if (!unreadList.is_number_integer() || (unreadList != 0 && unreadList != 1) || !page) {
        return badRequest(QStringLiteral("body values"));
    }
    // Pointers into state.conversations, so that list must not grow or shrink before the rows are
    // built.
    QList<const FakeMessageState::Conversation*> shown;
    const bool emptyAccount = fromEmptyAccount(state, request);
    for (const FakeMessageState::Conversation& conversation : state.conversations) {
        if (!emptyAccount && (unreadList == 0 || conversation.unread != 0)) {
            shown.append(&conversation);
        }
    }
    // Conversations with equal times keep their order in the state, so paging through them gives
    // the same result on each request.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto* a, const auto* b) { return a->lastTime() > b->lastTime(); });
    const auto [pageNum, pageSize] = *page;
    OrderedJson dataList = OrderedJson::array();
    // Page 2 at 10 a page starts at index 10 and stops before 20 or at the end of the list. A page
    // beyond the end gives an empty dataList, not an error.
    const qint64 first = (pageNum - 1) * pageSize;
    for (qint64 i = first; i < shown.size() && i < first + pageSize; ++i) {
        dataList.push_back(peekJson(*shown.at(i)));
    }
    OrderedJson data;
    // The total counts what passed the filter, so an unread-only request is paged by the unread
    // conversations alone.
    data["page"] = pageBlock(pageNum, pageSize, shown.size());
    data["dataList"] = std::move(dataList);
    return scripted(state, FakeMessageState::listRoute,
                    FakeHttpResponse::json(OrderedJson{{"code", 1}, {"msg", ""}, {"data", data}}));
}

FakeHttpResponse conversationPage(FakeMessageState& state, const FakeHttpRequest& request)
{
    if (!FakeSessionRoutes::isSignedIn(request)) {
        return FakeSessionRoutes::signedOutAnswer();
    }
    const std::optional<OrderedJson> body = postedJson(request);
    if (!body ||
        jsonKeys(*body) != QStringList{QStringLiteral("fromPuid"), QStringLiteral("page")}) {
        return badRequest(QStringLiteral("body keys"));
    }
    const OrderedJson& fromPuid = (*body)["fromPuid"];
    const auto page = pageRequest(*body);
    if (!fromPuid.is_number_integer() || !page) {
        return badRequest(QStringLiteral("body values"));
    }
    const auto [pageNum, pageSize] = *page;
    // Null when there is no conversation with this user; the request is then answered as an empty
    // conversation, with zeros for its fields.
    FakeMessageState::Conversation* conversation = state.conversation(fromPuid.get<qint64>());
    // Page numbers start at 1, so the default 0 never matches. This answer goes out without
    // scripted(), so a failure or hold set for the route stays pending, and the unread count is
    // kept.
    if (conversation && conversation->failPageOnce == pageNum) {
        conversation->failPageOnce = 0;
        return FakeHttpResponse::text("busy", 503);
    }
    const QList<OrderedJson> none;
    const QList<OrderedJson>& messages = conversation ? conversation->messages : none;
    // Page 1 holds the newest messages; each page lists its messages oldest first.
    OrderedJson list = OrderedJson::array();
    // With 25 messages at 10 a page, page 1 covers indexes 15 to 24. Page 3 has newestIndex 4 and
    // its start of -5 is raised to 0, giving 0 to 4. On page 4 newestIndex is -6 and the loop does
    // not run.
    const qint64 newestIndex = messages.size() - 1 - (pageNum - 1) * pageSize;
    for (qint64 i = std::max<qint64>(newestIndex - pageSize + 1, 0); i <= newestIndex; ++i) {
        list.push_back(messages.at(i));
    }
    OrderedJson data;
    data["isSystem"] = conversation ? conversation->isSystem : 0;
    data["unread"] = conversation ? conversation->unread : 0;
    data["isban"] = conversation ? conversation->isban : 0;
    data["loginPuid"] = state.loginPuid;
    data["interval"] = conversation ? conversation->interval : 0;
    data["page"] = pageBlock(pageNum, pageSize, messages.size());
    data["pmDetailList"] = std::move(list);
    if (conversation) {
        // Cleared only after `data` has taken the old count: this answer still shows what was
        // unread, while the next list shows 0. Asking for any page does this, not just the first.
        conversation->unread = 0;
    }
    return scripted(state, FakeMessageState::detailRoute,
                    FakeHttpResponse::json(OrderedJson{{"code", 1}, {"msg", ""}, {"data", data}}));
}

FakeHttpResponse sendMessage(FakeMessageState& state, const FakeHttpRequest& request)
{
    if (!FakeSessionRoutes::isSignedIn(request)) {
        return FakeSessionRoutes::signedOutAnswer();
    }
    const std::optional<OrderedJson> body = postedJson(request);
    // The key order counts here as well: content, puid, deviceId, allowLink.
    if (!body ||
        jsonKeys(*body) != QStringList{QStringLiteral("content"), QStringLiteral("puid"),
                                       QStringLiteral("deviceId"), QStringLiteral("allowLink")}) {
        return badRequest(QStringLiteral("body keys"));
    }
    const OrderedJson& puid = (*body)["puid"];
    const std::optional<QString> content = jsonText(*body, "content");
    if (!content || content->isEmpty() || !puid.is_number_integer() || puid.get<qint64>() <= 0 ||
        jsonText(*body, "deviceId") != QString() ||
        jsonText(*body, "allowLink") != QStringLiteral("1")) {
        return badRequest(QStringLiteral("body values"));
    }
    // Looked up before anything is stored, so a send scripted to fail adds no message and no
    // sentBodies entry. The empty response is a placeholder that scripted() replaces with the
    // failure.
    if (const auto failure = state.failures.find(FakeMessageState::sendRoute);
        failure != state.failures.end()) {
        return scripted(state, FakeMessageState::sendRoute, FakeHttpResponse());
    }
    FakeMessageState::Conversation* conversation = state.conversation(puid.get<qint64>());
    // System conversations and banned ones take no messages. The refusal is told by code 0 in the
    // JSON, and nothing is stored.
    if (conversation && (conversation->isSystem != 0 || conversation->isban != 0)) {
        return scripted(state, FakeMessageState::sendRoute,
                        FakeHttpResponse::json(OrderedJson{{"code", 0},
                                                           {"internalCode", "PC100001"},
                                                           {"msg", "当前会话不可发信。"}}));
    }
    // Writing to a user for the first time opens a conversation. Its sid follows the number of
    // conversations: with two present, the new one gets 700003.
    if (!conversation) {
        FakeMessageState::Conversation fresh;
        fresh.puid = puid.get<qint64>();
        fresh.sid = 700000 + qint64(state.conversations.size()) + 1;
        fresh.nickName = QStringLiteral("用户") + QString::number(fresh.puid);
        state.conversations.append(fresh);
        // The pointer is taken from the list after the append, because `fresh` is only a local
        // copy and messages added to it would be lost.
        conversation = &state.conversations.last();
    }
    // Stored before scripted() sees the answer, so while a held answer waits the message is
    // already in the conversation.
    state.addMessage(*conversation, state.loginPuid, *content, QDateTime::currentSecsSinceEpoch());
    state.sentBodies.append(request.body);
    return scripted(state, FakeMessageState::sendRoute,
                    FakeHttpResponse::json(
                        OrderedJson{{"code", 1}, {"internalCode", "PC000000"}, {"msg", "ok"}}));
}

} // namespace

QString FakeMessageState::Conversation::preview() const
{
    if (messages.isEmpty()) {
        return emptyPreview;
    }
    // Messages are kept oldest first, so the last one is the newest. A message without "content"
    // previews as an empty text.
    return QString::fromStdString(messages.last().value("content", std::string()));
}

qint64 FakeMessageState::Conversation::lastTime() const
{
    if (messages.isEmpty()) {
        return emptyTime;
    }
    // The typed default makes value() read a 64-bit number. A message without "createTime" counts
    // as 0 and sinks to the end of the list.
    return messages.last().value("createTime", qint64(0));
}

std::shared_ptr<FakeAnswerGate> FakeMessageState::holdNext(const QString& route)
{
    auto gate = std::make_shared<FakeAnswerGate>();
    // The map and the caller share the gate, so the test can release it after the route has taken
    // it. A second call before the next request replaces the gate that was waiting.
    holds.insert(route, gate);
    return gate;
}

// Returns the first match, or null. The pointer leads into `conversations` and must not be used
// after that list has grown or lost entries.
FakeMessageState::Conversation* FakeMessageState::conversation(qint64 puid)
{
    for (Conversation& conversation : conversations) {
        if (conversation.puid == puid) {
            return &conversation;
        }
    }
    return nullptr;
}

nlohmann::ordered_json FakeMessageState::addMessage(Conversation& conversation, qint64 senderPuid,
                                                    const QString& content, qint64 createTime)
{
    // The sender decides whose name and picture the message carries: those of the login user for
    // loginPuid, otherwise those of the conversation's other user.
    const bool own = senderPuid == loginPuid;
    // The first message gets pmid 880000001 and the next 880000002, across all conversations. The
    // message goes to the end whatever its time, so callers should add messages in order of
    // createTime. The unread count is left alone.
    OrderedJson message = fakePrivateMessage(nextPmid++, senderPuid, content, createTime,
                                             own ? loginNickName : conversation.nickName);
    message["headerPic"] = utf8(own ? loginHeaderPic : conversation.headerPic);
    conversation.messages.append(message);
    return message;
}

nlohmann::ordered_json fakeMentionReplyItem(qint64 id, qint64 tid, qint64 pid,
                                            const QString& postContent)
{
    OrderedJson item;
    item["id"] = id;
    item["msgType"] = 1;
    // Derived from the id so that equal ids give equal items: id 100 leaves 3, hence puid 20003
    // and a user name ending in 3. Ids 97 apart share a user.
    item["puid"] = 20000 + id % 97;
    item["username"] = "回复者" + std::to_string(id % 97);
    item["headerUrl"] = "";
    item["postContent"] = utf8(postContent);
    item["threadTitle"] = "演示帖子";
    item["tid"] = tid;
    item["pid"] = pid;
    item["fid"] = 788;
    item["topicId"] = 788;
    item["quoteContent"] = "";
    item["publishTime"] = "刚刚";
    item["threadSchema"] = "";
    item["replySchema"] = "";
    // Grows with the id, so an item with a higher id is also the newer one.
    item["updateTime"] = 1765000000 + id;
    return item;
}

nlohmann::ordered_json fakeMentionLightItem(qint64 id, qint64 tid, qint64 pid,
                                            const QString& content)
{
    OrderedJson post;
    post["pid"] = pid;
    post["tid"] = tid;
    // The same number as the default loginPuid, here and in the outer item.
    post["puid"] = 10086;
    post["username"] = "演示用户";
    post["userIp"] = "";
    post["via"] = 0;
    post["content"] = utf8(content);
    post["quote"] = 0;
    post["createTime"] = 1765000000 + id;
    post["updateInfo"] = "";
    post["attr"] = "";
    post["score"] = 0;
    post["preCount"] = 0;
    post["header"] = "";
    post["page"] = 1;
    post["lightCount"] = 1;
    post["isHide"] = 0;
    post["auditStatus"] = 0;
    post["isDelete"] = 0;
    post["userBanned"] = 0;

    OrderedJson item;
    item["id"] = id;
    // The item's updateTime and lastTime and the post's createTime all come out equal for one id.
    item["updateTime"] = 1765000000 + id;
    item["dataType"] = 1;
    item["puid"] = 10086;
    item["type"] = 1;
    item["operateId"] = id;
    item["pid"] = pid;
    item["number"] = 1;
    item["lightNum"] = 1;
    item["historyNum"] = 0;
    item["url"] = "";
    item["status"] = 0;
    item["lastTime"] = 1765000000 + id;
    item["title"] = "演示帖子";
    item["optUid"] = 0;
    item["isVideo"] = 0;
    item["titlePrefix"] = "";
    // Moved in, so `post` must not be read after this line.
    item["post"] = std::move(post);
    item["operators"] = OrderedJson::array();
    item["formatTime"] = "刚刚";
    return item;
}

nlohmann::ordered_json fakePrivateMessage(qint64 pmid, qint64 puid, const QString& content,
                                          qint64 createTime, const QString& nickName)
{
    OrderedJson message;
    message["pmid"] = pmid;
    message["puid"] = puid;
    message["content"] = utf8(content);
    // In seconds since the epoch, as sendMessage() passes it.
    message["createTime"] = createTime;
    message["allowLink"] = 1;
    message["nickName"] = utf8(nickName);
    // Left empty here; addMessage() puts in the sender's picture.
    message["headerPic"] = "";
    message["type"] = 0;
    return message;
}

std::shared_ptr<FakeMessageState> registerFakeMessageRoutes(FakeForumServer& server,
                                                            const ForumEndpoints& endpoints)
{
    // Each handler holds its own shared pointer, so the state lives as long as the routes even if
    // the test drops the returned one. Handlers read it when a request comes, so a test may fill
    // or change it after registering.
    auto state = std::make_shared<FakeMessageState>();
    server.route("GET", endpoints.forumWebHost, kSpacePrefix + FakeMessageState::replyFeedRoute,
                 [state](const FakeHttpRequest& request) {
                     return feedPage(*state, FakeMessageState::replyFeedRoute, state->replyPages,
                                     request, false);
                 });
    server.route("GET", endpoints.forumWebHost, kSpacePrefix + FakeMessageState::lightFeedRoute,
                 [state](const FakeHttpRequest& request) {
                     return feedPage(*state, FakeMessageState::lightFeedRoute, state->lightPages,
                                     request, true);
                 });
    // The same path as the session check, which it answers too.
    server.route(
        "POST", endpoints.userSpaceHost, FakeSessionRoutes::validationPath,
        [state](const FakeHttpRequest& request) { return conversationList(*state, request); });
    // The path has a "pm/" part that detailRoute lacks; failNext() and holdNext() take the name
    // without it.
    server.route(
        "POST", endpoints.userSpaceHost, kSpacePrefix + QStringLiteral("pm/getPmDetail"),
        [state](const FakeHttpRequest& request) { return conversationPage(*state, request); });
    server.route("POST", endpoints.userSpaceHost, kSpacePrefix + FakeMessageState::sendRoute,
                 [state](const FakeHttpRequest& request) { return sendMessage(*state, request); });
    return state;
}
