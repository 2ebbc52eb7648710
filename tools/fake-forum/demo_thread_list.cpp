/*
 * Builds the board list, the pinned rows and the search hits of the fake forum from one set of
 * threads. Threads come from two sources: demoThreads, whose pages are not registered here, and
 * the tables below, which buildThread turns into full threads and serveThreadPages puts on the
 * server. Each is wrapped in a ListedThread, from which rowOf makes the list row and hitOf the
 * search hit, so counts and titles agree between list, search and page. Times are measured from
 * the fixed nowSeconds. registerDemoThreadList runs all this and returns the state of the list
 * routes.
 */
#include "demo_thread_list.h"

#include "demo_threads.h"

#include "support/fake_forum_server.h"
#include "support/fake_thread_list_routes.h"
#include "support/thread_page_builder.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <vector>

using OrderedJson = nlohmann::ordered_json;

namespace {

// 2024-05-01 21:00 in Shanghai, an hour after the newest demo thread.
constexpr qint64 nowSeconds = 1714568400;
constexpr qint64 theaterZone = 253;
// Table row i gets firstTid + i. The pinned rows start at 62820901, so the table has to stay
// within 900 rows to keep the tids distinct.
constexpr qint64 firstTid = 62820001;

struct DemoRow {
    const char* title;
    // 0 stands for the main board; rowOf then leaves the zone out of the row.
    qint64 zone;
    // Index passed to demoAuthor for the poster; buildThread also counts on from it to choose who
    // replies.
    int user;
    // "normal", "video" or "vote".
    const char* threadType;
    bool gif;
    bool essence;
    int replies;
    int recommends;
    const char* summary;
};

// Main board and theater rows, interleaved roughly as they were posted (newest first).
const std::vector<DemoRow>& demoListRows()
{
    // The position in this table matters: registerDemoThreadList derives the tid, the posting
    // time, the picture and the time of the last reply from it. A row inserted in the middle
    // shifts all of these for the rows after it.
    static const std::vector<DemoRow> demoRows = {
        {"[剧透]第三章结局那段反转，我到现在还没缓过来", theaterZone, 3, "normal", false, true, 34,
         58, "看到灯塔熄灭的那一刻整个人都愣住了，前面所有的温柔原来都是告别。"},
        {"【讨论】新角色的技能机制到底强不强？实战体验一周说说感受", 0, 5, "normal", false, true,
         27, 41, "从伤害、手法和配队三个方面聊聊，结论是上限很高但吃练度。"},
        {"每日签到抽到的限定头像框怎么佩戴？", 0, 7, "normal", false, false, 3, 0,
         "找了半天设置也没看到入口，有知道的朋友说一下吗？"},
        {"【剧场】短篇同人《星海尽头的来信》（完）", theaterZone, 0, "normal", false, true, 22, 36,
         "写给所有在星海里走散又重逢的人，全文约八千字，一次发完。"},
        {"【视频】三分钟看懂新版本所有改动", 0, 4, "video", false, false, 18, 25,
         "把更新公告里的要点剪成了三分钟，适合没时间看长文的朋友。"},
        {"【投票】你最喜欢哪个主线章节？", 0, 1, "vote", false, false, 45, 12,
         "主线已经更新到第五章了，来投一票看看大家的口味。"},
        {"[剧透]新角色的身世线其实早在第一章就埋了伏笔", theaterZone, 3, "normal", false, false, 16,
         20, "回去重看了第一章的壁画，那个戴面具的人影就是她。"},
        {"深夜抽卡记录：一百二十抽终于出了", 0, 2, "normal", true, false, 9, 6,
         "保底前一抽出货，动图记录了金光亮起的瞬间。"},
        {"【剧场】连载｜《灯塔守望人》第七话", theaterZone, 0, "normal", false, false, 12, 15,
         "这一话守望人终于收到了那封迟到十年的回信。"},
        {"【攻略】材料速刷路线图，二十分钟清完一周", 0, 5, "normal", false, true, 31, 77,
         "附完整路线图，按顺序走不用回头，传送点都标好了。"},
        {"官方这次的补偿是不是有点少了", 0, 6, "normal", false, false, 52, 8,
         "维护延长了四个小时，只补了三百星币，大家怎么看？"},
        {"【投票】剧情党投票：全篇最催泪的一幕是？", theaterZone, 3, "vote", false, false, 28, 19,
         "选项来自上周的征集帖，每人最多选两项。"},
        {"【晒图】我的家园布置，花了整整三天", 0, 7, "normal", true, false, 14, 22,
         "主题是海边小镇，动图里能看到灯光随时间变化。"},
        {"有没有一起组队打周本的？每晚九点上线", 0, 1, "normal", false, false, 7, 1,
         "主力输出已满级，缺一个能奶的队友。"},
        {"【视频】剧情配音重制：第二章终幕", theaterZone, 4, "video", false, false, 11, 30,
         "和几个朋友一起重新配了第二章最后一段，欢迎指正。"},
        {"【视频】零命角色挑战最高难度，全程无伤", 0, 5, "video", false, true, 26, 64,
         "不靠命座也能打，关键是第二阶段的闪避时机。"},
        {"整理了主线里所有出现过的古文字，欢迎补充", theaterZone, 0, "normal", false, false, 9, 17,
         "一共找到二十三处，附截图和出处章节。"},
        {"新手村到底该不该把体力全花在经验本上", 0, 7, "normal", false, false, 19, 3,
         "看攻略说法不一，想听听老玩家的建议。"},
        {"[剧透]关于反派动机的一点不同看法", theaterZone, 2, "normal", false, false, 21, 11,
         "他未必是想毁掉一切，也许只是想让故事停在最好的时候。"},
        {"【投票】下期联动你希望是哪部作品？", 0, 4, "vote", false, false, 38, 9,
         "官方问卷已经开放了，先在版里统计一下大家的想法。"},
        {"【剧场】四格小剧场：当深渊 Boss 也要上班打卡", theaterZone, 6, "normal", true, false, 15,
         40, "动图四格，Boss 迟到被扣了一百星币。"},
        {"手机端发热严重，有没有优化设置推荐", 0, 6, "normal", false, false, 12, 2,
         "中高画质十分钟就烫手，想知道哪些选项最吃性能。"},
        {"剧情里那首童谣的完整歌词有人记下来了吗", theaterZone, 1, "normal", false, false, 6, 4,
         "只记得第一句，后面几句在过场动画里一闪而过。"},
        {"【整理】历届活动奖励汇总（持续更新）", 0, 0, "normal", false, true, 17, 55,
         "从公测到现在的所有限时活动都在这里，方便新人查漏补缺。"},
        {"【剧场】连载｜《灯塔守望人》第六话", theaterZone, 0, "normal", false, false, 10, 13,
         "风暴夜里，小镇的钟声又一次响起。"},
        {"这个版本的背景音乐谁做的，太好听了", 0, 2, "normal", false, false, 8, 7,
         "尤其是新地图的夜晚曲子，挂机听了一个小时。"},
        {" [剧透]支线“旧港的信”全部结局分支整理", theaterZone, 3, "normal", false, true, 24, 48,
         "一共五个结局，触发条件和对话选项都整理在表格里。"},
        {"求助：账号绑定的邮箱忘了怎么办", 0, 7, "normal", false, false, 4, 0,
         "换了手机之后登不上，客服说要验证邮箱。"},
        {"[剧透]主线最新章节看完了，说说我的猜想", 0, 1, "normal", false, false, 29, 10,
         "最后那个背影应该就是失踪的第一任守望人。"},
        {"【考据】世界观时间线梳理（截至最新版本）", theaterZone, 0, "normal", false, true, 19, 62,
         "把散落在各章的年份整理成一条时间线，附出处。"},
        {"武器池和角色池到底该抽哪个？", 0, 2, "normal", false, false, 33, 5,
         "资源只够抽一个池子，纠结了一整天。"},
        {"【剧场】短篇｜雨夜里的咖啡馆", theaterZone, 0, "normal", false, false, 8, 14,
         "一个关于等待的小故事，雨停之前她都没有离开。"},
        {"【同人】画了一张主角团的全家福", 0, 4, "normal", false, false, 13, 39,
         "画了两个星期，终于赶在周年前完成了。"},
        {"角色语音里藏着的彩蛋合集", theaterZone, 6, "normal", false, false, 11, 18,
         "把每个角色在不同时间的问候语都听了一遍。"},
        {"竞技场第一赛季结算了，大家拿到什么段位", 0, 5, "normal", false, false, 22, 3,
         "我卡在钻石三上不去，最后一周太难打了。"},
        {"【视频】手书：致每一位开拓者", theaterZone, 4, "video", false, false, 14, 35,
         "一首歌的时间，走完这两年的旅程。"},
        {"关于新地图解谜的一点小技巧", 0, 0, "normal", false, false, 6, 9,
         "转盘谜题只要先对齐最外圈，剩下的会自动归位。"},
        {"[剧透]终章预告 PV 逐帧分析", theaterZone, 2, "normal", false, false, 25, 21,
         "第十七秒的画面里，钟楼上的指针停在了三点。"},
        {"【视频】全收集路线演示：隐藏宝箱一个不落", 0, 5, "video", false, false, 16, 27,
         "跟着视频走一遍，宝箱和成就都能拿满。"},
        {"【剧场】连载｜《灯塔守望人》第五话", theaterZone, 0, "normal", false, false, 9, 12,
         "灯塔下的信箱里多了一封没有署名的信。"},
        {"今天的每日委托有个彩蛋你们发现了吗", 0, 7, "normal", true, false, 10, 4,
         "对话选最后一个选项会看到一段隐藏动画。"},
        {"你们觉得主角最后会做出什么选择", theaterZone, 1, "normal", false, false, 30, 6,
         "留下还是离开，目前的线索好像两边都说得通。"},
        {"版本前瞻直播时间定了，周五晚八点", 0, 6, "normal", false, false, 11, 2,
         "据说会公布三周年的活动内容。"},
        {"【剧场】同人小剧场｜如果配角们开了一次茶话会", theaterZone, 6, "normal", false, false, 7,
         16, "商店老板、灯塔守望人和猫一起聊了一个下午。"},
        {"【吐槽】这个 Boss 的二阶段设计真的离谱", 0, 2, "normal", false, false, 40, 13,
         "全屏攻击接位移，手机玩家根本躲不开。"},
        {"三周年庆典活动预测贴", 0, 4, "normal", false, false, 18, 5,
         "按照前两年的惯例，大概率会送一个自选角色。"},
    };
    return demoRows;
}

struct DemoPinnedRow {
    qint64 tid;
    const char* title;
    int user;
    const char* summary;
};

// These carry their own tids and skip the position rules of the main table. Their time, reply
// count and recommendations are the same for both and are set where they are built.
const std::array<DemoPinnedRow, 2> demoPinnedRows = {{
    {62820901, "【公告】本版版规与发帖须知（2024年5月更新）", 0,
     "发帖前请先阅读版规；剧情相关的帖子请在标题前加上[剧透]。"},
    {62820902, "【置顶】版本更新问题集中反馈楼", 5,
     "遇到闪退、卡顿、奖励未到账等问题，请在楼里按格式反馈。"},
}};

const std::array<const char*, 12> chatter = {
    "<p>写得太好了，看完又去重温了一遍。</p>",
    "<p>支持楼主，期待后续！</p>",
    "<p>同感，这一段后劲真的大。</p>",
    "<p>学到了，回去试试。</p>",
    "<p>已收藏，周末慢慢看。</p>",
    "<p>我的看法有点不一样，不过楼主说得也有道理。</p>",
    "<p>前排围观。</p>",
    "<p>这个细节我之前完全没注意到。</p>",
    "<p>有没有大佬补充一下？</p>",
    "<p>感谢整理，辛苦了。</p>",
    "<p>顶一下，希望更多人看到。</p>",
    "<p>哈哈哈哈笑死我了。</p>",
};

// "刚刚", "12分钟前", "3小时前", or the date and time for older posts.
QString relativeTime(qint64 seconds)
{
    // Divisions round down, so a post 3567 seconds old reads 59分钟前. From 86400 seconds on, the
    // date is shown in the local time zone of the machine.
    const qint64 ago = nowSeconds - seconds;
    if (ago < 60) {
        return QStringLiteral("刚刚");
    }
    if (ago < 3600) {
        return QStringLiteral("%1分钟前").arg(ago / 60);
    }
    if (ago < 86400) {
        return QStringLiteral("%1小时前").arg(ago / 3600);
    }
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("MM-dd HH:mm"));
}

