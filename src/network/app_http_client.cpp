#include "network/app_http_client.h"

#include "network/auth_interceptor.h"
#include "network/file_body_device.h"
#include "network/network_factory.h"
#include "utils/next_signal.h"

#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace {

// Marks a reply that abortAll() ended, so that its abort reads as a cancel, not a time-out.
constexpr char cancelledProperty[] = "pelorandCancelled";

// Owns the reply of one exchange. The reply can go first, with its manager, when the client
// is destroyed; the pointer then reads null.
class ReplyHandle {
public:
    explicit ReplyHandle(QNetworkReply* reply)
        : m_reply(reply)
    {}
    ~ReplyHandle()
    {
        if (m_reply) {
            m_reply->disconnect();
            m_reply->deleteLater();
        }
    }
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;

    QNetworkReply* get() const { return m_reply.data(); }
    QNetworkReply* operator->() const { return m_reply.data(); }
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    QPointer<QNetworkReply> m_reply;
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool followsRedirects(const QByteArray& method)
{
    return method == "GET" || method == "HEAD";
}

// No usable HTTP answer: the connection, the proxy or the protocol failed, or the body could
// not be read whole (a body that does not decode under its Content-Encoding, for one). Qt also
// names statuses of 400 and above as errors; those answers are complete.
bool isTransportError(QNetworkReply::NetworkError error, int status)
{
    const int code = error;
    return (code > 0 && code < 200) || (error != QNetworkReply::NoError && status < 400);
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

// The status, headers and address of an answer, without its body.
HttpResponse responseHead(const QNetworkReply& reply, const QUrl& url)
{
    HttpResponse head;
    head.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.url = url;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        // Qt folds repeated headers into one value joined by newlines.
        for (const QByteArray& part : value.split('\n')) {
            head.headers.append(name, part);
        }
    }
    return head;
}

// What a streamed exchange learned from its handlers.
struct StreamState {
    AppHttpClient::ChunkSink sink;
    bool headSeen = false;
    // The handler wanted no body: the answer ends at its head.
    bool declined = false;
    // Thrown by the head handler or the sink; reaches the caller.
    std::exception_ptr error;
};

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
            reply->setProperty(cancelledProperty, true);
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
    HeadHandler onHead = [sink = std::move(sink)](const HttpResponse&) { return sink; };
    co_return co_await sendWithRedirects(std::move(request), std::move(onHead),
                                         std::move(progress));
}

QCoro::Task<HttpResponse> AppHttpClient::sendStreamed(HttpRequest request, HeadHandler onHead,
                                                      ProgressCallback progress)
{
    co_return co_await sendWithRedirects(std::move(request), std::move(onHead),
                                         std::move(progress));
}

void AppHttpClient::close()
{
    m_closed = true;
    m_manager->clearConnectionCache();
}

QCoro::Task<HttpResponse> AppHttpClient::sendWithRedirects(HttpRequest request, HeadHandler onHead,
                                                           ProgressCallback progress)
{
    if (m_closed) {
        throw HttpTransportException(QStringLiteral("The HTTP client is closed."));
    }
    // Destroying the client cancels what it sends; nothing here touches it after that.
    const QPointer<AppHttpClient> self(this);
    ++m_requestsUnderWay;
    const auto ended = qScopeGuard([self] {
        if (self) {
            --self->m_requestsUnderWay;
        }
    });
    const HttpRequest original = std::move(request);
    const std::optional<int> deadlineMs =
        onHead ? original.deadlineMs : original.deadlineMs.value_or(defaultDeadlineMs);
    const QDeadlineTimer deadline = deadlineMs && *deadlineMs != HttpRequest::noDeadline
                                        ? QDeadlineTimer(std::max(0, *deadlineMs))
                                        : QDeadlineTimer(QDeadlineTimer::Forever);
    // Only the web: an address named by an answer (a script, a picture) must not make the
    // network layer open a local file or a resource.
    if (original.url.scheme() != QLatin1String("http") &&
        original.url.scheme() != QLatin1String("https")) {
        throw HttpTransportException(QStringLiteral("The address is not a web address."));
    }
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
            if (!self) {
                throw HttpCancelledException();
            }
        }
        HttpResponse response = co_await sendOnce(hopRequest, onHead, progress, deadline);
        if (!self) {
            throw HttpCancelledException();
        }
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
        if (!onHead && m_endpoints.isForumHost(original.url.host()) &&
            !m_endpoints.isForumHost(next.host())) {
            throw HttpTransportException(
                QStringLiteral("The answer was redirected off the forum."));
        }
        url = next;
    }
}

