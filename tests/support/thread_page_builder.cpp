/*
 * Turns a thread held in memory into what the fake forum serves: a Next.js page with its data as
 * JSON in a script element, and JSON pages of the answers to one reply. nextData() joins the parts
 * made by threadJson() and replyJson(), and wrapNextData() puts the result into HTML;
 * brokenPageHtml() damages the tree of a first page in between. Replies refer to each other by
 * pid, and a floor is the 1-based place in the whole thread, whatever author filter applies. The
 * generators derive their content from indexes alone, so equal arguments give equal threads.
 */
#include "thread_page_builder.h"

#include "fake_forum_server.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// Formats in the local time zone of the process, so this text can differ between machines while
// the millisecond value beside it stays the same.
QString formatTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The non-const operator[] creates keys that are absent, so calling this on a tree without "props"
// would put an empty one back. The reference points into nextData and ends with the node.
Json& detailOf(Json& nextData)
{
    return nextData["props"]["pageProps"]["detail"];
}

// The first reply of the page, made up when the page has none.
Json& firstReply(Json& nextData)
{
    Json& list = detailOf(nextData)["replies"]["list"];
    // A thread without replies still has to show the faults of a reply's author, so a minimal
    // reply with an empty author object is put in for them to damage.
    if (list.empty()) {
        list.push_back(Json{{"pid", "1"}, {"author", Json::object()}});
    }
    return list.front();
}

} // namespace

ThreadPageBuilder::ThreadPageBuilder(FakeThread thread)
    : m_thread(std::move(thread))
{}

// Switches the fields written through number() and flag() to text. The count, current and total of
// the replies block and the code of subReplyPage() are written directly and stay numbers.
ThreadPageBuilder& ThreadPageBuilder::setNumbersAsText(bool numbersAsText)
{
    m_numbersAsText = numbersAsText;
    return *this;
}

ThreadPageBuilder& ThreadPageBuilder::setRenderedBody(bool renderedBody)
{
    m_renderedBody = renderedBody;
    return *this;
}

// With numbers as text, 42 becomes "42".
Json ThreadPageBuilder::number(qint64 value) const
{
    return m_numbersAsText ? Json(std::to_string(value)) : Json(value);
}

// As text a flag is "1" or "0", not "true" or "false".
Json ThreadPageBuilder::flag(bool value) const
{
    return m_numbersAsText ? Json(value ? "1" : "0") : Json(value);
}

Json ThreadPageBuilder::authorJson(const FakeThreadAuthor& author) const
{
    Json json = Json::object();
    // An empty puid would convert to 0 and look like a real id, so it is written as empty text in
    // both number modes.
    json["puid"] = author.puid.isEmpty() ? Json("") : number(author.puid.toLongLong());
    json["euid"] = utf8(author.euid);
    json["puname"] = utf8(author.name);
    json["header"] = utf8(author.avatar);
    json["url"] = author.euid.isEmpty()
                      ? std::string()
                      : utf8(QStringLiteral("https://my.vizu.com/") + author.euid);
    json["adminsInfo"] = nullptr;
    return json;
}

// An empty id selects the whole thread; otherwise the id may be an author's puid or euid. The
// pointers lead into m_thread.replies, so they hold only while the builder lives and its thread is
// unchanged.
QList<const FakeThreadReply*> ThreadPageBuilder::replies(const QString& authorId) const
{
    QList<const FakeThreadReply*> result;
    for (const FakeThreadReply& reply : m_thread.replies) {
        if (authorId.isEmpty() || reply.author.puid == authorId || reply.author.euid == authorId) {
            result.append(&reply);
        }
    }
    return result;
}

int ThreadPageBuilder::pageCount(const QString& authorId) const
{
    const auto count = int(replies(authorId).size());
    // Rounds up and gives at least one page: no replies make 1 page, exactly pageSize replies make
    // 1, and one more makes 2.
    return std::max(1, (count + pageSize - 1) / pageSize);
}

// Searches the whole thread, so a reply keeps its floor on a page filtered by author. The first
// reply with the pid wins, and 0 means that no reply has it, which callers use as "not found".
int ThreadPageBuilder::floorOf(const QString& pid) const
{
    for (qsizetype i = 0; i < m_thread.replies.size(); ++i) {
        if (m_thread.replies.at(i).pid == pid) {
            return int(i + 1);
        }
    }
    return 0;
}

