/*
 * Turns a hand-written table of demo threads into the fake forum's data and serves it. The table
 * holds raw text with placeholders; building a thread fills in the domain and derives dates,
 * places, clients and reply ids from positions in the table, so nothing is random. The finished
 * list is cached per domain, together with threads that other demo sources add. Registration wraps
 * each thread in a page builder for the bbs host, adds the video host's routes and answers picture
 * requests on the img host with PNGs painted from the numbers in the address.
 */
#include "demo_threads.h"

#include "demo_composer_post.h"
#include "demo_hostile_links.h"
#include "demo_hostile_pictures.h"
#include "demo_hostile_posts.h"
#include "demo_inline_pictures.h"
#include "demo_showcase_post.h"

#include "support/fake_forum_server.h"
#include "support/fake_video_routes.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr qint64 baseTimeMs = 1714564800000; // 2024-05-01 20:00 in Shanghai

struct DemoUser {
    const char* puid;
    const char* euid;
    const char* name;
};

// Threads and replies name their authors by position in this array, so new people belong at the
// end. The filler loops take their authors modulo the size, so a longer array also changes who
// wrote the fillers.
const std::array<DemoUser, 8> demoUsers = {{
    {"10250001", "1025000100001", "星海巡游者"},
    {"10250002", "1025000100002", "今天也在肝深渊"},
    {"10250003", "1025000100003", "抽卡全靠玄学"},
    {"10250004", "1025000100004", "剧情党不说话"},
    {"10250005", "1025000100005", "咸鱼开拓者"},
    {"10250006", "1025000100006", "配队研究所"},
    {"10250007", "1025000100007", "月卡战士"},
    {"10250008", "1025000100008", "路过的萌新"},
}};

// The rows below fill these fields by position, so a new field must not be put between the
// existing ones. The pointers are not owned: the text must stay alive until buildThread has
// converted it.
struct DemoReply {
    int user;
    const char* html;
    // Counts from 0 within the thread and must point at an earlier reply, or buildThread leaves
    // the quote out. With -1 the reply stands on its own.
    int quote = -1; // index of the answered reply
    int lights = 0;
    bool hidden = false;
    bool deleted = false;
    // A video on the demo video host ("{video}" stands for it), with its poster.
    const char* video = nullptr;
    const char* videoCover = nullptr;
};

// Expands {img:<kind>-<seed>-<w>x<h>} into an image of the demo image host, and {pic},
// {video} and {forum} into the fake forum's picture host, video host and web site.
QString expandImages(const QString& domain, const char* html)
{
    // Any word passes as the kind here, but the picture route in registerDemoThreads matches only
    // avatar, stage and poster.
    static const QRegularExpression token(QStringLiteral("\\{img:(\\w+)-(\\d+)-(\\d+)x(\\d+)\\}"));
    QString text = QString::fromUtf8(html);
    text.replace(QStringLiteral("{pic}"), QStringLiteral("pic.") + domain);
    text.replace(QStringLiteral("{video}"), QStringLiteral("video.") + domain);
    text.replace(QStringLiteral("{forum}"), QStringLiteral("bbs.") + domain);
    QString result;
    qsizetype last = 0;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Copies the text between the previous token and this one, so everything outside the
        // tokens stays as written.
        result += text.mid(last, match.capturedStart() - last);
        // The size goes into the file name and into the tag: {img:stage-11-960x540} asks for
        // stage-11-960x540.png and declares it 960 wide and 540 high. One arg call takes all the
        // values, so a percent sign inside an inserted value is not taken for another place
        // marker.
        const QString url = QStringLiteral("http://img.%1/demo/%2-%3-%4x%5.png")
                                .arg(domain, match.captured(1), match.captured(2),
                                     match.captured(3), match.captured(4));
        result += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"\">")
                      .arg(url, match.captured(3), match.captured(4));
        last = match.capturedEnd();
    }
    // Adds what follows the last token. Without a token, last is still 0 and this is the whole
    // text.
    return result + text.mid(last);
}

