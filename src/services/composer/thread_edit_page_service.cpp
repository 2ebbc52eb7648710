/*
 * Loads a thread's edit page and turns the JSON embedded in its HTML into a ThreadEditPostData.
 * fetchEditPostData checks the tid, awaits the response and hands it to readEditPage on a worker
 * thread; readEditPage is static and works on its argument alone, so it shares no state with the
 * service. Problems found in the page end in fail(), whose message reaches the user, while
 * optional parts that are missing fall back to empty values.
 */
#include "services/composer/thread_edit_page_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "services/thread/thread_page_reader.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {

const QString kNestedJsonBroken = QStringLiteral("编辑页嵌套 JSON 结构解析失败。");

[[noreturn]] void fail(const QString& message)
{
    throw ThreadEditPageException(message);
}

// A member that is an object or a JSON text holding one; missing, null or blank give an empty
// object, anything else fails with the message.
Json nestedObject(const Json& value, const QString& failure)
{
    if (value.is_null()) {
        return Json::object();
    }
    if (value.is_object()) {
        return value;
    }
    // A nested record may arrive as JSON text: one holding {"a":1} is parsed into that object,
    // while one holding [1] parses but is no object and fails.
    const QString text = text::trimmed(json::textForm(value));
    if (text.isEmpty()) {
        return Json::object();
    }
    Json decoded = json::tryParse(text.toUtf8());
    if (decoded.is_discarded() || !decoded.is_object()) {
        fail(failure);
    }
    return decoded;
}

// Lets a chain of lookups run on past a missing member. The result refers to the argument itself
// or to the static empty object, so the argument must outlive it.
const Json& objectOrEmpty(const Json& value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

} // namespace

ThreadEditPageService::ThreadEditPageService(AppHttpClient& client)
    : m_client(client)
{}

QUrl ThreadEditPageService::buildEditPageUri(const QString& tid) const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    return endpoints.url(endpoints.forumWebHost,
                         QStringLiteral("/newpost/788/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(text::trimmed(tid))));
}

QCoro::Task<ThreadEditPostData> ThreadEditPageService::fetchEditPostData(QString tid)
{
    const QString trimmedTid = text::trimmed(tid);
    // Checked before the address is built, so a blank or non-numeric tid costs no request.
    if (!text::isDigitsOnly(trimmedTid)) {
        fail(QStringLiteral("当前主贴缺少 tid，暂时无法编辑。"));
    }
    auto loading = m_client.get(
        buildEditPageUri(trimmedTid),
        HttpHeaders{{QByteArrayLiteral("accept"),
                     QByteArrayLiteral(
                         "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")}});
    HttpResponse response = co_await std::move(loading);
    if (response.statusCode != 200) {
        fail(QStringLiteral("编辑页加载失败（%1）。").arg(response.statusCode));
    }
    // The page is decoded and read on a worker: it holds the whole post, twice over.
    struct Read {
        std::optional<ThreadEditPostData> data;
        QString failure;
    };
    // The lambda owns the response. The exception's message travels back as plain data and is
    // thrown again in the coroutine, so callers see a ThreadEditPageException and not whatever
    // QtConcurrent makes of one crossing threads.
    auto reading = QtConcurrent::run([body = std::move(response)]() -> Read {
        try {
            return {readEditPage(body.text()), {}};
        } catch (const ThreadEditPageException& error) {
            return {std::nullopt, error.message()};
        }
    });
    Read read = co_await reading;
    if (!read.data) {
        fail(read.failure);
    }
    co_return std::move(*read.data);
}

ThreadEditPostData ThreadEditPageService::readEditPage(const QString& html)
{
    QString script;
    try {
        script = ThreadPageReader::nextDataText(html);
    } catch (const ThreadPageFormatException&) {
        fail(QStringLiteral("编辑页数据缺失，暂时无法恢复内容。"));
    }
    if (text::trimmed(script).isEmpty()) {
        fail(QStringLiteral("编辑页数据缺失，暂时无法恢复内容。"));
    }
    const Json data = json::tryParse(script.toUtf8());
    if (data.is_discarded() || !data.is_object()) {
        fail(QStringLiteral("编辑页返回格式不正确，暂时无法恢复内容。"));
    }
    // Walks by pointer into data without copying. Once a step is missing, the remaining steps stay
    // on the empty object, so the single check after the loop covers a break at any of the four
    // keys.
    const Json* post = &data;
    for (const char* key : {"props", "pageProps", "vdata", "postData"}) {
        post = &objectOrEmpty(json::member(*post, key));
    }
    if (post->empty()) {
        fail(QStringLiteral("编辑页缺少主贴数据，暂时无法恢复内容。"));
    }
    const Json format = nestedObject(json::member(*post, "format"),
                                     QStringLiteral("编辑页格式字段解析失败，暂时无法恢复内容。"));
    const Json& topic = objectOrEmpty(json::member(*post, "topic"));

    ThreadEditPostData result;
    result.tid = model_parsing::parseString(json::member(*post, "tid"));
    result.title = model_parsing::parseString(json::member(*post, "title"));
    result.content = model_parsing::parseString(json::member(*post, "content"));
    result.htmlV3 = model_parsing::parseString(json::member(format, "htmlV3"));
    result.jsonV3 = nestedObject(json::member(format, "jsonV3"), kNestedJsonBroken);
    // Null, blank and {} all leave appJsonV3 unset, so a set value has at least one member.
    if (!json::member(format, "appJsonV3").is_null()) {
        Json app = nestedObject(json::member(format, "appJsonV3"), kNestedJsonBroken);
        if (!app.empty()) {
            result.appJsonV3 = std::move(app);
        }
    }
    // Read as the forum's editor reads them, and not kept: a broken video record still fails.
    nestedObject(json::member(format, "videoInfo"), kNestedJsonBroken);
    // Falls back to the same topic number that buildEditPageUri puts into the path.
    result.topicId = model_parsing::parseInt(json::member(topic, "topicId"), 788);
    const Json& tags = json::member(*post, "tagList");
    // Entries that are not objects are dropped, so later code can look up members on each tag.
    if (tags.is_array()) {
        for (const Json& tag : tags) {
            if (tag.is_object()) {
                result.tagList.append(tag);
            }
        }
    }
    result.zoneId = model_parsing::parseInt(json::member(*post, "zoneId"), 0);
    result.visibleRange = model_parsing::parseString(json::member(*post, "visibleRange"));
    return result;
}