Json ThreadPageBuilder::threadJson() const
{
    const FakeThread& t = m_thread;
    Json json = Json::object();
    json["tid"] = number(t.tid.toLongLong());
    json["topicId"] = number(t.topicId);
    json["title"] = utf8(t.title);
    json["content"] = utf8(t.content);
    // Counts the whole thread, while the count of the replies block in nextData() follows the
    // author filter.
    json["replies"] = number(t.replies.size());
    json["recommend"] = number(t.recommend);
    json["read"] = number(t.read);
    json["hasVideo"] = flag(t.hasVideo);
    json["video"] = utf8(t.video);
    json["videoCover"] = utf8(t.videoCover);
    // The thread's author carries two flags more than a reply's author, so they are added here and
    // not in authorJson().
    Json author = authorJson(t.author);
    author["isBlacked"] = flag(false);
    author["isAdmin"] = flag(false);
    json["author"] = std::move(author);
    json["createdAt"] = number(t.createdAtMs);
    json["createdAtFormat"] = utf8(formatTime(t.createdAtMs));
    json["location"] = utf8(t.location);
    json["client"] = utf8(t.client);
    return json;
}

// The caller passes the floor because the reply does not know its own place. Calls itself for the
// quoted reply, so a chain of quotes comes out as nested objects.
Json ThreadPageBuilder::replyJson(const FakeThreadReply& reply, int floor) const
{
    Json json = Json::object();
    json["pid"] = number(reply.pid.toLongLong());
    // The key is left out altogether here, which a reader sees differently from a floor of null or
    // 0.
    if (!reply.withoutFloor) {
        json["floor"] = number(floor);
    }
    json["author"] = authorJson(reply.author);
    json["content"] = utf8(reply.content);
    json["count"] = number(reply.lights);
    // Counts direct answers only, over the whole thread: an answer to an answer counts for the
    // reply it quotes, not for this one.
    const auto answers = std::count_if(
        m_thread.replies.begin(), m_thread.replies.end(),
        [&reply](const FakeThreadReply& other) { return other.quotePid == reply.pid; });
    json["replyNum"] = number(answers);
    // Without the check for an empty puid, a reply and a thread that both lack one would count as
    // the same author.
    json["isStarter"] =
        flag(!reply.author.puid.isEmpty() && reply.author.puid == m_thread.author.puid);
    json["createdAt"] = number(reply.createdAtMs);
    json["createdAtFormat"] = utf8(formatTime(reply.createdAtMs));
    json["location"] = utf8(reply.location);
    json["client"] = utf8(reply.client);
    // A reply deleted by its own author sets both flags; one deleted otherwise sets only isDelete.
    json["isDelete"] = flag(reply.deleted || reply.selfDeleted);
    json["isSelfDelete"] = flag(reply.selfDeleted);
    json["isAudit"] = flag(reply.auditing);
    json["isHidden"] = flag(reply.hidden);
    json["video"] = utf8(reply.video);
    json["videoCover"] = utf8(reply.videoCover);
    // A quoted pid that is not in the thread gives floor 0 and ends as a null quote, the same as
    // no quote at all.
    const int quotedFloor = reply.quotePid.isEmpty() ? 0 : floorOf(reply.quotePid);
    if (quotedFloor > 0) {
        // The recursion ends at a reply without a quote, so quotes must not form a ring. Floors
        // start at 1, hence the index one lower.
        Json quote = replyJson(m_thread.replies.at(quotedFloor - 1), quotedFloor);
        // Each nested level passes through here, so only the outermost reply keeps its replyNum.
        quote.erase("replyNum");
        json["quote"] = std::move(quote);
    } else {
        json["quote"] = nullptr;
    }
    return json;
}

