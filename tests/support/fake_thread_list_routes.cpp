/*
 * Answers the thread list, pinned threads and search requests from one FakeThreadListState, which
 * the route handlers share with the caller. A handler first checks the shape of the query, then
 * filters, sorts and cuts a copy of the rows, so a request leaves the state as it was. Because the
 * handlers read the state at the time of the request, changes made after registration show in the
 * next answer. The search route hands its work to fakeSearchPageHtml, which can also be called
 * directly and then runs without the query checks.
 */
#include "fake_thread_list_routes.h"

#include "fake_forum_server.h"
#include "fake_route_checks.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace fake_route_checks;
using OrderedJson = nlohmann::ordered_json;

namespace {

// The pinned route has this id in its path, while the list and search handlers compare it with the
// query's topic id.
const QString kTopicId = QStringLiteral("788");
// This is the zone as query text. Rows carry it as a number, which threadListPage compares with a
// literal 253, so the two have to change together.
const QString kTheaterZone = QStringLiteral("253");

// The list and pinned answers share this envelope; the search page embeds its data without it.
FakeHttpResponse answer(const OrderedJson& data)
{
    return FakeHttpResponse::json(OrderedJson{{"status", 200}, {"msg", "success"}, {"data", data}});
}

// The JSON library takes UTF-8 std::string values and its dump() throws on invalid UTF-8, so
// QString text passes through here first.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Query keys of a list request: topic_id, tab_type, then zoneId and page when sent.
bool listQueryShapeOk(const FakeHttpRequest& request)
{
    // The whole key lists are compared at the end, so a missing, extra or swapped key fails.
    QStringList keys = orderedKeys(request.rawQuery);
    QStringList expected{QStringLiteral("topic_id"), QStringLiteral("tab_type")};
    // The third key decides whether a zone is expected. With topic_id, tab_type, page the expected
    // list stays at two keys here and gains "page" below.
    if (keys.size() > 2 && keys.at(2) == QLatin1String("zoneId")) {
        expected.append(QStringLiteral("zoneId"));
    }
    // Whatever key is left over must be "page": an unknown key in that place makes the lists
    // differ, and so does a second surplus key.
    if (keys.size() > expected.size()) {
        expected.append(QStringLiteral("page"));
    }
    return keys == expected;
}

FakeHttpResponse threadListPage(const FakeThreadListState& state, const FakeHttpRequest& request)
{
    if (!listQueryShapeOk(request)) {
        return badRequest(QStringLiteral("query keys"));
    }
    const QString tabType = request.queryValue(QStringLiteral("tab_type"));
    const QString zone = request.queryValue(QStringLiteral("zoneId"));
    // Presence is asked separately from the value, so that "zoneId=" with an empty value counts as
    // sent and is refused instead of passing as a request without a zone.
    const bool hasZone = request.query().hasQueryItem(QStringLiteral("zoneId"));
    const bool hasPage = request.query().hasQueryItem(QStringLiteral("page"));
    const QString pageText = request.queryValue(QStringLiteral("page"));
    if (request.queryValue(QStringLiteral("topic_id")) != kTopicId) {
        return badRequest(QStringLiteral("topic_id"));
    }
    if (tabType != QLatin1String("1") && tabType != QLatin1String("2") &&
        tabType != QLatin1String("3")) {
        return badRequest(QStringLiteral("tab_type"));
    }
    // The essence tab has no zone, and only the theater zone is ever asked for.
    if (hasZone && (zone != kTheaterZone || tabType == QLatin1String("3"))) {
        return badRequest(QStringLiteral("zoneId"));
    }
    // Page 1 is asked for without a page.
    if (hasPage && (!isDigits(pageText) || pageText.toInt() <= 1)) {
        // toInt gives 0 for digits beyond the int range, so an overflowing page number ends here
        // along with 0 and 1.
        return badRequest(QStringLiteral("page"));
    }
    const int page = hasPage ? pageText.toInt() : 1;

    // The matching threads are copied, since the sort below must not reorder the caller's state.
    QList<FakeThreadListState::Thread> rows;
    for (const FakeThreadListState::Thread& thread : state.threads) {
        // A row without "zoneId" yields null, which is unequal to 253, so it counts as outside the
        // theater zone. The text "253" would not match either.
        const bool theater = thread.row.value("zoneId", OrderedJson()) == 253;
        // Tab 3 keeps essence threads only. The other tabs ignore that flag, so an essence thread
        // shows up there too.
        if (tabType == QLatin1String("3") ? thread.essence : (!hasZone || theater)) {
            rows.append(thread);
        }
    }
    // Tab 2 orders by last reply; tabs 1 and 3 order by publishing time, newest first in both
    // cases.
    const bool byReply = tabType == QLatin1String("2");
    // Each request sorts afresh. Stability keeps threads with equal times in the order they were
    // added, so no thread moves between pages from one request to the next.
    std::stable_sort(rows.begin(), rows.end(), [byReply](const auto& a, const auto& b) {
        return byReply ? a.repliedAt > b.repliedAt : a.publishedAt > b.publishedAt;
    });

    // With a size of 0 the list would stay empty while next_page stayed true, and a client
    // following it would never finish.
    const qsizetype pageSize = std::max(state.pageSize, 1);
    // The product is widened before multiplying so that a huge page number cannot overflow int.
    // Page 2 with size 20 starts at index 20.
    const qsizetype first = qsizetype(page - 1) * pageSize;
    OrderedJson list = OrderedJson::array();
    // A page past the end is not an error: the loop does not run and the list is empty.
    for (qsizetype i = first; i < rows.size() && i < first + pageSize; ++i) {
        list.push_back(rows.at(i).row);
    }
    // With 45 rows and size 20, page 2 has a next page since 40 < 45, and page 3 has none. With
    // exactly 40 rows page 2 is already the last.
    return answer(OrderedJson{{"list", list}, {"next_page", first + pageSize < rows.size()}});
}

// Pinned rows come in the order they were added, all at once, so any query at all is refused.
FakeHttpResponse pinnedThreads(const FakeThreadListState& state, const FakeHttpRequest& request)
{
    if (!request.rawQuery.isEmpty()) {
        return badRequest(QStringLiteral("query"));
    }
    OrderedJson list = OrderedJson::array();
    for (const OrderedJson& row : state.pinned) {
        list.push_back(row);
    }
    return answer(OrderedJson{{"topicTopList", list}});
}

QString escapeHtml(const QString& text)
{
    return text.toHtmlEscaped();
}

// The text, HTML-escaped, with every occurrence of a query word in a highlight element.
QString highlighted(const QString& text, const QStringList& words)
{
    // The text is cut into plain and matching pieces from left to right, and each piece is escaped
    // on its own. Escaping the whole text first would let a query such as "amp" match inside an
    // entity.
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype bestIndex = -1;
        qsizetype bestLength = 0;
        for (const QString& word : words) {
            const qsizetype index = text.indexOf(word, at, Qt::CaseInsensitive);
            // The earliest match wins. At the same index the word listed first wins, so "ab"
            // before "abc" marks only "ab" in "abc" and leaves "c" plain.
            if (index >= 0 && (bestIndex < 0 || index < bestIndex)) {
                bestIndex = index;
                bestLength = word.size();
            }
        }
        if (bestIndex < 0) {
            break;
        }
        out += escapeHtml(text.mid(at, bestIndex - at));
        // The marked piece is taken from the text, not from the query, so it keeps its own upper
        // and lower case.
        out += QStringLiteral("<em class=\"highlight\">") +
               escapeHtml(text.mid(bestIndex, bestLength)) + QStringLiteral("</em>");
        // Progress depends on words not being empty: an empty one would match at length 0 and loop
        // forever. The caller's split skips empty parts.
        at = bestIndex + bestLength;
    }
    out += escapeHtml(text.mid(at));
    return out;
}