// The tid, title, user, html, recommend and read have no default value, so each entry has to set
// them before it is used. The tid must be a decimal number, because the reply ids are computed
// from it.
struct DemoThreadEntry {
    const char* tid;
    int topicId = 788;
    const char* title;
    int user;
    const char* html;
    int recommend;
    int read;
    std::vector<DemoReply> replies;
    std::vector<int> lights; // indices of the lighted replies
    const char* video = nullptr;
    const char* videoCover = nullptr;
};

// "{video}" stands for the demo video host.
QString videoAddress(const QString& domain, const char* address)
{
    // The stored address brings its own scheme and path; only the host is filled in.
    QString text = QString::fromUtf8(address);
    return text.replace(QStringLiteral("{video}"), QStringLiteral("video.") + domain);
}

// The order is the entry's place in the table, starting at 0. It sets the thread's age and cycles
// through the places, so an entry inserted in the middle shifts both for the entries after it.
FakeThread buildThread(const QString& domain, const DemoThreadEntry& entry, int order)
{
    static const std::array<const char*, 6> locations = {"上海", "广东", "北京",
                                                         "四川", "浙江", "湖北"};
    static const std::array<const char*, 3> clients = {"ANDROID", "IPHONE", "PC"};
    FakeThread thread;
    thread.tid = QString::fromLatin1(entry.tid);
    thread.topicId = entry.topicId;
    thread.title = QString::fromUtf8(entry.title);
    thread.author = demoAuthor(domain, entry.user);
    thread.content = expandImages(domain, entry.html);
    // Each place in the table goes back 90 minutes (5,400,000 ms). Order 2 is three hours before
    // the base time, 17:00 in Shanghai, so the table runs from the newest thread to the oldest.
    thread.createdAtMs = baseTimeMs - qint64(order) * 5'400'000;
    thread.location = QString::fromUtf8(locations[std::size_t(order) % locations.size()]);
    thread.client = QStringLiteral("PC");
    thread.recommend = entry.recommend;
    thread.read = entry.read;
    if (entry.video) {
        thread.hasVideo = true;
        thread.video = videoAddress(domain, entry.video);
        // A video without a poster gets an empty cover address, while hasVideo still marks the
        // thread.
        thread.videoCover = entry.videoCover ? videoAddress(domain, entry.videoCover) : QString();
    }
    // Reply ids grow from the tid times 100. Thread 62810001 starts at 6281000100, and its first
    // three replies get 6281000101, 6281000104 and 6281000109.
    qint64 pid = thread.tid.toLongLong() * 100;
    for (std::size_t i = 0; i < entry.replies.size(); ++i) {
        const DemoReply& r = entry.replies[i];
        FakeThreadReply reply;
        // The steps are 1, 3, 5, 2 and 4, then repeat, so ids rise with the position without being
        // consecutive.
        pid += 1 + qint64((i * 7) % 5); // other threads' replies fall in between
        reply.pid = QString::number(pid);
        reply.author = demoAuthor(domain, r.user);
        reply.content = expandImages(domain, r.html);
        // Replies are 263 seconds apart. Counting from i + 1 makes even the first one later than
        // the post.
        reply.createdAtMs = thread.createdAtMs + qint64(i + 1) * 263'000;
        // The place depends on the position as well as the author, so one person can show
        // different places within a thread.
        reply.location = QString::fromUtf8(locations[(i + std::size_t(r.user)) % locations.size()]);
        reply.client = QString::fromLatin1(clients[(i + std::size_t(order)) % clients.size()]);
        reply.lights = r.lights;
        reply.hidden = r.hidden;
        reply.deleted = r.deleted;
        if (r.video) {
            reply.video = videoAddress(domain, r.video);
            reply.videoCover = r.videoCover ? videoAddress(domain, r.videoCover) : QString();
        }
        // The quoted pid is read from the replies built so far, hence the test for a smaller
        // index. Any other value leaves quotePid unset.
        if (r.quote >= 0 && std::size_t(r.quote) < i) {
            reply.quotePid = thread.replies.at(r.quote).pid;
        }
        thread.replies.append(reply);
    }
    // Runs after the loop because it looks up finished pids. The order of the indices is kept, and
    // each must exist in replies, since QList::at does not accept an index out of range.
    for (const int index : entry.lights) {
        thread.lightPids.append(thread.replies.at(index).pid);
    }
    return thread;
}