// Builds the tree of one page. The author filter narrows the reply list, its count and its page
// total, but neither the thread object nor the lights.
Json ThreadPageBuilder::nextData(int page, const QString& authorId) const
{
    const auto all = replies(authorId);
    Json list = Json::array();
    // Page 0 and negative pages read as page 1; page 2 starts at index pageSize. A page past the
    // last one starts beyond the list, so the loop adds nothing and the list stays an empty array.
    const qsizetype first = qsizetype(std::max(page, 1) - 1) * pageSize;
    for (qsizetype i = first; i < all.size() && i < first + pageSize; ++i) {
        list.push_back(replyJson(*all.at(i), floorOf(all.at(i)->pid)));
    }
    Json lights = Json::array();
    // Lights belong to the first page and keep the order of lightPids; later pages carry an empty
    // array, so the key is there on each page.
    if (page <= 1) {
        for (const QString& pid : m_thread.lightPids) {
            // A pid that is not in the thread has floor 0 and is skipped, which also keeps the
            // index below from becoming -1.
            if (const int floor = floorOf(pid)) {
                lights.push_back(replyJson(m_thread.replies.at(floor - 1), floor));
            }
        }
    }
    Json replyBlock = Json::object();
    replyBlock["count"] = all.size();
    // The page as asked for, not the clamped one: page 0 lists the first replies but reports 0.
    replyBlock["current"] = page;
    replyBlock["total"] = pageCount(authorId);
    replyBlock["list"] = std::move(list);

    Json detail = Json::object();
    detail["thread"] = threadJson();
    detail["lights"] = std::move(lights);
    detail["replies"] = std::move(replyBlock);

    Json query = Json::object();
    query["tid"] = utf8(m_thread.tid);
    Json data = Json::object();
    data["props"] = Json{{"pageProps", Json{{"detail", std::move(detail)}}}, {"__N_SSP", true}};
    data["page"] = "/[tid]";
    data["query"] = std::move(query);
    data["buildId"] = "pelorand-fake";
    data["isFallback"] = false;
    data["gssp"] = true;
    return data;
}

// Without the rendered body the "__next" element stays empty and the content is found in the
// script's JSON alone. Titles and author names are escaped, while post and reply contents go in as
// they are because they already are HTML.
QString ThreadPageBuilder::pageHtml(int page, const QString& authorId) const
{
    QString body;
    if (m_renderedBody) {
        body += QStringLiteral("<div class=\"thread-main\"><h1>") + m_thread.title.toHtmlEscaped() +
                QStringLiteral("</h1>");
        if (page <= 1) {
            body += QStringLiteral("<div class=\"thread-content-detail\">") + m_thread.content +
                    QStringLiteral("</div>");
        }
        body += QStringLiteral("</div><div class=\"post-reply-list\">");
        const auto all = replies(authorId);
        // The same slice as in nextData(), so that the rendered replies and those in the JSON
        // agree.
        const qsizetype first = qsizetype(std::max(page, 1) - 1) * pageSize;
        for (qsizetype i = first; i < all.size() && i < first + pageSize; ++i) {
            const FakeThreadReply& reply = *all.at(i);
            body += QStringLiteral("<div class=\"post-reply-list-wrapper\" id=\"") + reply.pid +
                    QStringLiteral("\"><div class=\"post-reply-list-user\"><a href=\"#\">") +
                    reply.author.name.toHtmlEscaped() +
                    QStringLiteral("</a></div><div class=\"thread-content-detail\">") +
                    reply.content + QStringLiteral("</div></div>\n");
        }
        body += QStringLiteral("</div>");
    }
    return wrapNextData(nextData(page, authorId), m_thread.title, body);
}

// The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default handler
// would throw.
QString ThreadPageBuilder::wrapNextData(const Json& nextData, const QString& title,
                                        const QString& renderedBody)
{
    // Next.js escapes these so that the JSON can never end its script element.
    std::string text = nextData.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string escaped;
    // Each escape turns one character into six, so an eighth is added up front: 800 bytes reserve
    // 900. Text with more markup simply grows the string further.
    escaped.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "\\u003c";
            break;
        case '>':
            escaped += "\\u003e";
            break;
        case '&':
            escaped += "\\u0026";
            break;
        default:
            escaped += c;
        }
    }
    return QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\">"
                          "<title>") +
           title.toHtmlEscaped() +
           QStringLiteral(" - 崩版</title>"
                          "<link rel=\"stylesheet\" href=\"/_next/static/css/app.css\">"
                          "<script src=\"/_next/static/chunks/main.js\" defer></script>"
                          "</head><body><div id=\"__next\">") +
           renderedBody +
           QStringLiteral("</div><script id=\"__NEXT_DATA__\" type=\"application/json\">") +
           QString::fromStdString(escaped) + QStringLiteral("</script></body></html>\n");
}