// The time is formatted in the local time zone, so the same seconds give different text on
// machines set to different zones.
QString postTimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Value types are mixed on purpose of the format: replies, lights and times travel as strings,
// while score and show are numbers. Title and content carry highlight markup and are escaped; the
// username goes out as it is.
OrderedJson hitJson(const FakeThreadListState::SearchHit& hit, const QStringList& words)
{
    // A hit without badges answers null, not an empty array.
    OrderedJson badges = nullptr;
    if (!hit.badges.isEmpty()) {
        badges = OrderedJson::array();
        for (const OrderedJson& badge : hit.badges) {
            badges.push_back(badge);
        }
    }
    const std::string link = "/" + utf8(hit.tid) + ".html";
    return OrderedJson{
        {"id", utf8(hit.tid)},
        {"score", 0.0},
        {"scorePersonCount", 0},
        {"show", 1},
        {"moduleScore", "0"},
        {"schemaDesc", nullptr},
        {"reason", 0},
        {"reasonDesc", nullptr},
        {"highLightValue", nullptr},
        {"addTimeDisplay", utf8(hit.addTimeDisplay)},
        {"lastPostTime", utf8(postTimeText(hit.lastPostTime))},
        {"replies", std::to_string(hit.replies)},
        {"lights", std::to_string(hit.lights)},
        {"recNum", std::to_string(hit.recommends)},
        {"puid", utf8(hit.puid)},
        {"username", utf8(hit.username)},
        {"header", ""},
        {"title", utf8(highlighted(hit.title, words))},
        {"content", utf8(highlighted(hit.content, words))},
        {"isMovie", "0"},
        {"movie", false},
        {"img", nullptr},
        {"badge", badges},
        {"pic", false},
        {"isPic", "0"},
        {"picture", ""},
        {"link", link},
        {"schema", "vizu://bbs/thread/" + utf8(hit.tid)},
        {"isNews", "0"},
        {"basicScore", nullptr},
        {"ctrScore", nullptr},
        {"opensearchFinalScore", 1.5},
        {"finalScore", nullptr},
        {"textRelevanceScore", "1.0"},
        {"ctrModelScore", "0.0"},
        {"ctr", nullptr},
        {"hotComment", nullptr},
        {"hotCommentSchema", nullptr},
        {"listens", 0},
        {"podcastInfo", nullptr},
        {"attrValue", nullptr},
        {"rec", "0"},
        {"display_type", "thread"},
        {"itemid", utf8(hit.tid)},
        {"itemType", "thread"},
        {"extra", nullptr},
        {"high_light", nullptr},
        {"wikiId", nullptr},
        {"wikiCategoryId", nullptr},
        {"addtime", std::to_string(hit.addtime)},
        {"fid", utf8(hit.fid)},
        {"forum_name", utf8(hit.forumName)},
    };
}