// Short replies that fill the long thread after its first floors.
const std::array<const char*, 16> chatter = {
    "<p>同感，这一段剧情后劲太大了。</p>",
    "<p>蹲一个满星视频，手残党需要参考。</p>",
    "<p>我觉得主要还是练度问题，别急着换阵容。</p>",
    "<p>楼主的截图好清晰，请问是用什么设置的？</p>",
    "<p>今天的体力已经清完了，明天继续冲。</p>",
    "<p>配队思路学到了，回去试试。</p>",
    "<p>前排提醒：下半场的精英怪记得留爆发。</p>",
    "<p>萌新问一下，没有五星辅助能打吗？</p>",
    "<p>能打，四星辅助练满也够用，就是容错低一点。</p>",
    "<p>这版本的活动奖励给得挺大方的。</p>",
    "<p>已收藏，周末照着抄作业。</p>",
    "<p>感谢分享！<span style=\"color: rgb(230, 67, 64);\">点亮支持</span></p>",
    "<p>我的结论和楼主差不多，就是第三轮要注意能量。</p>",
    "<p>又是被保底教育的一天……</p>",
    "<p>有没有大佬整理一下敌人的弱点表？</p>",
    "<p>看完去抽了，十连双金，谢谢楼主的欧气！</p>",
};

