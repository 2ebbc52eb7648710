#include "models/thread/thread_main.h"

#include "models/thread/thread_record_reading.h"
#include "utils/html/html_parser.h"

#include <QRegularExpression>

ThreadMain ThreadMain::fromJson(const Json& map)
{
    using namespace thread_record_reading;
    ThreadMain thread;
    thread.content = text(map, "content");
    thread.tid = text(map, "tid");
    thread.title = text(map, "title");
    thread.videoCover = optionalText(map, "videoCover");
    thread.video = optionalText(map, "video");
    thread.replies = integer(map, "replies");
    thread.recommend = integer(map, "recommend");
    thread.read = integer(map, "read");
    thread.hasVideo = flag(map, "hasVideo");
    thread.hasVote = detectVote(thread.content);
    thread.meta = FloorMeta::fromJson(
        map, Author::forThread(model_parsing::parseMap(json::member(map, "author"))));
    return thread;
}

std::optional<QString> ThreadMain::resolvedVideoCover() const
{
    return thread_record_reading::normalizeMediaField(videoCover);
}

std::optional<QString> ThreadMain::resolvedVideoUrl() const
{
    return thread_record_reading::normalizeMediaField(video);
}

bool ThreadMain::isVideoThread() const
{
    return hasVideo || resolvedVideoCover().has_value() || resolvedVideoUrl().has_value();
}

bool ThreadMain::detectVote(const QString& html)
{
    // Attribute names cannot be written with character references, so without the name
    // in the source no element can match; most posts end here without being parsed.
    if (!html.contains(QLatin1String("data-type"), Qt::CaseInsensitive)) {
        return false;
    }
    // Parsed as a fragment the post gives the same elements as parsed as a document, except
    // for attributes that a document would put on its html, head or body.
    static const QRegularExpression documentTags(QStringLiteral("<(html|head|body|frame)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto root =
        html.contains(documentTags) ? parseHtmlDocument(html) : parseHtmlFragment(html);
    return root->querySelector(u"[data-type=\"vote\"]") != nullptr;
}