// Every word must occur, but one may be in the title and another in the content. With no words at
// all every hit matches, which only a direct call of fakeSearchPageHtml can bring about, as the
// route refuses a blank query.
bool matches(const FakeThreadListState::SearchHit& hit, const QStringList& words)
{
    return std::all_of(words.cbegin(), words.cend(), [&hit](const QString& word) {
        return hit.title.contains(word, Qt::CaseInsensitive) ||
               hit.content.contains(word, Qt::CaseInsensitive);
    });
}

// A sort value without a branch, such as "general", leaves the hits in the order they were added.
void sortHits(QList<FakeThreadListState::SearchHit>& hits, const QString& sortby)
{
    using Hit = FakeThreadListState::SearchHit;
    // Sorts by the given key from high to low and keeps equal hits in their order.
    const auto by = [&hits](auto key) {
        std::stable_sort(hits.begin(), hits.end(),
                         [key](const Hit& a, const Hit& b) { return key(a) > key(b); });
    };
    // The ascending sort reuses the descending helper by negating the time.
    if (sortby == QLatin1String("createtime")) {
        by([](const Hit& h) { return h.addtime; });
    } else if (sortby == QLatin1String("createtimeasc")) {
        by([](const Hit& h) { return -h.addtime; });
    } else if (sortby == QLatin1String("replytime")) {
        by([](const Hit& h) { return h.lastPostTime; });
    } else if (sortby == QLatin1String("light")) {
        by([](const Hit& h) { return h.lights; });
    } else if (sortby == QLatin1String("reply")) {
        by([](const Hit& h) { return h.replies; });
    }
}

QString searchPage(const OrderedJson& data)
{
    // "</" inside a script would end it early.
    QString payload = QString::fromStdString(data.dump());
    // "<" occurs in JSON only within strings, where "\/" means the same as "/", so the data is
    // unchanged. Any highlighted hit contains "</em>" and so passes through this step.
    payload.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    // An earlier script assigns window.__ENV__, so a reader has to look for the window.$$data
    // assignment and not take the first script.
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html lang=\"zh-CN\">\n"
                          "<head><meta charset=\"utf-8\"><title>搜索结果 - 演示论坛</title>\n"
                          "<script>window.__ENV__ = {\"mode\": \"demo\"};</script>\n"
                          "</head>\n"
                          "<body>\n"
                          "<div id=\"app\"></div>\n"
                          "<script>\n  window.$$data = ") +
           payload +
           QStringLiteral(";\n</script>\n"
                          "</body>\n"
                          "</html>\n");
}