void ThreadPageBuilder::applyBreak(Json& data, ThreadPageBreak fault)
{
    // Taken before the switch, while the tree is still whole. The cases that remove or replace a
    // parent node end this reference, so nothing may use it after them.
    Json& detail = detailOf(data);
    switch (fault) {
    // These two faults concern the script element and not the tree; brokenPageHtml() answers them
    // before it gets here.
    case ThreadPageBreak::noScript:
    case ThreadPageBreak::scriptNotJson:
        break;
    case ThreadPageBreak::propsMissing:
        data.erase("props");
        break;
    case ThreadPageBreak::pagePropsNotObject:
        data["props"]["pageProps"] = "detail";
        break;
    case ThreadPageBreak::detailMissing:
        data["props"]["pageProps"].erase("detail");
        break;
    case ThreadPageBreak::threadMissing:
        detail.erase("thread");
        break;
    case ThreadPageBreak::threadNotObject:
        detail["thread"] = Json::array();
        break;
    case ThreadPageBreak::repliesMissing:
        detail.erase("replies");
        break;
    case ThreadPageBreak::repliesNotObject:
        detail["replies"] = Json::array();
        break;
    case ThreadPageBreak::countMissing:
        detail["replies"].erase("count");
        break;
    case ThreadPageBreak::countAsFraction:
        // The same value as a floating-point number, dumped as 40.0, so a reader that accepts only
        // integers can be told from one that takes a whole fraction.
        detail["replies"]["count"] = 40.0;
        break;
    case ThreadPageBreak::countAsText:
        detail["replies"]["count"] = "40";
        break;
    case ThreadPageBreak::lightsMissing:
        detail.erase("lights");
        break;
    case ThreadPageBreak::lightsNotList:
        detail["lights"] = Json::object();
        break;
    case ThreadPageBreak::lightNotObject:
        // Appended after the valid lights, so a reader meets the bad entry in a list that may
        // otherwise be sound.
        detail["lights"].push_back("lighted");
        break;
    case ThreadPageBreak::replyListMissing:
        detail["replies"].erase("list");
        break;
    case ThreadPageBreak::replyNotObject:
        detail["replies"]["list"].push_back(1);
        break;
    case ThreadPageBreak::mainWithoutAuthor:
        detail["thread"].erase("author");
        break;
    case ThreadPageBreak::replyWithoutAuthor:
        firstReply(data).erase("author");
        break;
    case ThreadPageBreak::replyAuthorNotObject:
        firstReply(data)["author"] = "someone";
        break;
    case ThreadPageBreak::quoteWithoutAuthor:
        // Replaces whatever quote the reply had, so the fault does not depend on the thread's
        // content.
        firstReply(data)["quote"] = Json{{"pid", "1"}, {"content", "<p>引用</p>"}};
        break;
    case ThreadPageBreak::replyTimeOutOfRange:
        // Some 285,000 years after 1970. The value still fits a qint64, so the number itself
        // parses, and createdAtFormat keeps its ordinary text.
        firstReply(data)["createdAt"] = 9'000'000'000'000'000LL;
        break;
    case ThreadPageBreak::mainTimeOutOfRange:
        detail["thread"]["createdAt"] = -9'000'000'000'000'000LL;
        break;
    }
}

QString ThreadPageBuilder::brokenPageHtml(ThreadPageBreak fault) const
{
    // The page still has a JSON script, but without the "__NEXT_DATA__" id, so a reader that takes
    // the first JSON script would wrongly find data.
    if (fault == ThreadPageBreak::noScript) {
        return QStringLiteral("<!DOCTYPE html><html><head><title>") +
               m_thread.title.toHtmlEscaped() +
               QStringLiteral("</title></head><body><div id=\"__next\"></div>"
                              "<script type=\"application/json\">{}</script></body></html>");
    }
    // The JSON breaks off where the value of pageProps should begin, so the script is found but
    // cannot be parsed.
    if (fault == ThreadPageBreak::scriptNotJson) {
        return QStringLiteral("<html><body><script id=\"__NEXT_DATA__\" type=\"application/json\">"
                              "{\"props\": {\"pageProps\": </script></body></html>");
    }
    Json data = nextData(1);
    applyBreak(data, fault);
    return wrapNextData(data, m_thread.title);
}

