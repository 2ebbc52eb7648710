/*
 * Builds one demo thread whose texts and addresses test how a reader copes with misleading input.
 * The post body is put together from a table of local picture addresses, several groups of links
 * and a card. The thread then takes ordinary demo authors and overwrites some of their names and
 * avatars. Ordinary content stands beside the odd values, so a client that blocks too much shows
 * up as well as one that blocks too little.
 */
#include "demo_hostile_links.h"

#include "demo_threads.h"

namespace {

constexpr qint64 createdAtMs = 1714478400000; // 2024-04-30 20:00 in Shanghai

// Pictures a post names on the reader's own machine or network, in the spellings a browser
// and Qt accept.
const char* const localPictures[] = {
    "http://127.0.0.1:1/a.png",
    "http://169.254.169.254/latest/meta-data/iam.png",
    "http://2130706433/decimal.png",
    "http://0x7f000001/hex.png",
    "http://0177.0.0.1/octal.png",
    "http://127.1/short.png",
    "http://10.0.0.1/router.png",
    "http://192.168.1.1/router.png",
    "http://[::1]/v6.png",
    "http://[::ffff:172.16.0.1]/mapped.png",
    "http://[fe80::1]/link-local.png",
    "http://localhost:8080/admin.png",
    "http://printer.localhost/status.png",
};

// The domain is filled in only where a working address of the demo forum is needed; the local
// addresses and Windows paths are fixed text.
QString postHtml(const QString& domain)
{
    QString html = QStringLiteral(
        "<p>下面这些图片都指向读者自己的电脑或局域网，应当显示为加载失败，不发出任何请求：</p>");
    for (const char* address : localPictures) {
        // One arg() call fills both "%1" marks, so the address is shown as text above the picture
        // that uses it, and a failed picture can be matched to its spelling.
        html += QStringLiteral("<p>%1</p><img src=\"%1\" width=\"320\" height=\"180\">")
                    .arg(QString::fromLatin1(address));
    }
    html += QStringLiteral("<p>对照：论坛图床上的正常图片。</p>"
                           "<img src=\"http://pic.%1/gen/png/w_640_h_360_hostile\" "
                           "width=\"640\" height=\"360\">")
                .arg(domain);
    // The doubled backslashes are C++ escapes: the first href reaches the client with two leading
    // backslashes, the second with one.
    html += QStringLiteral(
        "<p>这些链接是共享目录或本机路径，点击后什么也不会发生：</p>"
        "<p><a href=\"\\\\evil-host\\share\\x.exe\">\\\\evil-host\\share\\x.exe</a></p>"
        "<p><a href=\"\\Windows\\System32\\calc.exe\">\\Windows\\System32\\calc.exe</a></p>"
        "<p><a href=\"C:\\Users\\Public\\x.exe\">C:\\Users\\Public\\x.exe</a></p>"
        "<p><a href=\"file:///C:/Windows/System32/calc.exe\">file:///C:/Windows/...</a></p>");
    html += QStringLiteral("<p>反斜杠写成的站内相对链接照常打开："
                           "<a href=\"..\\62810007.html\">..\\62810007.html</a>。</p>");
    html += QStringLiteral("<p><a href=\"http:\\\\%1\\62810007.html\">http:\\\\bbs\\62810007.html"
                           "</a>（浏览器把反斜杠当作斜杠）</p>")
                .arg(QStringLiteral("bbs.") + domain);
    html += QStringLiteral("<a data-vizu-node=\"cardLink\" "
                           "data-name=\"卡片标题\u202e反转\u0007\u2028第二行\u2066\" "
                           "href=\"http://bbs.%1/62810007.html\">卡片</a>")
                .arg(domain);
    return html;
}

// Makes one reply by a demo author. An empty name keeps the author's own name. Times follow from
// index in steps of 311 seconds, so index 0 is 5 min 11 s after the post and index 2 is 15 min 33
// s after it.
FakeThreadReply reply(const QString& domain, qint64 pid, int user, const QString& name,
                      const QString& content, int index)
{
    FakeThreadReply value;
    value.pid = QString::number(pid);
    value.author = demoAuthor(domain, user);
    if (!name.isEmpty()) {
        value.author.name = name;
    }
    value.content = content;
    value.createdAtMs = createdAtMs + qint64(index + 1) * 311'000;
    value.location = QStringLiteral("上海");
    return value;
}

} // namespace

QList<FakeThread> demoHostileLinkThreads(const QString& domain)
{
    FakeThread thread;
    thread.tid = QStringLiteral("62810281");
    // QStringLiteral takes its length from the literal's size, so the title goes on past the
    // embedded null character instead of ending there.
    thread.title = QStringLiteral(
        "【测试】\u0000\u0007\u001b标题里的控制字符\u202e.txt反转\u2028第二行\u2066未闭合的隔离");
    thread.author = demoAuthor(domain, 2);
    thread.author.name = QStringLiteral("管理员\u202e员理管\n换行\u0085");
    thread.author.avatar = QStringLiteral("http://169.254.169.254/latest/avatar.png");
    thread.content = postHtml(domain);
    thread.createdAtMs = createdAtMs;
    thread.location = QStringLiteral("本地\u2029网络\u202b");
    thread.recommend = 3;
    thread.read = 128;
    thread.hasVideo = true;
    thread.video = QStringLiteral("http://video.%1/video/clip.mp4").arg(domain);
    // Only the cover points at loopback; the clip itself is on the demo forum's video host.
    thread.videoCover = QStringLiteral("http://[::1]:8080/poster.jpg");

    // Reply ids are the thread id times 100 plus a running number: 6281028101 to 6281028103 here.
    // They do not fit in 32 bits, hence qint64.
    const qint64 base = thread.tid.toLongLong() * 100;
    thread.replies = {
        reply(domain, base + 1, 4, QStringLiteral("\u202e楼主是骗子\u2068"),
              QStringLiteral("<p>名字里的方向控制符不会把后面的字倒过来。</p>"), 0),
        reply(domain, base + 2, 5, QStringLiteral("回复\u2028两行\u0000的名字"),
              QStringLiteral("<p><img src=\"http://[::ffff:127.0.0.1]/reply.png\"></p>"), 1),
        reply(domain, base + 3, 6, QString(), QStringLiteral("<p>正常的回复，用来对照。</p>"), 2),
    };
    // Quote and light refer to replies by pid, so they are set once the list exists. The second
    // reply quotes the first, which puts the first one's misleading name into a quotation too.
    thread.replies[1].quotePid = thread.replies[0].pid;
    thread.replies[2].author.avatar = QStringLiteral("http://localhost/avatar.png");
    thread.lightPids = {thread.replies[0].pid};
    return {thread};
}