// The order of the push_back calls becomes the order given to buildThread, and with it each
// thread's date and place. Quotes and lights hold positions within their own thread, so inserting
// a reply before others means adjusting the indices that point past it.
std::vector<DemoThreadEntry> demoThreadEntries()
{
    std::vector<DemoThreadEntry> demoEntries;

    DemoThreadEntry guide;
    guide.tid = "62810001";
    guide.title = "【攻略】新版本深渊满星配队思路，平民也能抄";
    guide.user = 5;
    guide.html = "<p>大家好，这期整理一下新版本深渊的配队思路，全程零氪月卡号实测。</p>"
                 "<h3>一、上半场</h3>"
                 "<p>上半场敌人以<strong>群体</strong>为主，推荐一个范围输出加一个能叠护盾的辅助。"
                 "关键是开局先破韧，第二轮再开大。</p>"
                 "{img:stage-11-960x540}"
                 "<h3>二、下半场</h3>"
                 "<p>下半场的首领有两个阶段，第二阶段会召唤小怪，"
                 "<span style=\"color: rgb(230, 67, 64);\">一定要留一个大招清场</span>。</p>"
                 "<blockquote><p>小提示：首领转阶段的时候有一段无敌时间，不要把爆发浪费在这里。</p>"
                 "</blockquote>"
                 "{img:stage-12-960x540}"
                 "<p>有问题欢迎在楼下讨论，我尽量都回复。</p>";
    guide.recommend = 326;
    guide.read = 48213;
    // These twelve replies take positions 0 to 11, and the fillers follow from 12. The fifth value
    // of reply 9 sets hidden.
    guide.replies = {
        {1, "<p>太及时了，卡在下半场三天了，今晚试试。</p>", -1, 58},
        {2, "<p>请问没有护盾辅助的话用治疗能代替吗？</p>", -1, 12},
        {5, "<p>可以，但治疗要带减伤的遗器，不然第二阶段扛不住。</p>", 1, 41},
        {3, "<p>第二张图里的站位是故意的吗？</p>{img:stage-13-800x450}", -1, 7},
        {5, "<p>是的，这样首领的扫射只会打到一个人。</p>", 3, 19},
        {6, "<p>月卡党表示感动，终于有不用五星的攻略了。</p>", -1, 33},
        {7, "<p>萌新能问一下破韧是什么意思吗？</p>", -1, 2},
        {4, "<p>就是把敌人的韧性条打空，打空以后敌人会被打断并且受到更多伤害。</p>", 6, 25},
        {0, "<p>已满星，感谢楼主！附上截图：</p>{img:poster-14-720x1280}", -1, 66},
        {2, "<p>这条回复违反版规已被隐藏。</p>", -1, 0, true},
        {1, "<p>楼上满星的配置能发一下吗？</p>", 8, 4},
        {0, "<p>和楼主的一样，只是把副C换成了自己练度更高的角色。</p>", 10, 9},
    };
    // Brings the thread to 45 replies. Every value comes from i, so each run gives the same
    // thread; fillers 10, 21 and 32 are the deleted ones.
    for (int i = 0; i < 33; ++i) {
        DemoReply filler{(i * 3) % int(demoUsers.size()), chatter[std::size_t(i) % chatter.size()]};
        filler.lights = (i * 13) % 9;
        filler.deleted = i % 11 == 10;
        // The index counts through the whole thread, not the fillers alone: filler 3 quotes reply
        // 1, and filler 31 quotes reply 15, which is filler 3. As filler i sits at position 12 +
        // i, i / 2 is always an earlier reply.
        filler.quote = i % 7 == 3 ? i / 2 : -1;
        guide.replies.push_back(filler);
    }
    // The three replies with the most lights, highest first: 66, 58 and 41.
    guide.lights = {8, 0, 2};
    demoEntries.push_back(guide);

    DemoThreadEntry vote;
    vote.tid = "62810002";
    vote.title = "【投票】下个版本你最期待哪位新角色？";
    vote.user = 0;
    vote.html = "<p>新版本前瞻出来了，一口气公布了三位新角色，大家最想抽哪一位？</p>"
                "<p><span data-type=\"vote\" data-vote-id=\"7880021\"></span></p>"
                "<p>投完票可以在楼下说说理由，看看大家的想法。</p>";
    vote.recommend = 88;
    vote.read = 15320;
    vote.replies = {
        {2, "<p>投了第一位，立绘太好看了，攒了八十抽等她。</p>", -1, 21},
        {6, "<p>我更看重机制，第二位的技能和我现有的队伍很配。</p>", -1, 15},
        {3, "<p>剧情党当然选第三位，前瞻里那段台词已经把我刀到了。</p>", -1, 30},
        {1, "<p>同意楼上，我也是被剧情吸引的。</p>", 2, 6},
        {7, "<p>萌新只想要一个好用的辅助，第二位是辅助吗？</p>", -1, 1},
        {5, "<p>第二位是功能型辅助，能给全队加速，很适合萌新。</p>", 4, 12},
    };
    vote.lights = {2};
    demoEntries.push_back(vote);

    DemoThreadEntry dice;
    dice.tid = "62810003";
    dice.title = "【整活】掷骰子决定今天抽不抽，点数大于七就抽";
    dice.user = 2;
    // The sum and the sentence after the dice are written by hand, so they must agree with the
    // results: 5 and 4 make the nine that the text announces.
    dice.html = "<p>攒了一个月的星琼，纠结要不要现在抽，干脆交给骰子决定！</p>"
                "<dice version=\"1\" count=\"2\" faces=\"6\" results=\"5,4\" sum=\"9\"></dice>"
                "<p>九点！抽！结果等下更新在楼下。</p>";
    dice.recommend = 57;
    dice.read = 9876;
    dice.replies = {
        {4, "<p>骰子都帮你了，必出金！</p>", -1, 8},
        {2, "<p>更新：九十抽才出，骰子骗人……</p>{img:poster-31-720x1280}", -1, 45},
        {6,
         "<p>我也来掷一个：</p><dice version=\"1\" count=\"1\" faces=\"20\" results=\"17\" "
         "sum=\"17\"></dice><p>十七，稳了。</p>",
         -1, 11},
        {1, "<p>九十抽也不算太歪啦，至少没歪常驻。</p>", 1, 9},
        {3, "<p>玄学这种东西，信则有。</p>", -1, 3},
    };
    dice.lights = {1};
    demoEntries.push_back(dice);

    DemoThreadEntry gallery;
    gallery.tid = "62810004";
    gallery.title = "【晒图】这次活动的场景真的太美了，截了一堆壁纸";
    gallery.user = 3;
    gallery.html = "<p>活动地图的美术是真的用心，随手截了几张，分享给大家当壁纸。</p>"
                   "{img:stage-41-1280x720}{img:stage-42-1280x720}{img:stage-43-1280x720}"
                   "<p>原图比较大，流量党慎点。</p>";
    gallery.recommend = 140;
    gallery.read = 20480;
    gallery.replies = {
        {0, "<p>第二张已设为桌面！</p>", -1, 17},
        {5, "<p>第三张的光影绝了，求不带界面的版本。</p>", -1, 6},
        {3, "<p>这是关掉界面截的，设置里可以隐藏。</p>{img:stage-44-1280x720}", 1, 22},
        {7, "<p>好看，活动什么时候结束？</p>", -1, 0},
    };
    gallery.lights = {2};
    demoEntries.push_back(gallery);

    DemoThreadEntry help;
    help.tid = "62810005";
    help.title = "【求助】刚入坑，开局该优先培养谁？";
    help.user = 7;
    help.html = "<p>刚入坑一周，开拓等级二十五，抽到了两个五星，不知道该先练谁，"
                "求各位前辈指点。</p>{img:poster-51-720x1280}";
    help.recommend = 23;
    help.read = 6543;
    // Replies 1 to 3 answer reply 0, and reply 4 answers reply 3. The reply added after the loop
    // points at reply 4 and so extends this chain.
    help.replies = {
        {5, "<p>先练输出，辅助等资源多了再说。</p>", -1, 18},
        {1, "<p>同意楼上，前期推图主要靠输出。</p>", 0, 5},
        {6, "<p>我倒觉得先练治疗，萌新容错太低了。</p>", 0, 9},
        {7, "<p>谢谢！那遗器要刷哪个本？</p>", 0, 0},
        {5, "<p>前期随便穿，等级上去再刷，别浪费体力。</p>", 3, 7},
    };
    // Twenty of the 24 fillers answer reply 0; those with i at 5, 11, 17 and 23 stand alone.
    // Together with replies 1 to 3 that makes 23 direct answers.
    for (int i = 0; i < 24; ++i) {
        DemoReply filler{(i * 5 + 1) % int(demoUsers.size()),
                         chatter[std::size_t(i + 5) % chatter.size()]};
        // Enough answers to the first reply for a second page of them.
        filler.quote = i % 6 != 5 ? 0 : -1;
        filler.lights = i % 4;
        help.replies.push_back(filler);
    }
    // A third level: an answer to the answer of an answer of the first reply.
    help.replies.push_back({7, "<p>原来如此，那我先用初始遗器凑合一下，等满级再说。</p>", 4, 2});
    help.lights = {0};
    demoEntries.push_back(help);

    DemoThreadEntry showcase;
    showcase.tid = "62810007";
    showcase.title = "【指南】新版本全角色培养指南（图文、数据表、折叠说明）";
    showcase.user = 5;
    showcase.html = demoShowcasePostHtml;
    showcase.recommend = 512;
    showcase.read = 30721;
    showcase.replies = {
        {2, demoShowcaseReplyHtml[0], -1, 36},
        {6, demoShowcaseReplyHtml[1], 0, 14},
        {1, demoShowcaseReplyHtml[2], -1, 8},
    };
    showcase.lights = {0};
    demoEntries.push_back(showcase);

    DemoThreadEntry pictures;
    pictures.tid = "62810021";
    pictures.title = "【测试】一楼五百张图：超高、超宽、尺寸乱写";
    pictures.user = 7;
    pictures.html = demoHostilePicturesPostHtml();
    pictures.recommend = 3;
    pictures.read = 777;
    pictures.replies = {{2, "<p>手机流量瞬间没了。</p>", -1, 1}};
    demoEntries.push_back(pictures);

    DemoThreadEntry composed;
    composed.tid = "62810009";
    composed.title = "【测试】用新版编辑器发的帖子：格式、折叠、骰子、图片、视频和投票";
    composed.user = 3;
    composed.html = demoComposerPostHtml();
    composed.recommend = 42;
    composed.read = 1888;
    composed.replies = {
        {6, demoComposerReplyHtml(), -1, 3},
        {1, "<p>编辑器导出的效果和网页版一样。</p>", 0, 1},
    };
    demoEntries.push_back(composed);

    DemoThreadEntry video;
    video.tid = "62810008";
    video.title = "【视频】一分钟看懂新版本测试卡";
    video.user = 3;
    video.html = "<p>录了一段测试卡，点一下封面就能在帖子里播放，右下角可以全窗口观看。</p>"
                 "<p>需要的话可以在播放器的更多菜单里保存到本地。</p>";
    video.video = "http://{video}/video/clip.mp4";
    video.videoCover = "http://{video}/video/clip-cover.jpg";
    video.recommend = 64;
    video.read = 9120;
    {
        // This reply leaves videoCover null, which buildThread turns into an empty cover address.
        DemoReply answer{6, "<p>我也录了一段，没有封面的版本：</p>", -1, 11};
        answer.video = "http://{video}/video/clip";
        DemoReply missing{2, "<p>这条的视频已经失效了，点播放会提示加载失败。</p>", -1, 1};
        missing.video = "http://{video}/video/missing.mp4";
        missing.videoCover = "http://{video}/video/clip-cover.jpg";
        video.replies = {
            {1, "<p>画面好清晰，收藏了。</p>", -1, 5},
            answer,
            missing,
            {4, "<p>全窗口播放很舒服。</p>", -1, 2},
        };
    }
    demoEntries.push_back(video);

    DemoThreadEntry longest;
    longest.tid = "62810010";
    longest.title = "【压力测试】五兆字节的长文和一个一百万字母的单词";
    longest.user = 2;
    longest.html = demoHostileLongArticleHtml();
    longest.recommend = 3;
    longest.read = 777;
    longest.replies = {{7, demoHostileUnbrokenWordHtml(), -1, 0}};
    demoEntries.push_back(longest);

    DemoThreadEntry heavy;
    heavy.tid = "62810011";
    heavy.title = "【压力测试】十万个骰子、一万层折叠和很长的卡片标题";
    heavy.user = 6;
    heavy.html = "<p>下面五楼分别是十万个骰子结果、一万层嵌套的折叠块、五千字的卡片标题、"
                 "十万层嵌套的表格和三十万个多余的段落结束标记。</p>";
    heavy.recommend = 2;
    heavy.read = 512;
    // One extreme case per reply, in the order in which the post's text names them, so a change
    // here needs the same change there.
    heavy.replies = {
        {1, demoHostileDiceHtml(), -1, 0},
        {3, demoHostileNestedDetailsHtml(), -1, 0},
        {5, demoHostileCardTitleHtml(), -1, 0},
        {2, demoHostileNestedTablesHtml(), -1, 0},
        {4, demoHostileStrayParagraphEndsHtml(), -1, 0},
    };
    demoEntries.push_back(heavy);

    DemoThreadEntry other;
    other.tid = "62810006";
    // Replaces the default 788 and makes this the table's one thread on another board.
    other.topicId = 102;
    other.title = "【数码】想换个手机玩游戏，预算三千求推荐";
    other.user = 4;
    other.html = "<p>主要玩大型手游，要求不发烫、续航好，预算三千左右。</p>";
    other.recommend = 5;
    other.read = 2100;
    other.replies = {
        {2, "<p>这个价位看看性能旗舰的上一代机型。</p>", -1, 3},
    };
    demoEntries.push_back(other);

    return demoEntries;
}

