/*
 * Fills a fake message state with two mention feeds and a set of private conversations for the
 * demo account. fillDemoMessages first collects the replies that mentions can point at, then
 * builds the feed pages from them item by item, and last adds the conversations. Which variant an
 * item or message shows follows from its running index through remainders, so the data is the same
 * on each run and a given case can be found by its index. Times count back from the fixed kNow,
 * not from the clock. registerDemoMessages sets up the routes and then fills the state they
 * return.
 */
#include "demo_messages.h"

#include "demo_threads.h"

#include "support/fake_forum_server.h"
#include "support/fake_reply_locator_routes.h"

#include <QStringList>

using OrderedJson = nlohmann::ordered_json;

namespace {

// About now, so that the forum's own time texts and the derived times agree roughly.
constexpr qint64 kNow = 1765000000;
// Serves both as the login's puid and as the sender of the account's own messages, so the two stay
// in step.
constexpr qint64 kDemoPuid = 10086;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// What a feed item points at: a thread, one reply in it, and the title to show for it.
struct Target {
    qint64 tid = 0;
    qint64 pid = 0;
    QString title;
};

// Replies of the showcase thread and of the long locator threads.
QList<Target> targets(const QString& domain)
{
    QList<Target> out;
    for (const FakeThread& thread : demoThreads(domain)) {
        if (thread.tid != QLatin1String("62810007") && thread.tid != QLatin1String("62810001")) {
            continue;
        }
        for (const FakeThreadReply& reply : thread.replies) {
            out.append({thread.tid.toLongLong(), reply.pid.toLongLong(), thread.title});
        }
    }
    // These fixed entries also guarantee that the list is not empty, which fillDemoMessages needs
    // because it takes indexes modulo the list's size.
    for (const int index : {19, 150, 997, 4321, 9876}) {
        out.append({91000250, FakeReplyLocatorForum::pidAt(index),
                    QStringLiteral("【测试】长帖（250 页）")});
    }
    for (const int index : {5, 29999, 44444}) {
        out.append({91003000, FakeReplyLocatorForum::pidAt(index),
                    QStringLiteral("【测试】超长帖（3000 页）")});
    }
    return out;
}

QString pic(const QString& domain, const QString& path)
{
    return QStringLiteral("http://pic.") + domain + path;
}

QString avatar(const QString& domain, int index)
{
    return demoAuthor(domain, index).avatar;
}

// Picks the content by i % 9, the threader mark by i % 5 and the moderation state by i % 11 and i
// % 3. The divisors differ so that the variants meet in changing combinations over the 45 items.
OrderedJson replyItem(const QString& domain, int i, const Target& target)
{
    OrderedJson item = fakeMentionReplyItem(410000 + i, target.tid, target.pid, QString());
    const FakeThreadAuthor author = demoAuthor(domain, i);
    item["puid"] = author.puid.toLongLong();
    item["username"] = utf8(author.name);
    item["headerUrl"] = utf8(author.avatar);
    item["threadTitle"] = utf8(target.title);
    QString text = QStringLiteral("第 %1 条回复：说得对，我也这么觉得。").arg(i + 1);
    switch (i % 9) {
    case 1:
        // The outermost braces make this an array with one object in it. With one pair fewer,
        // nlohmann would read the four pairs as the object itself.
        item["pics"] = {{{"url", utf8(pic(domain, QStringLiteral("/gen/jpg/w_640_h_480")))},
                         {"is_gif", 0},
                         {"width", 640},
                         {"height", 480}}};
        text += QStringLiteral("[图片]");
        break;
    case 2: {
        OrderedJson pics = OrderedJson::array();
        for (const QString& size : {QStringLiteral("w_800_h_600"), QStringLiteral("w_600_h_1200"),
                                    QStringLiteral("w_1600_h_400")}) {
            pics.push_back({{"url", utf8(pic(domain, QStringLiteral("/gen/jpg/") + size))},
                            {"is_gif", 0},
                            {"width", 800},
                            {"height", 600}});
        }
        item["pics"] = pics;
        text += QStringLiteral("[多图]");
        break;
    }
    case 3:
        item["pics"] = {{{"url", utf8(pic(domain, QStringLiteral("/anim.gif")))},
                         {"is_gif", 1},
                         {"width", 120},
                         {"height", 80}}};
        break;
    case 4:
        // The picture address follows the marker directly inside the quoted text, with no
        // separator and no pics entry added here.
        item["quoteContent"] = utf8(QStringLiteral("你看这张[图片]") +
                                    pic(domain, QStringLiteral("/gen/jpg/w_900_h_600/quality/80")));
        break;
    case 5:
        item["video"] = 1;
        text += QStringLiteral("[视频]");
        break;
    default:
        item["quoteContent"] = "原帖里说的那段";
        break;
    }
    // Stored only after the switch, because some cases append a marker such as [图片] to the text.
    item["postContent"] = utf8(text);
    if (i % 5 == 0) {
        item["threader"] = "楼主";
    }
    // The first match wins, so an item gets at most one of these states here. For example i = 18
    // is divisible by 3, but 18 % 11 is 7, so it is marked deleted and its auditStatus is not
    // touched.
    if (i % 11 == 6) {
        item["hide"] = 1;
    } else if (i % 11 == 7) {
        item["delete"] = 1;
    } else if (i % 11 == 8) {
        item["auditStatus"] = 0;
    } else if (i % 3 == 0) {
        item["auditStatus"] = 1;
    }
    item["publishTime"] = utf8(QStringLiteral("%1小时前").arg(i + 1));
    item["threadSchema"] = "vizu://thread/" + std::to_string(target.tid);
    item["replySchema"] = "vizu://reply/" + std::to_string(target.pid);
    // One hour per item, so a higher i is an older item and the feed runs from newest to oldest.
    item["updateTime"] = kNow - qint64(i) * 3600;
    return item;
}

OrderedJson lightItem(const QString& domain, int i, const Target& target)
{
    OrderedJson item = fakeMentionLightItem(520000 + i, target.tid, target.pid, QString());
    static const int operatorCounts[] = {0, 1, 2, 4};
    const int count = operatorCounts[i % 4];
    // Created as an array up front, so that an item with no operators carries an empty list and
    // not null.
    OrderedJson operators = OrderedJson::array();
    for (int k = 0; k < count; ++k) {
        const FakeThreadAuthor author = demoAuthor(domain, i + k);
        OrderedJson user;
        user["uid"] = author.puid.toLongLong();
        user["username"] = utf8(author.name);
        user["spaceUrl"] = "";
        user["optHeader"] = utf8(author.avatar);
        // Only the second operator gets a certificate, so it shows up in items with two or four
        // operators.
        if (k == 1) {
            user["certIconUrl"] = utf8(pic(domain, QStringLiteral("/gen/png/w_32_h_32")));
            user["certTitle"] = "认证用户";
        }
        operators.push_back(user);
    }
    item["operators"] = operators;
    // The total is one to three higher than the number of operators listed. For example i = 2
    // lists two users and gives 2 + 1 + 2 = 5; post.lightCount below uses the same formula and has
    // to change with it.
    item["lightNum"] = count + 1 + i % 3;
    item["title"] = utf8(target.title);
    item["lastTime"] = kNow - qint64(i) * 5400;
    item["updateTime"] = kNow - qint64(i) * 5400;
    item["formatTime"] = utf8(QStringLiteral("%1小时前").arg(i + 1));
    // With no operators there is nobody to name, so this code sets no leading user for such an
    // item.
    if (count > 0) {
        const FakeThreadAuthor first = demoAuthor(domain, i);
        item["optUsername"] = utf8(first.name);
        item["optHeader"] = utf8(first.avatar);
    }

    // Taken only after the other keys of item are set. ordered_json keeps its members in a vector,
    // so adding a key to item while this reference is in use could move them and leave it
    // dangling.
    OrderedJson& post = item["post"];
    post["header"] = utf8(avatar(domain, 0));
    post["lightCount"] = count + 1 + i % 3;
    post["content"] = utf8(QStringLiteral("我第 %1 次说：这一段剧情写得真好。").arg(i + 1));
    post["isHide"] = i % 7 == 3 ? 1 : 0;
    post["auditStatus"] = i % 7 == 5 ? 1 : 0;
    switch (i % 5) {
    case 1:
        post["quoteInfo"] = "[b]加粗的引用[/b]和普通的字";
        break;
    case 2:
        post["quoteInfo"] = "\\u003Cp\\u003E转义过的引用\\u003C/p\\u003E";
        break;
    case 3:
        post["quoteInfo"] = utf8(QStringLiteral("看这里 http://bbs.") + domain +
                                 QStringLiteral("/62810007.html 和 https://example.org/page"));
        break;
    default:
        break;
    }
    // Tests for the key and not for i, so the user and floor of the quote accompany whatever quote
    // text is present.
    if (post.contains("quoteInfo")) {
        post["quoteUsername"] = utf8(demoAuthor(domain, i + 3).name);
        post["quoteFloor"] = 3 + i;
    }
    return item;
}

// Derives sid and puid from the index, so index 4 gets 30000004, the value of
// demoFailingConversationPuid. The index is also added to the name, which tells two conversations
// apart even if they share an author.
FakeMessageState::Conversation conversation(const QString& domain, int index)
{
    FakeMessageState::Conversation c;
    const FakeThreadAuthor author = demoAuthor(domain, index);
    c.sid = 600000 + index;
    c.puid = 30000000 + index;
    c.nickName = author.name + QString::number(index);
    c.headerPic = author.avatar;
    return c;
}

void addConversations(FakeMessageState& state, const QString& domain)
{
    static const QStringList previews = {
        QStringLiteral("<p>晚上一起<b>开黑</b>吗？</p>"),
        QStringLiteral("好的 &amp; 谢谢 &lt;3"),
        QStringLiteral("[图片]"),
        QStringLiteral("[视频]"),
        QStringLiteral("<img src=\"http://pic.%1/gen/jpg/w_400_h_300\"/>").arg(domain),
        QStringLiteral("收到，明天见。"),
    };
    for (int index = 0; index < 24; ++index) {
        FakeMessageState::Conversation c = conversation(domain, index);
        // Unread conversations have an index divisible by 4. Such an index is even, so their last
        // message below comes from the other person, and none of them is one of the special cases
        // at 1, 2, 3 and 5.
        c.unread = index % 4 == 0 ? 1 : 0;
        // Two hours per index: index 0 ends at kNow and index 23 ends 46 hours earlier.
        const qint64 last = kNow - qint64(index) * 7200;
        if (index == 1) {
            c.isSystem = 1;
            c.nickName = QStringLiteral("系统消息");
        } else if (index == 2) {
            c.isBlock = 1;
        } else if (index == 3) {
            c.isban = 1;
            c.interval = 30;
        } else if (index == 5) {
            c.certIconUrl = pic(domain, QStringLiteral("/gen/png/w_32_h_32"));
        }
        if (index == 9) {
            // An empty conversation: no message yet.
            c.emptyPreview = QString();
            c.emptyTime = last;
        } else {
            if (c.puid == demoFailingConversationPuid) {
                // A conversation of three pages over two days whose second page fails once.
                for (int k = 0; k < 21; ++k) {
                    state.addMessage(c, k % 2 == 0 ? c.puid : kDemoPuid,
                                     QStringLiteral("前一天的第 %1 条消息").arg(k + 1),
                                     last - 86400 - (21 - k) * 600);
                }
                c.failPageOnce = 2;
            }
            // Uses the name as it stands after the special cases, so the system conversation
            // introduces itself as 系统消息.
            state.addMessage(c, c.puid, QStringLiteral("你好，我是%1。").arg(c.nickName),
                             last - 600);
            state.addMessage(c, kDemoPuid, QStringLiteral("你好！"), last - 300);
            state.addMessage(c, index % 2 == 0 ? c.puid : kDemoPuid,
                             previews.at(index % previews.size()), last);
        }
        // c is a local value that the steps above fill, so it goes into the state only once its
        // messages and flags are complete.
        state.conversations.append(c);
    }
}

void addLongConversation(FakeMessageState& state, const QString& domain)
{
    FakeMessageState::Conversation c = conversation(domain, 99);
    // Replaces the puid 30000099 that index 99 would give; the sid stays 600099.
    c.puid = demoLongConversationPuid;
    c.nickName = QStringLiteral("老朋友");
    c.unread = 1;
    const qint64 start = kNow - 20 * 86400;
    for (int i = 0; i < 1000; ++i) {
        // 20 days divided by 1000 messages is 1728 seconds each. The last message therefore lies
        // 1728 seconds before kNow.
        const qint64 time = start + qint64(i) * (20 * 86400 / 1000);
        const qint64 sender = i % 3 == 0 ? kDemoPuid : c.puid;
        QString content;
        switch (i % 10) {
        case 1:
            content = QStringLiteral("<p>第一行<br/>第二行<br/>第三行</p>");
            break;
        case 2:
            content = QStringLiteral("<p>看这个帖子 <a href=\"http://bbs.%1/62810007.html\">"
                                     "http://bbs.%1/62810007.html</a></p>")
                          .arg(domain);
            break;
        case 3:
            content = QStringLiteral("<p>外站链接 <a href=\"https://example.org/a?b=1&amp;c=2\">"
                                     "https://example.org/a?b=1&amp;c=2</a></p>");
            break;
        case 4:
            // The remainder is taken before the multiplication, so heights run from 360 to 600 in
            // steps of 40: i = 4 gives 520 and i = 14 gives 360.
            content = QStringLiteral("<img src=\"http://pic.%1/gen/jpg/w_640_h_%2\"/>")
                          .arg(domain)
                          .arg(360 + i % 7 * 40);
            break;
        default:
            content = QStringLiteral("<p>第 %1 条消息。</p>").arg(i + 1);
            break;
        }
        OrderedJson message = state.addMessage(c, sender, content, time);
        // Both remainders end in 5 or 0, so a card replaces a plain numbered message and never one
        // of the link, line break or picture cases. The first kind has one image, the second has
        // three.
        if (i % 50 == 5 || i % 50 == 30) {
            OrderedJson card;
            card["title"] = i % 50 == 5 ? "活动通知" : "图集分享";
            OrderedJson images = OrderedJson::array();
            const int count = i % 50 == 5 ? 1 : 3;
            for (int k = 0; k < count; ++k) {
                images.push_back(
                    {{"url", utf8(pic(domain, QStringLiteral("/gen/jpg/w_400_h_%1").arg(300 + k)))},
                     {"height", 300 + k},
                     {"width", 400},
                     {"isGif", 0}});
            }
            card["images"] = images;
            card["videos"] = OrderedJson::array();
            card["intro"] = "点击查看详情";
            card["redirection"] = {{"url", utf8(QStringLiteral("http://bbs.") + domain +
                                                QStringLiteral("/62810007.html"))},
                                   {"text", "查看"}};
            // The card is put on the message just stored in c, and its text is emptied so that the
            // card is its only content.
            c.messages.last()["content"] = "";
            c.messages.last()["cardPm"] = card;
        }
    }
    state.conversations.append(c);
}

} // namespace