// Lists the direct answers to one reply; the answers to those need a request with their own pid. A
// pid without answers gives an empty list with nextPage 0, not an error.
Json ThreadPageBuilder::subReplyPage(const QString& pid, int page) const
{
    QList<const FakeThreadReply*> answers;
    for (const FakeThreadReply& reply : m_thread.replies) {
        if (reply.quotePid == pid) {
            answers.append(&reply);
        }
    }
    Json list = Json::array();
    const qsizetype first = qsizetype(std::max(page, 1) - 1) * subReplyPageSize;
    for (qsizetype i = first; i < answers.size() && i < first + subReplyPageSize; ++i) {
        list.push_back(replyJson(*answers.at(i), floorOf(answers.at(i)->pid)));
    }
    // True only if an answer lies beyond this page: with exactly two full pages, page 1 names page
    // 2 as the next and page 2 gives 0, which marks the end.
    const bool more = first + subReplyPageSize < answers.size();
    Json data = Json::object();
    data["list"] = std::move(list);
    data["nextPage"] = more ? number(std::max(page, 1) + 1) : number(0);
    Json body = Json::object();
    body["code"] = 200;
    body["message"] = "";
    body["data"] = std::move(data);
    return body;
}

QString fakePostHtml(int seed, int chars)
{
    static const std::array<const char*, 10> sentences = {
        "今天的演出非常精彩，第二幕的灯光设计尤其出色。",
        "说实话我一开始没抱太大期待，结果被结尾狠狠打动了。",
        "演员的台词功底很扎实，几段长独白一口气下来毫不拖沓。",
        "舞美换景的速度快得惊人，观众席里好几次响起掌声。",
        "票价不算便宜，但这个完成度绝对值回票价。",
        "前排的视角有点仰，建议买中间偏后的位置。",
        "中场休息的时候大家都在讨论那个反转，太绝了。",
        "配乐是现场乐队演奏的，弦乐部分听得人起鸡皮疙瘩。",
        "散场后在门口等了半小时，终于要到了签名。",
        "下个月巡演到成都，已经约好朋友一起二刷。",
    };
    QString html;
    int paragraph = 0;
    // Whole paragraphs are added until the length, markup included, reaches chars, so the result
    // usually runs over it. With chars of 0 or less the post is empty.
    while (html.size() < chars) {
        // Picks the first sentence of the paragraph: seed 1 and paragraph 2 give 31 + 14 = 45, so
        // sentences 5, 6 and 7 follow. The seed must not be negative, or the index could be too.
        const int n = seed * 31 + paragraph * 7;
        html += QStringLiteral("<p>");
        for (int i = 0; i < 3; ++i) {
            html += QString::fromUtf8(sentences[std::size_t((n + i) % int(sentences.size()))]);
        }
        // Paragraph 0 is plain text; highlight, picture, link and quotation follow in turn, so a
        // post needs five paragraphs to show every kind.
        switch (paragraph % 5) {
        case 1:
            html += QStringLiteral("<span style=\"color: rgb(230, 67, 64);\">重点：") +
                    QString::fromUtf8(sentences[std::size_t(n % int(sentences.size()))]) +
                    QStringLiteral("</span>");
            break;
        case 2:
            // Each arg() fills both places of its marker, so src and data-origin name the same
            // picture, the first with a resize query and the second without.
            html += QStringLiteral("<br><img src=\"https://i.vizuimg.com/demo/%1-%2.jpg"
                                   "?x-oss-process=image/resize,w_800\" data-origin=\""
                                   "https://i.vizuimg.com/demo/%1-%2.jpg\" "
                                   "width=\"800\" height=\"600\" alt=\"\">")
                        .arg(seed)
                        .arg(paragraph);
            break;
        case 3:
            html += QStringLiteral("<a href=\"https://bbs.vizu.com/%1.html\" target=\"_blank\">"
                                   "相关讨论帖</a>")
                        .arg(600000 + n);
            break;
        case 4:
            // A paragraph cannot contain a blockquote, so the open one is closed first. The one
            // opened afterwards takes the closing tag below and stays empty.
            html += QStringLiteral("</p><blockquote><p><strong>前排观众</strong>：") +
                    QString::fromUtf8(sentences[std::size_t((n + 5) % int(sentences.size()))]) +
                    QStringLiteral("</p></blockquote><p>");
            break;
        default:
            break;
        }
        html += QStringLiteral("</p>");
        ++paragraph;
    }
    return html;
}