// Steps of 47 degrees keep neighbouring seeds apart: seed 11 gives hue 157 and seed 12 gives 204.
// As 47 and 360 share no factor, hues repeat only after 360 seeds.
QColor hueColor(int seed, int saturation, int value)
{
    return QColor::fromHsv((seed * 47) % 360, saturation, value);
}

// A stage-like scene: a gradient sky, curtains and a few spotlights.
void paintStage(QPainter& painter, int seed, int width, int height)
{
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, hueColor(seed, 160, 40));
    sky.setColorAt(1, hueColor(seed + 3, 200, 190));
    painter.fillRect(0, 0, width, height, sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        const QPointF center(width * (0.2 + 0.2 * i), height * 0.35);
        // The gradient and the circle below use the same radius, and the light is fully
        // transparent there, so its rim does not show.
        QRadialGradient light(center, height * 0.45);
        light.setColorAt(0, QColor(255, 240, 200, 150));
        light.setColorAt(1, QColor(255, 240, 200, 0));
        painter.setBrush(light);
        painter.drawEllipse(center, height * 0.45, height * 0.45);
    }
    // The order of painting matters: the curtains cover the outer lights where these reach the
    // sides, and the floor, painted last, covers the foot of the curtains.
    const QColor curtain = QColor::fromHsv(350, 200, 150);
    painter.setBrush(curtain);
    painter.drawRect(QRectF(0, 0, width * 0.12, height));
    painter.drawRect(QRectF(width * 0.88, 0, width * 0.12, height));
    painter.setBrush(QColor(20, 14, 10));
    painter.drawRect(QRectF(0, height * 0.82, width, height * 0.18));
}

