#include "demo_messages.h"
#include "models/mention/mention_light.h"
#include "models/mention/mention_page.h"
#include "models/mention/mention_reply.h"
#include "models/model_parsing.h"
#include "models/private_message/private_message_detail.h"
#include "models/vote/vote.h"
#include "network/app_http_client.h"
#include "network/http_client.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_send_service.h"
#include "services/private_message/private_message_service_helper.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_message_routes.h"
#include "support/fake_user_home_routes.h"
#include "utils/json.h"
#include "utils/php_serialized_decoder.h"
#include "viewModels/message/private_message_detail_view_model.h"

#include <benchmark/benchmark.h>

namespace {

// A thread page sized document: twenty floors with authors, Chinese HTML and counters,
// repeated until it reaches about 300 KB.
QByteArray threadPageJson()
{
    Json floors = Json::array();
    int pid = 1000;
    // The size is taken before each floor is added, so the array ends at 300,000 bytes or just
    // above, by less than one floor. Dumping the whole array every round is slow, but it happens
    // before any timing.
    while (json::dump(floors).size() < 300'000) {
        Json floor = Json::object();
        floor["pid"] = std::to_string(pid++);
        floor["author"] = {{"puid", 12345678},
                           {"puname", "剧场老观众"},
                           {"euid", "1234567890123"},
                           {"header", "https://img.vizu.com/avatar/a.png"}};
        floor["content"] = "<p>今天的演出非常精彩，第二幕的灯光设计尤其出色。<img "
                           "src=\"https://img.vizu.com/p/1.jpg\" width=\"640\" height=\"480\"></p>";
        // A string and not a number, so parseInt in the benchmark has text to convert.
        floor["lightCount"] = "12";
        floor["createdAt"] = 1700000000000LL;
        floor["isHidden"] = 0;
        floor["score"] = 4.5;
        floors.push_back(std::move(floor));
    }
    // A pair of a string and a value in braces becomes an object key, so this nests props,
    // pageProps, detail and replies. BM_ParseThreadJson walks the same path, and the two must
    // change together.
    Json page = {{"props", {{"pageProps", {{"detail", {{"replies", floors}}}}}}}};
    return json::dump(page);
}

void BM_ParseThreadJson(benchmark::State& state)
{
    const QByteArray document = threadPageJson();
    for (auto _ : state) {
        const Json parsed = json::parse(document);
        qint64 sum = 0;
        // Indexing a const document cannot add a missing key, so every name on this path must
        // exist in what threadPageJson built.
        for (const Json& floor : parsed["props"]["pageProps"]["detail"]["replies"]) {
            sum += model_parsing::parseInt(json::member(floor, "lightCount"));
            benchmark::DoNotOptimize(model_parsing::parseString(json::member(floor, "content")));
        }
        // The sum is used here so that the parseInt calls above cannot be dropped as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["document_kb"] = double(document.size()) / 1024.0;
}
BENCHMARK(BM_ParseThreadJson)->Unit(benchmark::kMillisecond);

// A poll answer with this many text options.
QByteArray pollJson(int options)
{
    Json list = Json::array();
    for (int sort = 1; sort <= options; ++sort) {
        list.push_back({{"sort", sort},
                        {"content", "候选名字 " + std::to_string(sort)},
                        {"optionVoteCount", sort % 97},
                        {"attachment", "null"}});
    }
    // The totals are fixed and do not follow the number of options.
    Json data = {{"title", "从三千个候选名字里选出新吉祥物的名字"},
                 {"userOptionLimit", 5},
                 {"userCount", 1234},
                 {"voteCount", 150'000},
                 {"canVote", true},
                 {"voteDetailList", list},
                 {"userVoteRecordList", nullptr},
                 {"endTimeStr", "2099-01-01 00:00:00"},
                 {"end", false},
                 {"votingType", 0}};
    return json::dump(Json{{"code", 200}, {"msg", "success"}, {"data", data}});
}

void BM_ParseVote(benchmark::State& state)
{
    const QByteArray document = pollJson(int(state.range(0)));
    for (auto _ : state) {
        // Both steps are timed: the text into a Json tree, then the tree into a Vote.
        const Json parsed = json::parse(document);
        benchmark::DoNotOptimize(Vote::fromJson(json::member(parsed, "data")));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["document_kb"] = double(document.size()) / 1024.0;
}
// The second size is ten times the first, so a time that grows by much more than ten shows work
// that is not linear in the options.
BENCHMARK(BM_ParseVote)->Arg(3'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

// One object with many keys, as a hostile answer may send.
void BM_ParseWideObject(benchmark::State& state)
{
    QByteArray document = "{";
    for (int i = 0; i < state.range(0); ++i) {
        // The comma goes before every key but the first. Three keys give {"k0":0,"k1":0,"k2":0},
        // with no key repeated.
        document += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    }
    document += '}';
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::parse(document));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_ParseWideObject)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A feed answer of 100 items, each as the forum sends it, with texts long enough that a light
// page weighs about 300 KB.
QByteArray feedPage(bool light)
{
    // The sentence has 24 characters of three UTF-8 bytes each, so 14 copies are 1,008 bytes and 4
    // copies are 288. Each item gets the text twice, once through the fake item and once as its
    // quote below.
    const QString text =
        QStringLiteral("这一段剧情写得真好，第二幕的灯光和配乐尤其出色。").repeated(light ? 14 : 4);
    Json items = Json::array();
    for (int i = 0; i < 100; ++i) {
        Json item = light ? fakeMentionLightItem(1000 + i, 62810007, 6281000701 + i, text)
                          : fakeMentionReplyItem(1000 + i, 62810007, 6281000701 + i, text);
        if (light) {
            Json operators = Json::array();
            for (int k = 0; k < 4; ++k) {
                operators.push_back({{"uid", 3300 + k},
                                     {"username", "点灯的观众"},
                                     {"spaceUrl", "https://my.vizu.com/3300"},
                                     {"optHeader", "https://img.vizu.com/avatar/a.png"},
                                     {"certIconUrl", nullptr},
                                     {"certTitle", nullptr}});
            }
            item["operators"] = operators;
            item["post"]["quoteInfo"] = json::toStd(text);
        } else {
            item["quoteContent"] = json::toStd(text);
            // The outermost braces make an array of one picture. Without them the pairs would
            // become a single object.
            item["pics"] = {{{"url", "https://pic.vizu.com/p/1.jpg"},
                             {"is_gif", 0},
                             {"width", 640},
                             {"height", 480}}};
        }
        items.push_back(std::move(item));
    }
    return json::dump(Json{{"data",
                            {{"pageStr", "next"},
                             {"hasNextPage", true},
                             {"newList", Json::array()},
                             {"hisList", items}}}});
}

// The item type also chooses the body: MentionLight gets the light page and any other type the
// reply page. A third type would need its own branch in feedPage.
template <typename T>
void BM_ReadFeedPage(benchmark::State& state)
{
    const QByteArray body = feedPage(std::is_same_v<T, MentionLight>);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MentionPage<T>::fromBody(body));
    }
    state.counters["page_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK_TEMPLATE(BM_ReadFeedPage, MentionLight)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadFeedPage, MentionReply)->Unit(benchmark::kMillisecond);

// Answers every conversation page from memory at once, so that only the view model's own work
// is measured.
class ReadyDetailService final : public PrivateMessageDetailService {
public:
    ReadyDetailService(AppHttpClient& client, QList<PrivateMessageDetail> pages)
        : PrivateMessageDetailService(client)
        , m_pages(std::move(pages))
    {}

    // Pages count from 1 and the list from 0, so page 1 is index 0 and page 100 is index 99. A
    // page outside the list breaks the precondition of at(). With no co_await inside, the task is
    // already finished when the call returns.
    QCoro::Task<PrivateMessageDetail> getDetail(qint64 page, qint64) override
    {
        co_return m_pages.at(qsizetype(page - 1));
    }

private:
    QList<PrivateMessageDetail> m_pages;
};

// The demo's 1,000-message conversation, read page by page (100 pages of 10) as the fake forum
// answers them: the merges of all pages into the conversation, on the UI thread.
void BM_MergeLongConversation(benchmark::State& state)
{
    FakeMessageState demo;
    fillDemoMessages(demo, QStringLiteral("vizu.test"));
    // Refers into demo, which must outlive the building of the pages.
    const FakeMessageState::Conversation& conversation =
        *demo.conversation(demoLongConversationPuid);
    QList<PrivateMessageDetail> pages;
    for (qint64 page = 1; page <= 100; ++page) {
        Json list = Json::array();
        // Pages go backwards through the conversation while each page keeps its ascending order:
        // page 1 holds positions 990 to 999, page 100 holds 0 to 9.
        for (qint64 i = 1000 - page * 10; i < 1010 - page * 10; ++i) {
            list.push_back(conversation.messages.at(qsizetype(i)));
        }
        // isEnd is 1 on page 100 alone. That page still names 101 as its next, which the service
        // does not hold, so loading has to stop at the end mark.
        const Json data{{"isSystem", 0},
                        {"unread", 0},
                        {"isban", 0},
                        {"pmDetailList", list},
                        {"loginPuid", 10086},
                        {"page",
                         {{"pageNum", page},
                          {"pageSize", 10},
                          {"total", 1000},
                          {"isEnd", page == 100 ? 1 : 0},
                          {"nextPage", page + 1},
                          {"totalPage", 100}}},
                        {"interval", 0}};
        pages.append(PrivateMessageDetail::fromJson(data));
    }
    // Needed by the base class constructor; the overridden getDetail sends nothing through it.
    AppHttpClient client(ForumEndpoints::production(),
                         std::vector<std::shared_ptr<RequestInterceptor>>());
    ReadyDetailService service(client, pages);
    for (auto _ : state) {
        // A new model each time, so every iteration merges all the pages into an empty
        // conversation. Its construction and destruction are part of the time.
        PrivateMessageDetailViewModel model(service, nullptr, nullptr, nullptr,
                                            demoLongConversationPuid);
        QCoro::Task<> first = model.init();
        // Nothing here awaits the tasks or runs an event loop. The loop relies on each loadMore
        // being finished when it returns; a service that really waited would leave it spinning.
        while (!model.hasReachedEnd()) {
            QCoro::Task<> more = model.loadMore();
        }
        benchmark::DoNotOptimize(model.detail()->pmDetailList.size());
        // A load that stopped early would look fast, so a short conversation is reported as an
        // error instead of a time.
        if (model.detail()->pmDetailList.size() != 1000) {
            state.SkipWithError("the conversation did not load whole");
        }
    }
}
BENCHMARK(BM_MergeLongConversation)->Unit(benchmark::kMillisecond);

// A client that accepts every message at once.
class AcceptingClient final : public HttpClient {
public:
    // Reads the body's size so that the compiler cannot discard the body, then gives the same
    // successful answer to every request without suspending.
    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        benchmark::DoNotOptimize(request.body.size());
        HttpResponse response;
        response.statusCode = 200;
        response.body = QByteArrayLiteral(R"({"code":1,"internalCode":"PC000000","msg":"ok"})");
        co_return response;
    }
};

// A text send's own work besides the wait: the body written and the answer read.
void BM_SendText(benchmark::State& state)
{
    AcceptingClient client;
    PrivateMessageSendService service(client, ForumEndpoints::production());
    // Outer blanks, a line break, Chinese text and a link, so the send has more than plain ASCII
    // to deal with.
    const QString text = QStringLiteral("  晚上一起看电影吗？\n第二行 https://example.org/  ");
    for (auto _ : state) {
        QCoro::Task<> sending = service.sendMessage(text, 2201);
        benchmark::DoNotOptimize(sending);
    }
}
BENCHMARK(BM_SendText)->Unit(benchmark::kMicrosecond);

// A user with the demo's lists: 70 threads, 45 replies (held, quoted, with pictures and a video,
// attributes of every form) and 40 recommends.
FakeUserHomeAccount benchUserHomeAccount()
{
    FakeUserHomeAccount account;
    account.euid = QStringLiteral("1234567890123");
    account.puid = 24681357;
    account.nickname = QStringLiteral("夜行者");
    account.avatar = QStringLiteral("https://i.vizuimg.com/avatar/1.png");
    account.followStatus = 2;
    FakeUserHomeState::fillDemoLists(account, 1, QStringLiteral("pic.vizu.com"));
    return account;
}

// A user page of about 200 KB as the user-space site serves it: head scripts and comments, a
// long body of markup, then the data script.
QByteArray userPage200Kb()
{
    const QByteArray page = FakeUserHomeState::userPage(benchUserHomeAccount());
    QByteArray filler;
    // Filler is added until it and the page together reach 204,800 bytes, so the result passes
    // that by at most one round. Every fortieth round, starting with the first, also adds a script
    // and a comment.
    for (int i = 0; filler.size() + page.size() < 200 * 1024; ++i) {
        if (i % 40 == 0) {
            filler +=
                "<script>window.__track && window.__track.push({id: " + QByteArray::number(i) +
                ", path: '/space/tabs'});</script>\n<!-- section " + QByteArray::number(i) +
                " -->\n";
        }
        filler += "<div class=\"post-item\"><a href=\"https://bbs.vizu.com/" +
                  QByteArray::number(62810000 + i) +
                  ".html\">剧场里的第二幕，灯光与配乐的讨论</a><span class=\"meta\">12 回复 · "
                  "3 亮</span></div>\n";
    }
    // The filler goes in just before the app element, so a reader scanning from the front passes
    // all of it before reaching that element. The marker must be present in the fake page, since
    // the position is used unchecked.
    const qsizetype at = page.indexOf("<div id=\"app\">");
    return page.left(at) + filler + page.mid(at);
}

void BM_ReadUserPage(benchmark::State& state)
{
    const QByteArray body = userPage200Kb();
    for (auto _ : state) {
        // The conversion from UTF-8 is inside the loop and counts as part of reading the page.
        benchmark::DoNotOptimize(UserHomeService::parseUserPage(QString::fromUtf8(body)));
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["page_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_ReadUserPage)->Unit(benchmark::kMillisecond);

// A replies page of 20 as the user-space site answers it, attributes included.
void BM_ReadRepliesPage(benchmark::State& state)
{
    const FakeUserHomeAccount account = benchUserHomeAccount();
    // The ordered type keeps keys in the order they were inserted, so the body has the key order
    // of the fake's replies and not an alphabetical one.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < UserHomeService::repliesPageSize; ++i) {
        // The account must have at least repliesPageSize replies, since at() does not accept an
        // index past the end.
        list.push_back(account.replies.at(i));
    }
    // maxTime is the createTime of the last reply listed, so the list must not be empty here.
    const nlohmann::ordered_json answer{
        {"data", {{"maxTime", list.back().at("createTime")}, {"replyWithQuoteDtoList", list}}}};
    const QByteArray body = QByteArray::fromStdString(answer.dump());
    for (auto _ : state) {
        const UserHomeRepliesPage page = UserHomeService::parseRepliesPage(body);
        if (page.rawCount != UserHomeService::repliesPageSize) {
            state.SkipWithError("the page did not read whole");
        }
        benchmark::DoNotOptimize(page);
    }
    state.counters["page_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_ReadRepliesPage)->Unit(benchmark::kMicrosecond);

// Reply attributes as the forum writes them, from the one-key form to a few keys of every type.
const QList<QByteArray>& forumAttributes()
{
    // Built on the first call and then shared, so decoding is timed without it. The number after
    // s: counts bytes, not characters: the two Chinese characters under tags are declared as 6.
    // Changing a text means changing its number, and adding a key means raising the count after
    // a:. The last entry is not a raw literal because its \x escapes would stay as plain text
    // there.
    static const QList<QByteArray> attributes = {
        R"(a:1:{s:12:"audit_status";i:1;})",
        R"(a:1:{s:12:"audit_status";i:0;})",
        R"(a:0:{})",
        R"(a:1:{s:12:"audit_status";s:1:"1";})",
        R"(a:2:{s:12:"audit_status";i:1;s:3:"ext";a:2:{i:0;s:3:"pic";i:1;d:0.5;}})",
        "a:6:{s:12:\"audit_status\";i:1;s:6:\"source\";s:7:\"android\";s:9:\"is_anonym\";b:0;"
        "s:5:\"score\";d:4.5;s:4:\"tags\";a:2:{i:0;s:6:\"\xe5\x89\xa7\xe5\x9c\xba\";i:1;"
        "s:6:\"\xe8\xa7\x82\xe5\x90\x8e\";}s:7:\"edit_at\";i:1765000000;}",
    };
    return attributes;
}

void BM_DecodeForumAttributes(benchmark::State& state)
{
    const QList<QByteArray>& attributes = forumAttributes();
    // One iteration decodes the whole list, so the bytes of all entries are summed once and
    // multiplied by the iterations at the end.
    qint64 bytes = 0;
    for (const QByteArray& attribute : attributes) {
        bytes += attribute.size();
    }
    for (auto _ : state) {
        for (const QByteArray& attribute : attributes) {
            benchmark::DoNotOptimize(PhpSerializedDecoder::decodeMap(attribute));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DecodeForumAttributes)->Unit(benchmark::kMicrosecond);

// Hostile attributes, each refused: a declared length of 2^62, a million declared elements,
// 100,000 levels, 64 KB of nested arrays.
QByteArray hostileAttribute(int row)
{
    // Rows 0 and 1 are tiny inputs whose declared sizes are far beyond what follows: one byte of
    // text, one pair. Row 2 really has its depth: 100,000 levels of 9 opening bytes and 1 closing
    // byte, plus N; in the middle, make 1,000,002 bytes.
    switch (row) {
    case 0:
        return R"(a:1:{s:4611686018427387904:"x";i:1;})";
    case 1:
        return "a:1000000:{i:0;i:0;}";
    case 2:
        return QByteArray("a:1:{i:0;").repeated(100'000) + "N;" + QByteArray("}").repeated(100'000);
    default: {
        // Each level costs 10 bytes and the innermost N; takes 2, so this is the deepest nesting
        // that still fits maxInputBytes. A limit of 65,536 would give 6,553 levels in 65,532
        // bytes. The size limit alone therefore does not refuse this row.
        const int levels = (PhpSerializedDecoder::maxInputBytes - 2) / 10;
        return QByteArray("a:1:{i:0;").repeated(levels) + "N;" + QByteArray("}").repeated(levels);
    }
    }
}

void BM_RefuseHostileAttribute(benchmark::State& state)
{
    const QByteArray input = hostileAttribute(int(state.range(0)));
    for (auto _ : state) {
        // Refusal arrives as an exception, so throwing and catching are part of the time. The
        // error line is reached when decodeMap returns normally. Another exception type is not
        // caught here and would end the run.
        try {
            benchmark::DoNotOptimize(PhpSerializedDecoder::decodeMap(input));
            state.SkipWithError("a hostile attribute was accepted");
        } catch (const PhpSerializedFormatException&) {
        }
    }
    state.counters["input_kb"] = double(input.size()) / 1024.0;
}
// DenseRange includes both ends, so rows 0 to 3 run, matching the switch in hostileAttribute. A
// new row needs a case there, ahead of the default, and a higher end here.
BENCHMARK(BM_RefuseHostileAttribute)
    ->ArgName("row")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond);

} // namespace

// Defines main, which runs the benchmarks registered above, so it stays outside the unnamed
// namespace and appears once in the program.
BENCHMARK_MAIN();