// What the search page shows as the post time: recent ones in words, older ones as a date.
QString searchTimeDisplay(qint64 seconds)
{
    // Uses the same one-day limit as relativeTime, so the date form of that function is never
    // reached from here.
    if (nowSeconds - seconds < 86400) {
        return relativeTime(seconds);
    }
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd"));
}

QString plainText(const QString& html)
{
    // Drops the tags by parsing, then joins runs of spaces and line breaks into single spaces, so
    // that a search excerpt fits on one line.
    return parseHtmlFragment(html)->textContent().simplified();
}

// A thread together with what the list shows about it but its page data does not hold, such as
// zone, type and marks.
struct ListedThread {
    FakeThread thread;
    qint64 zone = 0;
    QString threadType = QStringLiteral("normal");
    bool gif = false;
    bool essence = false;
    bool pinned = false;
    qint64 repliedAt = 0;
};

OrderedJson rowOf(const ListedThread& listed)
{
    const FakeThread& thread = listed.thread;
    // Counts the opening image tags in the HTML, so the number follows the body and needs no field
    // of its own.
    const qint64 images = thread.content.count(QStringLiteral("<img"));
    OrderedJson row =
        fakeThreadListRow(thread.tid.toLongLong(), thread.title, thread.author.name, listed.zone);
    row["is_gif"] = listed.gif ? 1 : 0;
    row["replys"] = thread.replies.size();
    // The cover size is fixed and not read from the picture. It matches the 960 by 540 image that
    // bodyOf inserts; without any image both sides are 0.
    row["cover_height"] = images > 0 ? 540 : 0;
    row["cover_width"] = images > 0 ? 960 : 0;
    row["light_replys"] = thread.lightPids.size();
    row["puid"] = thread.author.puid.toLongLong();
    row["image_count"] = images;
    row["recommends"] = thread.recommend;
    row["time"] = relativeTime(thread.createdAtMs / 1000).toStdString();
    row["threadType"] = listed.threadType.toStdString();
    row["contentType"] = listed.threadType == QLatin1String("video") ? 2 : 1;
    // A main board row has no zoneId key at all, as opposed to one with the value 0.
    if (listed.zone == 0) {
        row.erase("zoneId");
    }
    return row;
}

