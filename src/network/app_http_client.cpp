#include "network/app_http_client.h"

#include "network/auth_interceptor.h"
#include "network/file_body_device.h"
#include "network/network_factory.h"
#include "utils/joined_thread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// Marks a reply that abortAll() ended, so that its abort reads as a cancel, not a time-out.
constexpr char cancelledProperty[] = "pelorandCancelled";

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

// Deletes a QObject on its own thread, from whichever thread lets it go.
struct DeleteLaterOnItsThread {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// One hop of a request, shared by the caller's coroutine and the network thread. The caller
// fills in the request, hands it over and waits; the network thread sends it, reads the answer,
// writes the outcome and then resumes the caller through the relay, which lives on the caller's
// thread. Neither side touches the outcome while the other may.
struct HttpNetworkExchange {
    HttpRequest request;
    QNetworkRequest networkRequest;
    AppHttpClient::HeadHandler onHead;
    AppHttpClient::ProgressCallback progress;
    // Receives the progress calls, on the caller's thread.
    QObject* progressContext = nullptr;
    QDeadlineTimer deadline;
    std::unique_ptr<QObject, DeleteLaterOnItsThread> relay{new QObject};
    // Set and resumed on the caller's thread only.
    std::coroutine_handle<> waiter;
    // The outcome: an answer or an error; neither when the reply went unfinished.
    std::optional<HttpResponse> response;
    std::exception_ptr error;
};

// Exchanges whose caller's event loop was torn down (the program ending) before their
// resumption ran: their tasks wait for good, so they are kept here rather than freed under them.
void parkHttpExchange(std::shared_ptr<HttpNetworkExchange> exchange)
{
    static std::mutex guard;
    static auto* parked = new std::vector<std::shared_ptr<HttpNetworkExchange>>;
    const std::lock_guard lock(guard);
    parked->push_back(std::move(exchange));
}

// The queued call that resumes the caller. Move-only, so that only the copy in the queue can
// resume; dropped unrun, it parks the exchange.
class HttpCallerResumption {
public:
    explicit HttpCallerResumption(std::shared_ptr<HttpNetworkExchange> exchange)
        : m_exchange(std::move(exchange))
    {}
    HttpCallerResumption(HttpCallerResumption&&) noexcept = default;
    HttpCallerResumption(const HttpCallerResumption&) = delete;
    HttpCallerResumption& operator=(const HttpCallerResumption&) = delete;
    HttpCallerResumption& operator=(HttpCallerResumption&&) = delete;

    ~HttpCallerResumption()
    {
        if (m_exchange && m_exchange->waiter) {
            parkHttpExchange(std::move(m_exchange));
        }
    }

    void operator()()
    {
        if (const auto waiter = std::exchange(m_exchange->waiter, {})) {
            waiter.resume();
        }
    }

private:
    std::shared_ptr<HttpNetworkExchange> m_exchange;
};

// Resumes the caller from its own event loop, once the exchange's outcome is written.
void resumeHttpCaller(std::shared_ptr<HttpNetworkExchange> exchange)
{
    QObject* relay = exchange->relay.get();
    QMetaObject::invokeMethod(relay, HttpCallerResumption(std::move(exchange)),
                              Qt::QueuedConnection);
}

// Holds a plain pointer: the waiting coroutine keeps the exchange alive, and the awaiter stays
// trivially destructible (GCC mishandles temporaries with destructors in co_await). The
// exchange is handed over before the caller suspends; its resumption is a queued call, so it
// cannot come before.
struct HttpExchangeAwaiter {
    HttpNetworkExchange* exchange;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { exchange->waiter = handle; }
    void await_resume() const noexcept {}
};

// Watches one reply on the network thread, from its sending to its end, as the reply's child:
// a reply destroyed unfinished (its manager going with the client) ends the exchange as
// cancelled.
class HttpReplyWatch final : public QObject {
public:
    HttpReplyWatch(QNetworkReply* reply, std::shared_ptr<HttpNetworkExchange> exchange)
        : QObject(reply)
        , m_reply(reply)
        , m_exchange(std::move(exchange))
    {}

    ~HttpReplyWatch() override
    {
        if (m_exchange) {
            resumeHttpCaller(std::move(m_exchange));
        }
    }

    HttpReplyWatch(const HttpReplyWatch&) = delete;
    HttpReplyWatch& operator=(const HttpReplyWatch&) = delete;

    void watch();

private:
    // Ends the download here with the error the exchange fails with. Aborting finishes the
    // reply at once, so callers touch nothing of the exchange after they call it.
    void stop(std::exception_ptr why);
    // True when body bytes may go to the sink now.
    bool deliverHead();
    void takeChunk();
    void checkSize();
    void finish();
    // The answer of the finished reply; throws what the exchange fails with.
    HttpResponse outcome();

