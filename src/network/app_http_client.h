#pragma once

#include "network/api_config.h"
#include "network/forum_endpoints.h"
#include "network/http_client.h"
#include "network/http_request.h"
#include "network/http_response.h"
#include "network/request_interceptor.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class CookieHeaderSource;
class JoinedThread;

// The one HTTP client of the program. Every request passes the interceptors in order, then
// goes out with a transfer time-out; redirects of GET and HEAD are followed here, hop by hop,
// running the interceptors again for each hop. It carries the endpoints it sends to and the
// API address builder over them, so services build every address from the client they hold.
//
// Answers are untrusted, so send() bounds them: the whole exchange has a deadline, a body is
// read into memory only up to a size, a body that does not decode (a false Content-Encoding)
// is an error, and a forum request redirected off the forum hosts fails instead of bringing a
// foreign page back as forum data. Each of these fails as HttpTransportException; an answer
// that does not come in time fails as HttpTimeoutException.
//
// The exchanges themselves run on a network thread of the client's own: the connections, the
// answers' bodies (however large) and their checks stay off the caller's thread, which only
// runs the interceptors and gets back the finished answer. The network layer keeps no cookie:
// the interceptors, on the caller's thread, are the only source of the ones that go out.
//
// No request outlives its client waiting: abortAll() ends every request under way, and
// destroying the client ends them with its connections. Either way the waiting task resumes
// from the event loop with HttpCancelledException.
//
// A streamed send (media downloads) follows redirects and runs the interceptors per hop the
// same way, but hands the body to a sink chunk by chunk instead of holding it: there is no
// body cap (the sink decides how much it takes), it may be redirected to any host, and it has
// a deadline only when its request sets one; the transfer time-out (no byte moving for that
// long) still ends it. The head handler and the sink run on the network thread, one call at a
// time, while the caller waits for the send: they touch only what they own or what the caller
// leaves alone until the send has ended. The progress callback runs on the caller's thread.
class AppHttpClient final : public QObject, public HttpClient {
    Q_OBJECT

public:
    static constexpr int defaultTransferTimeoutMs = 30'000;
    static constexpr int defaultDeadlineMs = 60'000;
    static constexpr qint64 defaultMaxBodyBytes = 32 * 1024 * 1024;
    static constexpr int maxRedirects = 5;

    // Receives body bytes as they arrive; answering false stops the download.
    using ChunkSink = std::function<bool(QByteArrayView chunk)>;
    // Sees the status and headers of the answer (never those of a redirect) before any of its
    // body, and answers the sink for that body; an empty sink ends the exchange there and the
    // answer comes back without a body.
    using HeadHandler = std::function<ChunkSink(const HttpResponse& head)>;
    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;

    AppHttpClient(ForumEndpoints endpoints,
                  std::vector<std::shared_ptr<RequestInterceptor>> interceptors,
                  QObject* parent = nullptr);
    ~AppHttpClient() override;

    // A client whose only interceptor is an AuthInterceptor over the source.
    static std::unique_ptr<AppHttpClient> withAuth(const ForumEndpoints& endpoints,
                                                   const CookieHeaderSource* source);

    const ForumEndpoints& endpoints() const { return m_endpoints; }
    // The forum API addresses over these endpoints, with the user's version override.
    const ApiConfig& apiConfig() const { return m_apiConfig; }
    ApiConfig& apiConfig() { return m_apiConfig; }
    const std::vector<std::shared_ptr<RequestInterceptor>>& interceptors() const
    {
        return m_interceptors;
    }

    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }

    // Ends every request under way with HttpCancelledException: when it returns, their tasks'
    // resumptions are queued on this thread's event loop.
    void abortAll();
    // Requests sent whose tasks have not ended yet, with an answer or an error.
    int requestsUnderWay() const { return m_requestsUnderWay; }

    // Answers any HTTP status as a response; throws HttpTransportException (or one of its
    // kinds above) when no complete answer arrives, and lets interceptor errors through.
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    QCoro::Task<HttpResponse> get(const QUrl& url, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> post(const QUrl& url, QByteArray body, QByteArray contentType,
                                   HttpHeaders headers = {});

    // For large downloads: the body goes to the sink instead of the response. An exception
    // thrown by the head handler or the sink ends the exchange and reaches the caller as is.
    QCoro::Task<HttpResponse> sendStreamed(HttpRequest request, ChunkSink sink,
                                           ProgressCallback progress = {});
    QCoro::Task<HttpResponse> sendStreamed(HttpRequest request, HeadHandler onHead,
                                           ProgressCallback progress = {});

    void close();

private:
    QCoro::Task<HttpResponse> sendWithRedirects(HttpRequest request, HeadHandler onHead,
                                                ProgressCallback progress);
    QCoro::Task<HttpResponse> sendOnce(const HttpRequest& request, const HeadHandler& onHead,
                                       const ProgressCallback& progress, QDeadlineTimer deadline);

    class NetworkSide;

    ForumEndpoints m_endpoints;
    ApiConfig m_apiConfig;
    std::vector<std::shared_ptr<RequestInterceptor>> m_interceptors;
    std::unique_ptr<JoinedThread> m_networkThread;
    // Lives on the network thread, with the network manager it makes there.
    std::unique_ptr<NetworkSide> m_network;
    int m_transferTimeoutMs = defaultTransferTimeoutMs;
    int m_requestsUnderWay = 0;
    bool m_closed = false;
};