// listed may be null, as it is for threads outside this board. Such a hit can still get the 热帖
// badge, which depends on replies alone, but not the other two.
FakeThreadListState::SearchHit hitOf(const FakeThread& thread, const ListedThread* listed)
{
    FakeThreadListState::SearchHit hit;
    hit.tid = thread.tid;
    hit.title = thread.title;
    hit.content = plainText(thread.content).left(80);
    hit.username = thread.author.name;
    hit.puid = thread.author.puid;
    hit.replies = thread.replies.size();
    for (const FakeThreadReply& reply : thread.replies) {
        hit.lights += reply.lights;
    }
    hit.recommends = thread.recommend;
    hit.addtime = thread.createdAtMs / 1000;
    // Takes the last reply as the newest, so replies have to be stored from oldest to newest, as
    // buildThread does. A thread without replies falls back to its own posting time.
    hit.lastPostTime =
        thread.replies.isEmpty() ? hit.addtime : thread.replies.last().createdAtMs / 1000;
    hit.addTimeDisplay = searchTimeDisplay(hit.addtime);
    // Only threads of another topic get a fid; for topic 788 the hit names the forum and leaves
    // fid as it is.
    if (thread.topicId != 788) {
        hit.fid = QString::number(thread.topicId);
        hit.forumName = QStringLiteral("数码区");
    } else {
        hit.forumName = QStringLiteral("综合讨论区");
    }
    if (listed != nullptr && listed->essence) {
        hit.badges.append(OrderedJson{{"name", "精华"}, {"color", "#e64340"}});
    }
    if (listed != nullptr && listed->threadType == QLatin1String("video")) {
        // This colour is written with 0x while the other badges use "#", so a reader of the badges
        // has to handle both notations.
        hit.badges.append(OrderedJson{{"name", "视频"}, {"color", "0x1e88e5"}});
    }
    if (hit.replies >= 30) {
        hit.badges.append(OrderedJson{{"name", "热帖"}, {"color", "#ff8a00"}});
    }
    return hit;
}

