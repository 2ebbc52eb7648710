/*
 * Builds one demo thread whose post repeats a line of text around a small picture, and whose
 * replies each carry a video address. postHtml makes the body and videoReply makes a reply.
 * demoInlinePictureThreads joins them, deriving the reply ids from the tid and the reply times
 * from createdAtMs.
 */
#include "demo_inline_pictures.h"

#include "demo_threads.h"

namespace {

constexpr qint64 createdAtMs = 1714482000000; // 2024-04-30 21:00 in Shanghai
constexpr int kPictures = 300;

QString postHtml(const QString& domain)
{
    QString html = QStringLiteral("<p>每行一张小图，一共 %1 张：").arg(kPictures);
    for (int i = 0; i < kPictures; ++i) {
        // The first arg fills both %1 places and the second fills %2, so each picture gets its own
        // address: i = 0 gives inline1_w_48_h_48.
        html += QStringLiteral("<br>第 %1 张 <img src=\"http://pic.%2/gen/png/inline%1_w_48_h_48\" "
                               "width=\"48\" height=\"48\"> 之后的字")
                    .arg(i + 1)
                    .arg(domain);
    }
    return html + QStringLiteral("</p>");
}

FakeThreadReply videoReply(const QString& domain, qint64 pid, int index, const QString& video)
{
    FakeThreadReply value;
    value.pid = QString::number(pid);
    value.author = demoAuthor(domain, 4 + index);
    value.content = QStringLiteral("<p>这条回复的视频地址是 %1</p>").arg(video.toHtmlEscaped());
    value.video = video;
    // Replies are 307 seconds apart, counted from the post: index 0 comes 5 min 7 s after it,
    // index 2 comes 15 min 21 s after it.
    value.createdAtMs = createdAtMs + qint64(index + 1) * 307'000;
    value.location = QStringLiteral("上海");
    return value;
}

} // namespace

QList<FakeThread> demoInlinePictureThreads(const QString& domain)
{
    FakeThread thread;
    thread.tid = QStringLiteral("62810291");
    thread.title = QStringLiteral("【测试】正文里的三百张小图，和本地网络里的视频");
    thread.author = demoAuthor(domain, 3);
    thread.content = postHtml(domain);
    thread.createdAtMs = createdAtMs;
    thread.location = QStringLiteral("上海");
    thread.read = 64;
    // Leaves two digits for the reply number: 62810291 gives 6281029100, and the replies take the
    // three ids after it.
    const qint64 base = thread.tid.toLongLong() * 100;
    thread.replies = {
        videoReply(domain, base + 1, 0, QStringLiteral("http://127.0.0.1:1/clip.mp4")),
        videoReply(domain, base + 2, 1, QStringLiteral("http://169.254.169.254/latest/clip.mp4")),
        videoReply(domain, base + 3, 2,
                   QStringLiteral("http://video.%1/video/clip.mp4").arg(domain)),
    };
    return {thread};
}
