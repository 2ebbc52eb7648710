#include "services/mention/mention_service.h"

#include "models/mention/mention_light.h"
#include "models/mention/mention_reply.h"
#include "network/app_http_client.h"
#include "network/http_status_exception.h"
#include "services/thread/forum_json_request.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

namespace {

// A page read on a worker, or what its reader threw.
template <typename T>
struct ReadFeedPage {
    std::optional<MentionPage<T>> page;
    std::exception_ptr error;
};

} // namespace

template <typename T>
MentionService<T>::MentionService(QString endpoint, Reader fromJson,
                                  QueryParameters queryParameters, AppHttpClient& client)
    : m_endpoint(std::move(endpoint))
    , m_fromJson(std::move(fromJson))
    , m_queryParameters(std::move(queryParameters))
    , m_client(client)
{}

template <typename T>
QUrl MentionService<T>::baseUrl() const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    return endpoints.url(endpoints.forumWebHost,
                         QStringLiteral("/pcmapi/pc/space/v1/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(m_endpoint)));
}

template <typename T>
QUrl MentionService<T>::pageUrl(const std::optional<QString>& currentPageStr) const
{
    forum_json_request::Fields query = m_queryParameters;
    if (currentPageStr) {
        query.append({QStringLiteral("pageStr"), *currentPageStr});
    }
    if (query.isEmpty()) {
        return baseUrl();
    }
    return forum_json_request::withQuery(baseUrl().toString(QUrl::FullyEncoded), query);
}

template <typename T>
QCoro::Task<MentionPage<T>> MentionService<T>::getList(std::optional<QString> currentPageStr)
{
    auto sending = m_client.get(pageUrl(currentPageStr));
    const HttpResponse response = co_await std::move(sending);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode,
                                  QStringLiteral("Failed to get http response."));
    }
    // A feed page holds hundreds of items: it is read on a worker, so that the window goes on
    // meanwhile. The reader is copied: the read needs nothing of the service.
    auto reading = QtConcurrent::run([body = response.body, read = m_fromJson] {
        ReadFeedPage<T> result;
        try {
            result.page = MentionPage<T>::fromBody(body, read);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
    ReadFeedPage<T> result = co_await std::move(reading);
    if (result.error) {
        std::rethrow_exception(result.error);
    }
    co_return std::move(*result.page);
}

template <typename T>
MentionPage<T> MentionService<T>::readPage(QByteArrayView body) const
{
    return MentionPage<T>::fromBody(body, m_fromJson);
}

template class MentionService<MentionReply>;
template class MentionService<MentionLight>;
