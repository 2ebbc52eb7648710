/*
 * Loads one page of the sub-replies below a reply. getReplyPage builds the address, awaits the GET
 * and then checks twice, first the HTTP status and then the code inside the body, before the body
 * is read as a ThreadReplyPage.
 */
#include "services/thread/thread_reply_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"

#include <QUrlQuery>

namespace {

// Encodes separators so that an id cannot add a parameter: "a&b" becomes "a%26b". The encoded
// bytes are ASCII, so Latin-1 loses nothing.
QString queryComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

ThreadReplyService::ThreadReplyService(AppHttpClient& client)
    : m_client(client)
{}

ThreadReplyService::~ThreadReplyService() = default;

QUrl ThreadReplyService::buildReplyPageUri(const ForumEndpoints& endpoints, const QString& pid,
                                           const QString& tid, int page)
{
    QString query = QStringLiteral("tid=") + queryComponent(tid) + QStringLiteral("&pid=") +
                    queryComponent(pid);
    // Page 1 is asked for without the parameter; page 2 adds "&page=2".
    if (page > 1) {
        query += QStringLiteral("&page=") + QString::number(page);
    }
    return endpoints.url(endpoints.forumWebHost, QStringLiteral("/api/v2/reply/reply?") + query);
}

QCoro::Task<ThreadReplyPage> ThreadReplyService::getReplyPage(QString pid, QString tid, int page)
{
    const QUrl url = buildReplyPageUri(m_client.endpoints(), pid, tid, page);
    auto request = m_client.get(url);
    const HttpResponse response = co_await std::move(request);
    if (response.statusCode != 200) {
        throw ThreadReplyLoadException(defaultFailureMessage);
    }
    const Json body = json::parse(response.body);
    const Json& map = model_parsing::parseMap(body);
    if (model_parsing::parseInt(json::member(map, "code")) != 200) {
        const Json& message = json::member(map, "message");
        // The default text replaces a null message, but not an empty one.
        throw ThreadReplyLoadException(message.is_null() ? defaultFailureMessage
                                                         : model_parsing::parseString(message));
    }
    co_return ThreadReplyPage::fromJson(map);
}
