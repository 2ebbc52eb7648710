#include "services/thread/forum_json_request.h"

#include "network/app_http_client.h"

namespace forum_json_request {

namespace {

QByteArray encodeItems(const Fields& fields)
{
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QUrl::toPercentEncoding(key);
        out += '=';
        out += QUrl::toPercentEncoding(value);
    }
    return out;
}

} // namespace

QByteArray formBody(const Fields& fields)
{
    return encodeItems(fields);
}

QUrl withQuery(const QString& address, const Fields& items)
{
    QUrl url(address);
    url.setQuery(QString::fromLatin1(encodeItems(items)), QUrl::StrictMode);
    return url;
}

QCoro::Task<Answer> send(AppHttpClient& client, HttpRequest request)
{
    Answer answer;
    try {
        auto sending = client.send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        if (response.statusCode != 200) {
            co_return answer;
        }
        Json body = json::tryParse(response.body);
        if (!body.is_discarded() && body.is_object()) {
            answer.object = std::move(body);
        }
    } catch (const HttpTransportException&) {
        answer.error = std::current_exception();
    }
    co_return answer;
}

} // namespace forum_json_request