FakeHttpResponse search(const FakeThreadListState& state, const FakeHttpRequest& request)
{
    static const QStringList sorts{
        QStringLiteral("general"),   QStringLiteral("createtime"), QStringLiteral("createtimeasc"),
        QStringLiteral("replytime"), QStringLiteral("light"),      QStringLiteral("reply"),
    };
    // Unlike the thread list, search requires "page" on the first page as well.
    const QStringList expectedKeys{QStringLiteral("q"), QStringLiteral("topicId"),
                                   QStringLiteral("sortby"), QStringLiteral("page")};
    const QString q = request.queryValue(QStringLiteral("q"));
    const QString sortby = request.queryValue(QStringLiteral("sortby"));
    const QString pageText = request.queryValue(QStringLiteral("page"));
    // Spaces travel as "+".
    if (orderedKeys(request.rawQuery) != expectedKeys || request.rawQuery.contains("%20") ||
        q.trimmed().isEmpty() || request.queryValue(QStringLiteral("topicId")) != kTopicId ||
        !sorts.contains(sortby) || !isDigits(pageText) || pageText.toInt() < 1) {
        // A bad search gets an HTML page with status 400, as the route serves pages and not JSON.
        // Page digits too large for int become 0 and are refused here.
        return FakeHttpResponse::html(QStringLiteral("<html><body>参数错误</body></html>"), 400);
    }
    return FakeHttpResponse::html(fakeSearchPageHtml(state, q, sortby, pageText.toInt()));
}

} // namespace

// The page must be at least 1, since page 0 would start the slice at a negative index. The route
// checks this; a direct caller has to see to it.
QString fakeSearchPageHtml(const FakeThreadListState& state, const QString& q,
                           const QString& sortby, int page)
{
    const QStringList words =
        q.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<FakeThreadListState::SearchHit> found;
    for (const FakeThreadListState::SearchHit& hit : state.searchHits) {
        if (matches(hit, words)) {
            found.append(hit);
        }
    }
    sortHits(found, sortby);

    const qsizetype pageSize = std::max(state.searchPageSize, 1);
    // Rounds up: 21 hits at 10 a page give (21 + 9) / 10 = 3 pages, and no hits give 0.
    const qsizetype totalPage = (found.size() + pageSize - 1) / pageSize;
    OrderedJson data = OrderedJson::array();
    for (qsizetype i = qsizetype(page - 1) * pageSize; i < found.size() && i < page * pageSize;
         ++i) {
        data.push_back(hitJson(found.at(i), words));
    }
    // The count covers all matching hits, not just this page. The page is echoed as text, and
    // hasNextPage is 1 or 0 instead of a boolean.
    const OrderedJson payload{
        {"query",
         {{"q", utf8(q)},
          {"topicId", utf8(kTopicId)},
          {"sortby", utf8(sortby)},
          {"page", utf8(QString::number(page))}}},
        {"searchRes",
         {{"count", found.size()},
          {"totalPage", totalPage},
          {"type", "thread"},
          {"moreTitle", nullptr},
          {"moreSchema", nullptr},
          {"hasNextPage", page < totalPage ? 1 : 0},
          {"data", data}}},
    };
    return searchPage(payload);
}

nlohmann::ordered_json fakeThreadListRow(qint64 tid, const QString& title, const QString& userName,
                                         qint64 zoneId)
{
    // The author's puid follows from the tid: 5123 gives 20000123. The "time" text is fixed and
    // plays no part in sorting, which uses the times of the Thread around the row.
    return OrderedJson{
        {"fid", 4875},       {"is_gif", 0},
        {"replys", 12},      {"user_name", utf8(userName)},
        {"cover_height", 0}, {"title", utf8(title)},
        {"type", 0},         {"tid", tid},
        {"light_replys", 1}, {"puid", 20000000 + tid % 1000},
        {"cover_width", 0},  {"image_count", 0},
        {"zoneId", zoneId},  {"recommends", 3},
        {"time", "1小时前"}, {"threadType", "normal"},
        {"contentType", 1},
    };
}

std::shared_ptr<FakeThreadListState> registerFakeThreadListRoutes(FakeForumServer& server,
                                                                  const QString& domain)
{
    // The state starts without rows, so lists and searches come back empty until the caller fills
    // it. Each handler holds a shared pointer, which keeps the state alive even if the caller
    // drops its own.
    auto state = std::make_shared<FakeThreadListState>();
    const QString api = QStringLiteral("api.") + domain;
    const QString web = QStringLiteral("bbs.") + domain;

    server.routeRegex(
        "GET", api, apiPathPattern(QStringLiteral("1"), QStringLiteral("topics/getTopicThreads")),
        [state](const FakeHttpRequest& request) { return threadListPage(*state, request); });
    server.routeRegex(
        "GET", api, apiPathPattern(QStringLiteral("1"), QStringLiteral("topics/") + kTopicId),
        [state](const FakeHttpRequest& request) { return pinnedThreads(*state, request); });
    server.route("GET", web, QStringLiteral("/search"),
                 [state](const FakeHttpRequest& request) { return search(*state, request); });
    return state;
}