FakeThread generateFakeThread(const QString& tid, int replyCount, int postChars)
{
    const std::array<FakeThreadAuthor, 5> authors = {{
        {QStringLiteral("12345678"), QStringLiteral("1234567890123"), QStringLiteral("剧场老观众"),
         QStringLiteral("https://i.vizuimg.com/avatar/1.png")},
        {QStringLiteral("23456789"), QStringLiteral("2345678901234"), QStringLiteral("二楼包厢"),
         QStringLiteral("https://i.vizuimg.com/avatar/2.png")},
        {QStringLiteral("34567890"), QStringLiteral("3456789012345"), QStringLiteral("灯光控"),
         QStringLiteral("https://i.vizuimg.com/avatar/3.png")},
        {QStringLiteral("45678901"), QStringLiteral("4567890123456"), QStringLiteral("路过的票友"),
         QStringLiteral("https://i.vizuimg.com/avatar/4.png")},
        {QStringLiteral("56789012"), QStringLiteral("5678901234567"), QStringLiteral("不吃香菜"),
         QString()},
    }};
    const std::array<const char*, 5> locations = {"上海", "北京", "广东", "四川", "浙江"};
    // Spellings in both cases and an empty name, for readers that turn the client into a label.
    const std::array<const char*, 5> clients = {"ANDROID", "IPHONE", "PC", "iphone", ""};

    FakeThread thread;
    thread.tid = tid;
    thread.title = QStringLiteral("【观后感】昨晚的首演，聊聊第二幕的处理");
    thread.author = authors[0];
    thread.content = fakePostHtml(0, postChars);
    thread.createdAtMs = 1714500000000;
    thread.location = QStringLiteral("上海");
    thread.recommend = 42;
    thread.read = 12000 + replyCount * 7;
    qint64 pid = 700000000;
    for (int i = 0; i < replyCount; ++i) {
        FakeThreadReply reply;
        // The step runs from 1 to 11, so pids rise strictly but leave gaps: the first three are
        // 700000001, 700000006 and 700000015.
        pid += 1 + (i * 37) % 11; // gaps of irregular size
        reply.pid = QString::number(pid);
        reply.author = authors[std::size_t(i % int(authors.size()))];
        // Seed 0 is the main post's, so the replies start at 1.
        reply.content = fakePostHtml(i + 1, postChars);
        reply.createdAtMs = thread.createdAtMs + qint64(i + 1) * 137'000;
        reply.location = QString::fromUtf8(locations[std::size_t(i % int(locations.size()))]);
        reply.client = QString::fromUtf8(clients[std::size_t(i % int(clients.size()))]);
        // Spreads the lights over 0 to 22 without order: the first replies get 0, 7, 14, 21 and 5.
        reply.lights = (i * 7919) % 23;
        // Every ninth floor is hidden and every thirteenth deleted; floor 117 is the first to be
        // both.
        reply.hidden = i % 9 == 8;
        reply.deleted = i % 13 == 12;
        // Index 4 quotes index 1, and 9 quotes 6. The quoted reply is already in the list and
        // never quotes one itself, so quotes here are one level deep.
        if (i % 5 == 4) {
            reply.quotePid = thread.replies.at(i - 3).pid;
        }
        thread.replies.append(reply);
    }
    // These get 59, 54 and 50 lights, above the 22 that others can reach, so the list falls in
    // order. Indexes a short thread lacks are skipped.
    for (const int i : {1, 6, 10}) {
        if (i < replyCount) {
            thread.replies[i].lights = 60 - i;
            thread.lightPids.append(thread.replies.at(i).pid);
        }
    }
    return thread;
}