// Size, place and strength of the seven circles follow from the seed and i. For seed 14 at
// 720x1280 the first has a radius of 129.6, which is 0.18 of the width, and its centre lies 14
// percent across and 98 percent down; the part outside the picture is cut off.
void paintPoster(QPainter& painter, int seed, int width, int height)
{
    QLinearGradient background(0, 0, width, height);
    background.setColorAt(0, hueColor(seed, 120, 240));
    background.setColorAt(1, hueColor(seed + 5, 180, 120));
    painter.fillRect(0, 0, width, height, background);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        painter.setBrush(QColor(255, 255, 255, 40 + 15 * (i % 3)));
        const double r = width * (0.08 + 0.05 * ((seed + i) % 4));
        painter.drawEllipse(QPointF(width * ((i * 37 + seed) % 100) / 100.0,
                                    height * ((i * 53 + seed * 7) % 100) / 100.0),
                            r, r);
    }
}

void paintAvatar(QPainter& painter, int seed, int size)
{
    painter.fillRect(0, 0, size, size, hueColor(seed, 90, 230));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hueColor(seed + 4, 150, 150));
    painter.drawEllipse(QPointF(size / 2.0, size * 0.4), size * 0.2, size * 0.2);
    // Centred on the bottom edge, so only the upper half shows, as shoulders below the head.
    painter.drawEllipse(QPointF(size / 2.0, size * 1.0), size * 0.38, size * 0.32);
}