void fillDemoMessages(FakeMessageState& state, const QString& domain)
{
    // Built once and shared by both feeds, so they point into the same set of replies.
    const QList<Target> all = targets(domain);
    state.loginPuid = kDemoPuid;
    state.loginNickName = QStringLiteral("演示账号");
    state.loginHeaderPic = avatar(domain, 0);

    // Pages and conversations are cleared before they are filled, so calling this again on the
    // same state replaces the demo data and does not double it.
    state.replyPages.clear();
    // The last cursor contains "&", "=" and "#", which have a meaning of their own in an address.
    // A client has to percent-encode it in a query to get it back whole.
    const QStringList replyCursors = {QString(), QStringLiteral("r2:1765000000"),
                                      QStringLiteral("r3&x=1#end")};
    for (int p = 0; p < 3; ++p) {
        FakeMessageState::FeedPage page;
        page.cursor = replyCursors.at(p);
        for (int k = 0; k < 15; ++k) {
            // The index runs on across pages, so only the first page has new items: 12 new and 3
            // older ones, then 15 older ones on each later page.
            const int i = p * 15 + k;
            const OrderedJson item = replyItem(domain, i, all.at(i % all.size()));
            (i < 12 ? page.newList : page.hisList).append(item);
        }
        state.replyPages.append(page);
    }

    state.lightPages.clear();
    for (int p = 0; p < 2; ++p) {
        FakeMessageState::FeedPage page;
        page.cursor = p == 0 ? QString() : QStringLiteral("l2:1764900000");
        for (int k = 0; k < 15; ++k) {
            const int i = p * 15 + k;
            // Steps through the targets three at a time, so this feed meets them in another order
            // than the reply feed does.
            const OrderedJson item = lightItem(domain, i, all.at((i * 3) % all.size()));
            (i < 5 ? page.newList : page.hisList).append(item);
        }
        state.lightPages.append(page);
    }

    state.conversations.clear();
    addConversations(state, domain);
    addLongConversation(state, domain);
}

std::shared_ptr<FakeMessageState> registerDemoMessages(FakeForumServer& server,
                                                       const QString& domain)
{
    const auto state = registerFakeMessageRoutes(
        server, ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl()));
    fillDemoMessages(*state, domain);
    return state;
}
