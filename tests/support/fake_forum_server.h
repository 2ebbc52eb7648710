#pragma once

#include "fake_http_request.h"
#include "fake_http_response.h"

#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;
class FakeHttpConnection;

// Loopback HTTP/1.1 server that plays the forum, mostly used as an HTTP proxy.
// An empty method or host in a route matches any; hosts compare case-insensitively
// and without port. A HEAD request falls back to the GET routes.
class FakeForumServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

    explicit FakeForumServer(QObject* parent = nullptr);
    ~FakeForumServer() override;

    bool listen(quint16 port = 0);
    void close();
    bool isListening() const;
    QString errorString() const;
    quint16 port() const;
    QUrl baseUrl() const;
    QNetworkProxy proxy() const;
    int acceptedConnectionCount() const { return m_acceptedConnections; }
    int openConnectionCount() const;

    // Exact path; registering the same method, host and path again replaces the route.
    void route(const QByteArray& method, const QString& host, const QString& path, Handler handler);
    void routePrefix(const QByteArray& method, const QString& host, const QString& prefix,
                     Handler handler);
    // The pattern must match the whole decoded path; its groups land in request.captures.
    void routeRegex(const QByteArray& method, const QString& host,
                    const QRegularExpression& pattern, Handler handler);
    void setResponse(const QByteArray& method, const QString& host, const QString& path,
                     const FakeHttpResponse& response);
    // Answers the next `count` matching requests with `response`, before any route.
    // An empty path matches any path.
    void queueResponses(const QByteArray& method, const QString& host, const QString& path,
                        const FakeHttpResponse& response, int count = 1);
    void clearRoutes();
    // Whether the answer set for such a request (by setResponse() or queueResponses(), not by a
    // handler) is a stall: the test's client gives that request a short transfer time-out.
    bool answersWithStall(const QByteArray& method, const QString& host, const QString& path) const;

    const QList<FakeHttpRequest>& requests() const { return m_log; }
    // Empty host or path match any.
    QList<FakeHttpRequest> findRequests(const QString& host, const QString& path = {}) const;
    std::optional<FakeHttpRequest> lastRequest(const QString& host = {},
                                               const QString& path = {}) const;
    void clearRequests();

    static QString normalizeHost(const QString& host);

Q_SIGNALS:
    void requestReceived(const FakeHttpRequest& request);

private:
    enum class MatchKind { Exact, Prefix, Regex };
    struct Route {
        QByteArray method;
        QString host;
        MatchKind kind = MatchKind::Exact;
        QString path;
        QRegularExpression pattern;
        Handler handler;
        // Set by setResponse() with a stall.
        bool stalls = false;
    };
    struct Scripted {
        QByteArray method;
        QString host;
        QString path;
        FakeHttpResponse response;
        int remaining = 0;
    };

    void acceptConnections();
    FakeHttpResponse dispatch(FakeHttpRequest& request);
    std::optional<FakeHttpResponse> answer(FakeHttpRequest& request, const QByteArray& method);
    void addRoute(Route route);

    QTcpServer* m_server;
    QList<Route> m_routes;
    QList<Scripted> m_scripted;
    QList<FakeHttpRequest> m_log;
    quint64 m_nextConnectionId = 1;
    int m_acceptedConnections = 0;
};