// Paints a picture on its first request and answers later ones from the cache. Avatars use the
// width for both sides, so they need a square size; a kind other than avatar or poster is painted
// as a stage.
QByteArray demoPng(const QString& kind, int seed, int width, int height)
{
    static QHash<QString, QByteArray> drawn;
    // The key holds everything the painting depends on. A new parameter must go in here too, or
    // different pictures would share one entry.
    const QString key = QStringLiteral("%1-%2-%3x%4").arg(kind).arg(seed).arg(width).arg(height);
    if (const auto it = drawn.constFind(key); it != drawn.constEnd()) {
        return *it;
    }
    // A QImage created this way has undefined pixels, which is why each paint function starts by
    // filling the whole area.
    QImage image(width, height, QImage::Format_RGB32);
    {
        // The inner block destroys the painter, and so ends the painting, before the image is
        // encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (kind == QLatin1String("avatar")) {
            paintAvatar(painter, seed, width);
        } else if (kind == QLatin1String("poster")) {
            paintPoster(painter, seed, width, height);
        } else {
            paintStage(painter, seed, width, height);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    drawn.insert(key, bytes);
    return bytes;
}

} // namespace

// Builds the list on the first call for a domain and returns the stored one afterwards. The
// reference points into the static hash, so finish with it before asking for another domain: an
// insertion can move the stored lists.
const QList<FakeThread>& demoThreads(const QString& domain)
{
    static QHash<QString, QList<FakeThread>> byDomain;
    auto it = byDomain.find(domain);
    if (it == byDomain.end()) {
        QList<FakeThread> threads;
        int order = 0;
        for (const DemoThreadEntry& entry : demoThreadEntries()) {
            threads.append(buildThread(domain, entry, order++));
        }
        threads.append(demoHostileLinkThreads(domain));
        threads.append(demoInlinePictureThreads(domain));
        it = byDomain.insert(domain, threads);
    }
    return *it;
}