// A short thread of this list, with a body and a few replies.
FakeThread buildThread(const QString& domain, qint64 tid, const QString& title, int user,
                       const QString& body, qint64 createdAt, int replies, int recommends)
{
    FakeThread thread;
    thread.tid = QString::number(tid);
    thread.title = title;
    thread.author = demoAuthor(domain, user);
    thread.content = body;
    thread.createdAtMs = createdAt * 1000;
    thread.location = QStringLiteral("上海");
    thread.recommend = recommends;
    // Grows with the activity so that the numbers look plausible together: 34 replies and 58
    // recommendations give 300 + 1598 + 754 = 2652 reads.
    thread.read = 300 + replies * 47 + recommends * 13;
    // Replies come in over the time since the post.
    const qint64 span = std::max<qint64>(nowSeconds - createdAt - 60, 60);
    for (int i = 0; i < replies; ++i) {
        FakeThreadReply reply;
        // Ids stay distinct as long as a thread has at most 100 replies; beyond that they would
        // run into those of the next tid.
        reply.pid = QString::number(tid * 100 + i + 1);
        // Starts with the user after the poster and goes round, so the poster also replies in a
        // long enough thread.
        reply.author = demoAuthor(domain, (user + 1 + i) % demoUserCount());
        reply.content = QString::fromUtf8(chatter[std::size_t(i + user) % chatter.size()]);
        // Dividing by replies + 1 spreads the replies evenly and keeps the last one short of the
        // end of the span. With a span of 540 and 34 replies, the first comes after 15 seconds and
        // the last after 524. Multiplying first keeps the integer division from rounding the step
        // to zero.
        reply.createdAtMs = (createdAt + span * (i + 1) / (replies + 1)) * 1000;
        // Lights one reply in five. For user 3 these are i = 1 with 3 + 1 = 4 lights, i = 6 with
        // 5, and so on.
        reply.lights = (i * 7 + user) % 5 == 0 ? 3 + i % 4 : 0;
        thread.replies.append(reply);
        // Only the first two lit replies are listed as highlights, in order of posting; later ones
        // keep their lights but are not added.
        if (reply.lights > 0 && thread.lightPids.size() < 2) {
            thread.lightPids.append(reply.pid);
        }
    }
    return thread;
}

