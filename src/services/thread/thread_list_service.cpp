/*
 * Builds the addresses of the board's thread list and pinned threads, fetches them and parses the
 * answers into rows. A caller makes a list address with threadListUrl and hands it to
 * getNormalThreads, while getPinnedThreads uses its own fixed address. Both fetches check the
 * status before passing the body to a static parser, which needs no network. The service keeps no
 * results between calls.
 */
#include "services/thread/thread_list_service.h"

#include "models/strict_json_reading.h"
#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"

#include <string>

using namespace strict_json_reading;

namespace {

// Turns the JSON library's parse error into JsonFormatException, so callers handle one type for
// malformed bodies. Valid JSON whose root is not an object, such as [], is refused as well.
Json parseBody(const QByteArray& body)
{
    Json root;
    try {
        root = json::parse(body);
    } catch (const Json::parse_error& error) {
        throw JsonFormatException(std::string("The thread list answer is not JSON: ") +
                                  error.what());
    }
    requireObject(root, "The thread list answer");
    return root;
}

// A member that may be missing or null; otherwise it must be of the expected kind.
const Json* optionalMember(const Json& object, std::string_view key, bool wantArray)
{
    // The returned pointer refers into the given object, so the parsed root must stay alive while
    // it is used.
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return nullptr;
    }
    if (wantArray ? !value.is_array() : !value.is_object()) {
        throw JsonFormatException("\"" + std::string(key) + "\" is not a JSON " +
                                  (wantArray ? "array." : "object."));
    }
    return &value;
}

} // namespace

ThreadListService::ThreadListService(AppHttpClient& client)
    : m_client(client)
{}

ThreadListService::~ThreadListService() = default;

QUrl ThreadListService::threadListUrl(int page, int tabType, std::optional<qint64> zoneId) const
{
    forum_json_request::Fields query{
        {QStringLiteral("topic_id"), QString::number(topicId)},
        {QStringLiteral("tab_type"), QString::number(tabType)},
    };
    // Tests for presence, not value: a zone id of 0 is still sent.
    if (zoneId) {
        query.append({QStringLiteral("zoneId"), QString::number(*zoneId)});
    }
    if (page > 1) {
        query.append({QStringLiteral("page"), QString::number(page)});
    }
    return forum_json_request::withQuery(
        m_client.apiConfig().apiPath(QStringLiteral("topics/getTopicThreads")), query);
}

QUrl ThreadListService::pinnedThreadsUrl() const
{
    return QUrl(m_client.apiConfig().apiPath(QStringLiteral("topics/") + QString::number(topicId)));
}

QCoro::Task<NormalThreadList> ThreadListService::getNormalThreads(QUrl url)
{
    auto sending = m_client.get(url);
    const HttpResponse response = co_await std::move(sending);
    // Checked before parsing, so that an error page is reported by its status and not as malformed
    // JSON.
    if (response.statusCode != 200) {
        throw ThreadListHttpException(response.statusCode, "failed to load thread list.");
    }
    // The body is decoded to text and encoded again because the JSON parser reads UTF-8.
    co_return parseNormalThreads(response.text().toUtf8());
}

QCoro::Task<QList<SingleThreadTitle>> ThreadListService::getPinnedThreads()
{
    auto sending = m_client.get(pinnedThreadsUrl());
    const HttpResponse response = co_await std::move(sending);
    if (response.statusCode != 200) {
        throw ThreadListHttpException(response.statusCode, "failed to load pinned threads.");
    }
    co_return parsePinnedThreads(response.text().toUtf8());
}

NormalThreadList ThreadListService::parseNormalThreads(const QByteArray& body)
{
    const Json root = parseBody(body);
    NormalThreadList page;
    const Json* data = optionalMember(root, "data", false);
    // {"data": null} gives a page without threads, while {"data": []} throws because the kind is
    // wrong.
    if (data == nullptr) {
        return page;
    }
    if (const Json* list = optionalMember(*data, "list", true)) {
        page.threads.reserve(qsizetype(list->size()));
        for (const Json& row : *list) {
            // An exception from a row leaves the function and discards the rows read so far, so no
            // partial page is returned.
            page.threads.append(SingleThreadTitle::fromJson(row));
        }
    }
    // Without "next_page" the list counts as ended.
    page.hasNextPage = optionalBool(*data, "next_page").value_or(false);
    return page;
}

QList<SingleThreadTitle> ThreadListService::parsePinnedThreads(const QByteArray& body)
{
    const Json root = parseBody(body);
    QList<SingleThreadTitle> rows;
    const Json* data = optionalMember(root, "data", false);
    const Json* list = data == nullptr ? nullptr : optionalMember(*data, "topicTopList", true);
    if (list == nullptr) {
        return rows;
    }
    rows.reserve(qsizetype(list->size()));
    for (const Json& element : *list) {
        // Works on a copy because the parsed list is const. The object check must precede the
        // assignment below, which would turn a null row into an object and fail on an array with
        // the library's own error type.
        Json row = requireObject(element, "A pinned thread row");
        // Set before fromJson reads the row, replacing any value the forum sent.
        row["isPinned"] = true;
        rows.append(SingleThreadTitle::fromJson(row));
    }
    return rows;
}