    QNetworkReply* m_reply;
    std::shared_ptr<HttpNetworkExchange> m_exchange;
    std::exception_ptr m_stopped;
    StreamState m_stream;
    qint64 m_maxBodyBytes = 0;
    // The answer to HEAD announces a length but brings no body.
    bool m_withBody = true;
    QTimer m_deadlineTimer;
};

std::exception_ptr transportStop(const QString& reason)
{
    return std::make_exception_ptr(HttpTransportException(reason));
}

void HttpReplyWatch::watch()
{
    QNetworkReply* reply = m_reply;
    const HttpNetworkExchange& exchange = *m_exchange;
    if (exchange.onHead) {
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { deliverHead(); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { takeChunk(); });
    } else {
        m_maxBodyBytes = exchange.request.maxBodyBytes.value_or(AppHttpClient::defaultMaxBodyBytes);
        m_withBody = exchange.request.method != "HEAD";
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { checkSize(); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { checkSize(); });
    }
    if (exchange.progress) {
        connect(reply, &QNetworkReply::downloadProgress, exchange.progressContext,
                exchange.progress);
    }
    if (!exchange.deadline.isForever()) {
        m_deadlineTimer.setSingleShot(true);
        connect(&m_deadlineTimer, &QTimer::timeout, this,
                [this] { stop(std::make_exception_ptr(HttpTimeoutException())); });
        m_deadlineTimer.start(
            std::chrono::milliseconds(std::max<qint64>(1, exchange.deadline.remainingTime())));
    }
    connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
    if (reply->isFinished()) {
        finish();
    }
}

void HttpReplyWatch::stop(std::exception_ptr why)
{
    if (!m_stopped && m_exchange) {
        m_stopped = std::move(why);
        m_reply->abort();
    }
}

bool HttpReplyWatch::deliverHead()
{
    if (!m_exchange || m_stopped) {
        return false;
    }
    if (!m_stream.headSeen) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || isRedirectStatus(status.toInt())) {
            return false;
        }
        m_stream.headSeen = true;
        try {
            m_stream.sink = m_exchange->onHead(responseHead(*m_reply, m_exchange->request.url));
        } catch (...) {
            m_stream.error = std::current_exception();
            stop(transportStop(QStringLiteral("The download was stopped.")));
            return false;
        }
        if (!m_stream.sink) {
            m_stream.declined = true;
            stop(transportStop(QStringLiteral("The body was not wanted.")));
            return false;
        }
    }
    return bool(m_stream.sink);
}

void HttpReplyWatch::takeChunk()
{
    if (!deliverHead()) {
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    try {
        if (!m_stream.sink(chunk)) {
            stop(transportStop(QStringLiteral("The download was stopped.")));
        }
    } catch (...) {
        m_stream.error = std::current_exception();
        stop(transportStop(QStringLiteral("The download was stopped.")));
    }
}

void HttpReplyWatch::checkSize()
{
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (m_reply->bytesAvailable() > m_maxBodyBytes ||
        (m_withBody && announced.isValid() && announced.toLongLong() > m_maxBodyBytes)) {
        stop(transportStop(QStringLiteral("The answer is too large.")));
    }
}

void HttpReplyWatch::finish()
{
    if (!m_exchange) {
        return;
    }
    m_deadlineTimer.stop();
    try {
        m_exchange->response = outcome();
    } catch (...) {
        m_exchange->error = std::current_exception();
    }
    resumeHttpCaller(std::move(m_exchange));
    m_reply->deleteLater();
}

HttpResponse HttpReplyWatch::outcome()
{
    QNetworkReply& reply = *m_reply;
    const QUrl& url = m_exchange->request.url;
    if (m_stream.error) {
        std::rethrow_exception(m_stream.error);
    }
    if (m_stream.declined) {
        return responseHead(reply, url);
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_stopped) {
        std::rethrow_exception(m_stopped);
    }
    if (reply.property(cancelledProperty).toBool()) {
        throw HttpCancelledException();
    }
    if (!status.isValid() || isTransportError(reply.error(), status.toInt())) {
        if (reply.error() == QNetworkReply::OperationCanceledError ||
            reply.error() == QNetworkReply::TimeoutError) {
            // Nobody here aborted it: the transfer time-out did, or the connection timed out.
            throw HttpTimeoutException();
        }
        throw HttpTransportException(reply.errorString());
    }

    HttpResponse response = responseHead(reply, url);
    const AppHttpClient::HeadHandler& onHead = m_exchange->onHead;
    if (!onHead) {
        response.body = reply.readAll();
        return response;
    }
    if (isRedirectStatus(response.statusCode)) {
        return response;
    }
    if (!m_stream.headSeen) {
        // Finished before its head was announced: the handler still sees it first.
        m_stream.headSeen = true;
        m_stream.sink = onHead(response);
        if (!m_stream.sink) {
            return response;
        }
    }
    if (m_stream.sink) {
        const QByteArray rest = reply.readAll();
        if (!rest.isEmpty() && !m_stream.sink(rest)) {
            throw HttpTransportException(QStringLiteral("The download was stopped."));
        }
    }
    return response;
}

} // namespace