void registerDemoThreads(FakeForumServer& server, const QString& domain)
{
    QList<ThreadPageBuilder> builders;
    for (const FakeThread& thread : demoThreads(domain)) {
        builders.append(ThreadPageBuilder(thread));
    }
    registerThreadRoutes(server, QStringLiteral("bbs.") + domain, builders);
    fakeVideos::registerRoutes(server, QStringLiteral("video.") + domain);

    server.routeRegex(
        "GET", QStringLiteral("img.") + domain,
        QRegularExpression(
            QStringLiteral("/demo/(avatar|stage|poster)-(\\d+)(?:-(\\d+)x(\\d+))?\\.png")),
        [](const FakeHttpRequest& request) {
            const QString kind = request.captures.value(0);
            const int seed = request.captures.value(1).toInt();
            const bool avatar = kind == QLatin1String("avatar");
            // An avatar is always 160 square. For the other kinds a missing size reads as 0 and is
            // raised to 16, and 4000 is cut to 1600, which bounds the canvas that one request can
            // ask for.
            const int width =
                avatar ? 160 : std::clamp(request.captures.value(2).toInt(), 16, 1600);
            const int height =
                avatar ? 160 : std::clamp(request.captures.value(3).toInt(), 16, 1600);
            // The address alone decides what is painted, so a client can keep the picture for a
            // day without it going stale.
            return FakeHttpResponse::bytes(demoPng(kind, seed, width, height), "image/png")
                .setHeader("Cache-Control", "max-age=86400");
        });
}

FakeThreadAuthor demoAuthor(const QString& domain, int index)
{
    // Only the person wraps around; the avatar keeps the index as given. Index 9 has the ids and
    // name of entry 1 with the picture avatar-9.
    const DemoUser& user = demoUsers[std::size_t(index) % demoUsers.size()];
    return FakeThreadAuthor{
        QString::fromLatin1(user.puid), QString::fromLatin1(user.euid),
        QString::fromUtf8(user.name),
        QStringLiteral("http://img.%1/demo/avatar-%2.png").arg(domain).arg(index)};
}

// From this index on, demoAuthor repeats its people.
int demoUserCount()
{
    return int(demoUsers.size());
}