QCoro::Task<HttpResponse> AppHttpClient::sendOnce(const HttpRequest& request,
                                                  const HeadHandler& onHead,
                                                  const ProgressCallback& progress,
                                                  QDeadlineTimer deadline)
{
    if (deadline.hasExpired()) {
        throw HttpTimeoutException();
    }
    const QNetworkRequest networkRequest =
        toNetworkRequest(request, request.transferTimeoutMs.value_or(m_transferTimeoutMs));
    std::unique_ptr<FileBodyDevice> bodyDevice;
    if (request.bodyFile) {
        bodyDevice = std::make_unique<FileBodyDevice>(request.body, *request.bodyFile,
                                                      request.bodyAfterFile);
        if (!bodyDevice->open(QIODevice::ReadOnly)) {
            throw std::runtime_error("The file to send cannot be read.");
        }
    }
    const ReplyHandle reply(
        bodyDevice ? m_manager->sendCustomRequest(networkRequest, request.method, bodyDevice.get())
        : request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")
            ? m_manager->sendCustomRequest(networkRequest, request.method)
            : m_manager->sendCustomRequest(networkRequest, request.method, request.body));
    QNetworkReply* raw = reply.get();
    if (bodyDevice) {
        // The reply reads it until it is gone.
        bodyDevice.release()->setParent(raw);
    }

    // Why the download was ended here, if it was: the error the exchange fails with. Aborting
    // finishes the reply at once, so the handlers below touch nothing after they call stop().
    std::exception_ptr stopped;
    const auto stop = [raw, &stopped](std::exception_ptr why) {
        if (!stopped) {
            stopped = std::move(why);
            raw->abort();
        }
    };
    const auto stopFor = [](const QString& reason) {
        return std::make_exception_ptr(HttpTransportException(reason));
    };
    StreamState stream;
    if (onHead) {
        // True when body bytes may go to the sink now.
        const auto deliverHead = [raw, &request, &onHead, &stream, &stopped, &stop, stopFor] {
            if (!stream.headSeen) {
                const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (!status.isValid() || isRedirectStatus(status.toInt())) {
                    return false;
                }
                stream.headSeen = true;
                try {
                    stream.sink = onHead(responseHead(*raw, request.url));
                } catch (...) {
                    stream.error = std::current_exception();
                    stop(stopFor(QStringLiteral("The download was stopped.")));
                    return false;
                }
                if (!stream.sink) {
                    stream.declined = true;
                    stop(stopFor(QStringLiteral("The body was not wanted.")));
                    return false;
                }
            }
            return !stopped && bool(stream.sink);
        };
        connect(raw, &QNetworkReply::metaDataChanged, this, deliverHead);
        connect(raw, &QNetworkReply::readyRead, this, [raw, &stream, &stop, stopFor, deliverHead] {
            if (!deliverHead()) {
                return;
            }
            const QByteArray chunk = raw->readAll();
            try {
                if (!stream.sink(chunk)) {
                    stop(stopFor(QStringLiteral("The download was stopped.")));
                }
            } catch (...) {
                stream.error = std::current_exception();
                stop(stopFor(QStringLiteral("The download was stopped.")));
            }
        });
    } else {
        const qint64 maxBodyBytes = request.maxBodyBytes.value_or(defaultMaxBodyBytes);
        // The answer to HEAD announces a length but brings no body.
        const bool withBody = request.method != "HEAD";
        const auto checkSize = [raw, maxBodyBytes, withBody, &stop, stopFor] {
            const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
            if (raw->bytesAvailable() > maxBodyBytes ||
                (withBody && announced.isValid() && announced.toLongLong() > maxBodyBytes)) {
                stop(stopFor(QStringLiteral("The answer is too large.")));
            }
        };
        connect(raw, &QNetworkReply::metaDataChanged, this, checkSize);
        connect(raw, &QNetworkReply::readyRead, this, checkSize);
    }
    if (progress) {
        connect(raw, &QNetworkReply::downloadProgress, this, progress);
    }
    QTimer deadlineTimer;
    if (!deadline.isForever()) {
        deadlineTimer.setSingleShot(true);
        connect(&deadlineTimer, &QTimer::timeout, raw,
                [&stop] { stop(std::make_exception_ptr(HttpTimeoutException())); });
        deadlineTimer.start(
            std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    }

    if (!raw->isFinished()) {
        // Ends also when the reply is destroyed unfinished, with the client and its manager.
        auto finishing = nextSignal(raw, &QNetworkReply::finished);
        co_await std::move(finishing);
    }
    deadlineTimer.stop();
    if (!reply) {
        throw HttpCancelledException();
    }

    if (stream.error) {
        std::rethrow_exception(stream.error);
    }
    if (stream.declined) {
        co_return responseHead(*raw, request.url);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (stopped) {
        std::rethrow_exception(stopped);
    }
    if (reply->property(cancelledProperty).toBool()) {
        throw HttpCancelledException();
    }
    if (!status.isValid() || isTransportError(reply->error(), status.toInt())) {
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError) {
            // Nobody here aborted it: the transfer time-out did, or the connection timed out.
            throw HttpTimeoutException();
        }
        throw HttpTransportException(reply->errorString());
    }

    HttpResponse response = responseHead(*raw, request.url);
    if (!onHead) {
        response.body = reply->readAll();
        co_return response;
    }
    if (isRedirectStatus(response.statusCode)) {
        co_return response;
    }
    if (!stream.headSeen) {
        // Finished before its head was announced: the handler still sees it first.
        stream.headSeen = true;
        stream.sink = onHead(response);
        if (!stream.sink) {
            co_return response;
        }
    }
    if (stream.sink) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && !stream.sink(rest)) {
            throw HttpTransportException(QStringLiteral("The download was stopped."));
        }
    }
    co_return response;
}