// Lives on the network thread, where everything it does runs: it makes the network manager
// there on first use, sends each exchange and watches its reply.
class AppHttpClient::NetworkSide final : public QObject {
public:
    explicit NetworkSide(ForumEndpoints endpoints)
        : m_endpoints(std::move(endpoints))
    {}

    void start(const std::shared_ptr<HttpNetworkExchange>& exchange);

    void abortAll()
    {
        if (!m_manager) {
            return;
        }
        const QList<QNetworkReply*> replies = m_manager->findChildren<QNetworkReply*>();
        for (const QPointer<QNetworkReply> reply : replies) {
            if (reply && reply->isRunning()) {
                reply->setProperty(cancelledProperty, true);
                reply->abort();
            }
        }
    }

    void clearConnections()
    {
        if (m_manager) {
            m_manager->clearConnectionCache();
        }
    }

    // Ends what is under way with the manager and its connections.
    void shutDown() { m_manager.reset(); }

private:
    QNetworkAccessManager& manager()
    {
        if (!m_manager) {
            m_manager = NetworkFactory::create(m_endpoints);
        }
        return *m_manager;
    }

    ForumEndpoints m_endpoints;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

void AppHttpClient::NetworkSide::start(const std::shared_ptr<HttpNetworkExchange>& exchange)
{
    const HttpRequest& request = exchange->request;
    std::unique_ptr<FileBodyDevice> bodyDevice;
    if (request.bodyFile) {
        bodyDevice = std::make_unique<FileBodyDevice>(request.body, *request.bodyFile,
                                                      request.bodyAfterFile);
        if (!bodyDevice->open(QIODevice::ReadOnly)) {
            exchange->error =
                std::make_exception_ptr(std::runtime_error("The file to send cannot be read."));
            resumeHttpCaller(exchange);
            return;
        }
    }
    QNetworkAccessManager& network = manager();
    const QNetworkRequest& networkRequest = exchange->networkRequest;
    QNetworkReply* reply =
        bodyDevice ? network.sendCustomRequest(networkRequest, request.method, bodyDevice.get())
        : request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")
            ? network.sendCustomRequest(networkRequest, request.method)
            : network.sendCustomRequest(networkRequest, request.method, request.body);
    if (bodyDevice) {
        // The reply reads it until it is gone.
        bodyDevice.release()->setParent(reply);
    }
    (new HttpReplyWatch(reply, exchange))->watch();
}

AppHttpClient::AppHttpClient(ForumEndpoints endpoints,
                             std::vector<std::shared_ptr<RequestInterceptor>> interceptors,
                             QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_apiConfig(m_endpoints)
    , m_interceptors(std::move(interceptors))
    , m_networkThread(std::make_unique<JoinedThread>())
    , m_network(std::make_unique<NetworkSide>(m_endpoints))
{
    m_networkThread->setObjectName(QStringLiteral("http client"));
    m_network->moveToThread(m_networkThread.get());
    m_networkThread->start();
}

AppHttpClient::~AppHttpClient()
{
    // What is under way ends with the manager; the waiting tasks resume, cancelled, from their
    // event loop.
    NetworkSide* network = m_network.get();
    QMetaObject::invokeMethod(
        network, [network] { network->shutDown(); }, Qt::BlockingQueuedConnection);
    m_networkThread->stop();
}

void AppHttpClient::abortAll()
{
    NetworkSide* network = m_network.get();
    QMetaObject::invokeMethod(
        network, [network] { network->abortAll(); }, Qt::BlockingQueuedConnection);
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
    NetworkSide* network = m_network.get();
    QMetaObject::invokeMethod(
        network, [network] { network->clearConnections(); }, Qt::QueuedConnection);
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
    const auto exchange = std::make_shared<HttpNetworkExchange>();
    exchange->request = request;
    exchange->networkRequest =
        toNetworkRequest(request, request.transferTimeoutMs.value_or(m_transferTimeoutMs));
    exchange->onHead = onHead;
    exchange->progress = progress;
    exchange->progressContext = this;
    exchange->deadline = deadline;
    NetworkSide* network = m_network.get();
    QMetaObject::invokeMethod(
        network, [network, exchange] { network->start(exchange); }, Qt::QueuedConnection);
    // Resumed from the event loop, also when the client has gone meanwhile: nothing below
    // touches it.
    co_await HttpExchangeAwaiter{exchange.get()};
    if (exchange->error) {
        std::rethrow_exception(exchange->error);
    }
    if (!exchange->response) {
        throw HttpCancelledException();
    }
    co_return std::move(*exchange->response);
}