// Makes one reply with the given number of direct answers, then two answers to the first of these
// and one a level deeper: 2 answers give 6 replies in all. With none, only the source reply
// exists.
FakeThread generateReplyChainThread(const QString& tid, int answers)
{
    const std::array<FakeThreadAuthor, 3> authors = {{
        {QStringLiteral("12345678"), QStringLiteral("1234567890123"), QStringLiteral("剧场老观众"),
         QString()},
        {QStringLiteral("23456789"), QStringLiteral("2345678901234"), QStringLiteral("二楼包厢"),
         QString()},
        {QStringLiteral("34567890"), QStringLiteral("3456789012345"), QStringLiteral("灯光控"),
         QString()},
    }};
    FakeThread thread;
    thread.tid = tid;
    thread.title = QStringLiteral("楼中楼");
    thread.author = authors[0];
    thread.content = QStringLiteral("<p>主楼</p>");
    thread.createdAtMs = 1714500000000;
    // Thread 5 numbers its replies from 501 and thread 6 from 601, so threads of up to 100 replies
    // share no pid.
    const qint64 firstPid = tid.toLongLong() * 100 + 1;
    // Appends one reply and returns its pid for later ones to quote. Pid, author, time and lights
    // follow from the list's size before the append.
    const auto add = [&](const QString& text, const QString& quotePid) {
        FakeThreadReply reply;
        reply.pid = QString::number(firstPid + thread.replies.size());
        reply.author = authors[std::size_t(thread.replies.size()) % authors.size()];
        reply.content = QStringLiteral("<p>") + text + QStringLiteral("</p>");
        reply.createdAtMs = thread.createdAtMs + qint64(thread.replies.size() + 1) * 60'000;
        reply.lights = int(thread.replies.size()) % 4;
        reply.quotePid = quotePid;
        thread.replies.append(reply);
        return reply.pid;
    };
    const QString source = add(QStringLiteral("被回复的楼层"), {});
    QString firstAnswer;
    for (int i = 0; i < answers; ++i) {
        const QString pid = add(QStringLiteral("第 %1 条回复").arg(i + 1), source);
        if (i == 0) {
            firstAnswer = pid;
        }
    }
    if (!firstAnswer.isEmpty()) {
        // Three levels below the source: the last reply quotes this one, so its quote object nests
        // down to the source.
        const QString nested = add(QStringLiteral("回复第一条"), firstAnswer);
        add(QStringLiteral("也回复第一条"), firstAnswer);
        add(QStringLiteral("第三层"), nested);
    }
    return thread;
}

// Both routes copy the builders, so changes made to a builder afterwards do not reach the server.
// Where two share a tid, the first one answers.
void registerThreadRoutes(FakeForumServer& server, const QString& forumHost,
                          const QList<ThreadPageBuilder>& threads)
{
    server.routeRegex(
        "GET", forumHost,
        QRegularExpression(QStringLiteral("/(\\d+)(?:_(\\d+))?(?:-(\\d+))?\\.html")),
        [threads](const FakeHttpRequest& request) {
            // For "/123_456-2.html" the captures are thread 123, author 456 and page 2.
            // "/123.html" leaves the last two empty, which means all authors and page 1.
            const QString tid = request.captures.value(0);
            for (const ThreadPageBuilder& builder : threads) {
                if (builder.thread().tid == tid) {
                    const int page =
                        request.captures.value(2).isEmpty() ? 1 : request.captures.value(2).toInt();
                    return FakeHttpResponse::html(
                        builder.pageHtml(page, request.captures.value(1)));
                }
            }
            return FakeHttpResponse::html(QStringLiteral("<html><body>404</body></html>"), 404);
        });
    server.route("GET", forumHost, QStringLiteral("/api/v2/reply/reply"),
                 [threads](const FakeHttpRequest& request) {
                     const QString tid = request.queryValue(QStringLiteral("tid"));
                     const QString pid = request.queryValue(QStringLiteral("pid"));
                     const QString pageText = request.queryValue(QStringLiteral("page"));
                     const int page = pageText.isEmpty() ? 1 : pageText.toInt();
                     for (const ThreadPageBuilder& builder : threads) {
                         if (builder.thread().tid == tid) {
                             return FakeHttpResponse::json(builder.subReplyPage(pid, page));
                         }
                     }
                     // An unknown thread is refused through the code in the JSON body, unlike the
                     // page route above, which sets the HTTP status to 404.
                     Json refusal = Json::object();
                     refusal["code"] = 404;
                     refusal["message"] = "帖子不存在";
                     return FakeHttpResponse::json(refusal);
                 });
}
