#include "network/app_http_client.h"

#include "network/auth_interceptor.h"
#include "network/network_factory.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        reply->disconnect();
        reply->deleteLater();
    }
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool followsRedirects(const QByteArray& method)
{
    return method == "GET" || method == "HEAD";
}

// No usable HTTP answer: the connection, the proxy or the protocol failed.
// Protocol errors (3xx codes) such as Qt's mapping of HTTP 400 still carry a full answer.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = error;
    return code > 0 && code < 200;
}

QNetworkRequest toNetworkRequest(const HttpRequest& request, int transferTimeoutMs)
{
    QNetworkRequest result(request.url);
    // Repeated names go out as one line, the way HTTP folds them.
    for (const auto& [name, value] : request.headers.lines()) {
        const QByteArray previous = result.rawHeader(name);
        if (previous.isEmpty()) {
            result.setRawHeader(name, value);
        } else {
            const bool cookie = name.compare("cookie", Qt::CaseInsensitive) == 0;
            result.setRawHeader(name, previous + (cookie ? "; " : ", ") + value);
        }
    }
    result.setTransferTimeout(transferTimeoutMs);
    result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
    return result;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

} // namespace

AppHttpClient::AppHttpClient(ForumEndpoints endpoints,
                             std::vector<std::shared_ptr<RequestInterceptor>> interceptors,
                             QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_apiConfig(m_endpoints)
    , m_interceptors(std::move(interceptors))
    , m_manager(NetworkFactory::create(m_endpoints))
{}

AppHttpClient::~AppHttpClient() = default;

void AppHttpClient::abortAll()
{
    const QList<QNetworkReply*> replies = m_manager->findChildren<QNetworkReply*>();
    for (const QPointer<QNetworkReply> reply : replies) {
        if (reply && reply->isRunning()) {
            reply->abort();
        }
    }
}

std::unique_ptr<AppHttpClient> AppHttpClient::withAuth(const ForumEndpoints& endpoints,
                                                       const CookieHeaderSource* source)
{
    std::vector<std::shared_ptr<RequestInterceptor>> interceptors{
        std::make_shared<AuthInterceptor>(endpoints, source)};
    return std::make_unique<AppHttpClient>(endpoints, std::move(interceptors));
}

QCoro::Task<HttpResponse> AppHttpClient::send(HttpRequest request)
{
    co_return co_await sendWithRedirects(std::move(request), {}, {});
}

QCoro::Task<HttpResponse> AppHttpClient::get(const QUrl& url, HttpHeaders headers)
{
    co_return co_await send(HttpRequest::get(url, std::move(headers)));
}

QCoro::Task<HttpResponse> AppHttpClient::post(const QUrl& url, QByteArray body,
                                              QByteArray contentType, HttpHeaders headers)
{
    co_return co_await send(HttpRequest::post(url, body, contentType, std::move(headers)));
}

QCoro::Task<HttpResponse> AppHttpClient::sendStreamed(HttpRequest request, ChunkSink sink,
                                                      ProgressCallback progress)
{
    co_return co_await sendWithRedirects(std::move(request), std::move(sink), std::move(progress));
}

void AppHttpClient::close()
{
    m_closed = true;
    m_manager->clearConnectionCache();
}

QCoro::Task<HttpResponse> AppHttpClient::sendWithRedirects(HttpRequest request, ChunkSink sink,
                                                           ProgressCallback progress)
{
    if (m_closed) {
        throw HttpTransportException(QStringLiteral("The HTTP client is closed."));
    }
    const HttpRequest original = std::move(request);
    QUrl url = original.url;
    for (int hop = 0;; ++hop) {
        HttpRequest hopRequest = original;
        hopRequest.url = url;
        if (!sameOrigin(url, original.url)) {
            // Credentials the caller chose for one host never travel to another.
            hopRequest.headers.remove("cookie");
            hopRequest.headers.remove("authorization");
        }
        for (const auto& interceptor : m_interceptors) {
            co_await interceptor->onRequest(hopRequest);
        }
        HttpResponse response = co_await sendOnce(hopRequest, sink, progress);
        const QByteArray location = response.headers.value("location");
        if (!isRedirectStatus(response.statusCode) || location.isEmpty() ||
            !followsRedirects(original.method)) {
            co_return response;
        }
        if (hop >= maxRedirects) {
            throw HttpTransportException(QStringLiteral("Too many redirects."));
        }
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        if (!next.isValid() ||
            (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))) {
            co_return response;
        }
        url = next;
    }
}

QCoro::Task<HttpResponse> AppHttpClient::sendOnce(const HttpRequest& request, const ChunkSink& sink,
                                                  const ProgressCallback& progress)
{
    const QNetworkRequest networkRequest = toNetworkRequest(request, m_transferTimeoutMs);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")
            ? m_manager->sendCustomRequest(networkRequest, request.method)
            : m_manager->sendCustomRequest(networkRequest, request.method, request.body));

    bool stopped = false;
    if (sink) {
        QNetworkReply* raw = reply.get();
        connect(raw, &QNetworkReply::readyRead, this, [raw, &sink, &stopped] {
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (stopped || isRedirectStatus(status)) {
                return;
            }
            const QByteArray chunk = raw->readAll();
            if (!sink(chunk)) {
                stopped = true;
                raw->abort();
            }
        });
    }
    if (progress) {
        connect(reply.get(), &QNetworkReply::downloadProgress, this, progress);
    }

    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (stopped) {
        throw HttpTransportException(QStringLiteral("The download was stopped."));
    }
    if (!status.isValid() || isTransportError(reply->error())) {
        throw HttpTransportException(reply->errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.url = request.url;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        // Qt folds repeated headers into one value joined by newlines.
        for (const QByteArray& part : value.split('\n')) {
            response.headers.append(name, part);
        }
    }
    if (sink) {
        if (!isRedirectStatus(response.statusCode)) {
            const QByteArray rest = reply->readAll();
            if (!rest.isEmpty() && !sink(rest)) {
                throw HttpTransportException(QStringLiteral("The download was stopped."));
            }
        }
    } else {
        response.body = reply->readAll();
    }
    co_return response;
}