QString bodyOf(const QString& domain, const DemoRow& row, int index)
{
    QString body = QStringLiteral("<p>") + QString::fromUtf8(row.summary).toHtmlEscaped() +
                   QStringLiteral("</p>");
    // A row marked as gif always gets a picture, so rowOf never reports is_gif with an image count
    // of 0. The others get one at every third position.
    if (row.gif || index % 3 == 0) {
        body += QStringLiteral("<p><img src=\"http://img.%1/demo/stage-%2-960x540.png\" "
                               "width=\"960\" height=\"540\" alt=\"\"></p>")
                    .arg(domain)
                    .arg(index + 40);
    }
    return body;
}

// Thread pages of this list's own threads: exact paths, so they are found whatever other
// thread routes exist.
void serveThreadPages(FakeForumServer& server, const QString& host, const FakeThread& thread)
{
    const ThreadPageBuilder builder(thread);
    // Each thread is served three times: in full, and filtered to its author under the puid and
    // under the euid. The filtered paths put the id after an underscore, as in
    // /62820001_ID-1.html.
    const QStringList authorIds{QString(), thread.author.puid, thread.author.euid};
    for (const QString& authorId : authorIds) {
        const QString base =
            QLatin1Char('/') + thread.tid +
            (authorId.isEmpty() ? QString() : QString(QLatin1Char('_') + authorId));
        // At least one page is registered, so the address answers even if the builder counts no
        // pages for this filter.
        const int pages = std::max(builder.pageCount(authorId), 1);
        for (int page = 1; page <= pages; ++page) {
            // The page is rendered here, at registration, so a later change to the thread does not
            // reach what the server returns.
            const FakeHttpResponse response =
                FakeHttpResponse::html(builder.pageHtml(page, authorId));
            server.setResponse("GET", host, base + QStringLiteral("-%1.html").arg(page), response);
            // The first page answers under two addresses, with and without the page number:
            // /62820001-1.html and /62820001.html.
            if (page == 1) {
                server.setResponse("GET", host, base + QStringLiteral(".html"), response);
            }
        }
    }
}

} // namespace

std::shared_ptr<FakeThreadListState> registerDemoThreadList(FakeForumServer& server,
                                                            const QString& domain)
{
    const QString webHost = QStringLiteral("bbs.") + domain;
    const std::shared_ptr<FakeThreadListState> state = registerFakeThreadListRoutes(server, domain);
    state->pageSize = 8;
    state->searchPageSize = 10;

    QList<ListedThread> listed;
    // The demo threads open their own pages.
    for (const FakeThread& thread : demoThreads(domain)) {
        // Threads of other topics can be found by search but do not enter this board's list.
        if (thread.topicId != 788) {
            state->searchHits.append(hitOf(thread, nullptr));
            continue;
        }
        ListedThread item;
        item.thread = thread;
        item.threadType = thread.hasVideo ? QStringLiteral("video")
                          : thread.title.contains(QStringLiteral("【投票】"))
                              ? QStringLiteral("vote")
                              : QStringLiteral("normal");
        // These threads have no mark of their own, so type and essence are worked out from the
        // video flag, the title and the recommendations. The zone stays 0, which puts them on the
        // main board.
        item.essence = thread.recommend >= 40;
        item.repliedAt = thread.replies.isEmpty() ? thread.createdAtMs / 1000
                                                  : thread.replies.last().createdAtMs / 1000;
        listed.append(item);
    }

    const std::vector<DemoRow>& demoRows = demoListRows();
    for (int i = 0; i < int(demoRows.size()); ++i) {
        const DemoRow& row = demoRows[std::size_t(i)];
        // The gap between posts widens with age because of the squared term: i = 0 is 10 minutes
        // old, i = 1 is 3567 seconds old and i = 10 is 33600 seconds old, or 9 h 20 min.
        const qint64 createdAt = nowSeconds - 600 - qint64(i) * 2'930 - qint64(i * i) * 37;
        ListedThread item;
        item.thread = buildThread(domain, firstTid + i, QString::fromUtf8(row.title), row.user,
                                  bodyOf(domain, row, i), createdAt, row.replies, row.recommends);
        item.zone = row.zone;
        item.threadType = QString::fromLatin1(row.threadType);
        item.gif = row.gif;
        item.essence = row.essence;
        // Some older threads were replied to a moment ago.
        item.repliedAt = i % 4 == 1 ? nowSeconds - 60 * (i + 2) : createdAt + 120;
        serveThreadPages(server, webHost, item.thread);
        listed.append(item);
    }

    for (const DemoPinnedRow& row : demoPinnedRows) {
        const QString body =
            QStringLiteral("<p>") + QString::fromUtf8(row.summary) + QStringLiteral("</p>");
        ListedThread item;
        // Posted 20 days before nowSeconds, so their time shows as a date and not in words.
        item.thread = buildThread(domain, row.tid, QString::fromUtf8(row.title), row.user, body,
                                  nowSeconds - 20 * 86400, 6, 88);
        item.pinned = true;
        serveThreadPages(server, webHost, item.thread);
        // Pinned rows go straight into the state and not into listed; otherwise the loop below
        // would show them a second time among the normal threads.
        state->pinned.append(rowOf(item));
        state->searchHits.append(hitOf(item.thread, &item));
    }

    for (const ListedThread& item : std::as_const(listed)) {
        // Passes the raw times beside the row, because the row itself only holds the time as
        // display text, which cannot be sorted.
        state->threads.append(FakeThreadListState::Thread{
            rowOf(item), item.thread.createdAtMs / 1000, item.repliedAt, item.essence});
        state->searchHits.append(hitOf(item.thread, &item));
    }
    return state;
}
