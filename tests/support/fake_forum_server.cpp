/*
 * Plays web hosts on one loopback port for tests, picking the answer by method, host and path.
 * Accepted sockets become child connections that hand their parsed requests to dispatch(), which
 * looks for an answer, logs the request, announces it and returns the response. Queued responses
 * come first, then exact routes, then prefix and regex routes, with 404 when nothing matches.
 * Hosts given by tests are normalized when stored or searched for, so that they compare as plain
 * strings.
 */
#include "fake_forum_server.h"

#include "fake_http_connection.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// An empty wanted method matches every method, as an empty wanted host does below.
bool methodMatches(const QByteArray& wanted, const QByteArray& method)
{
    return wanted.isEmpty() || wanted == method;
}

bool hostMatches(const QString& wanted, const QString& host)
{
    return wanted.isEmpty() || wanted == host;
}

} // namespace

FakeForumServer::FakeForumServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeForumServer::acceptConnections);
}

FakeForumServer::~FakeForumServer()
{
    m_server->close();
    // Connections are children; they abort their sockets on destruction.
}

bool FakeForumServer::listen(quint16 port)
{
    // Port 0 lets the system choose a free port, which port() then reports.
    return m_server->listen(QHostAddress::LocalHost, port);
}

void FakeForumServer::close()
{
    // Stops new connections only; those already accepted stay open.
    m_server->close();
}

bool FakeForumServer::isListening() const
{
    return m_server->isListening();
}

QString FakeForumServer::errorString() const
{
    return m_server->errorString();
}

quint16 FakeForumServer::port() const
{
    return m_server->serverPort();
}

int FakeForumServer::openConnectionCount() const
{
    // A finished connection still counts until the event loop carries out its deleteLater().
    return int(findChildren<FakeHttpConnection*>(Qt::FindDirectChildrenOnly).size());
}

QUrl FakeForumServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

QNetworkProxy FakeForumServer::proxy() const
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port());
}

void FakeForumServer::route(const QByteArray& method, const QString& host, const QString& path,
                            Handler handler)
{
    addRoute({method, normalizeHost(host), MatchKind::Exact, path, {}, std::move(handler)});
}

void FakeForumServer::routePrefix(const QByteArray& method, const QString& host,
                                  const QString& prefix, Handler handler)
{
    addRoute({method, normalizeHost(host), MatchKind::Prefix, prefix, {}, std::move(handler)});
}

void FakeForumServer::routeRegex(const QByteArray& method, const QString& host,
                                 const QRegularExpression& pattern, Handler handler)
{
    // Anchoring makes the pattern cover the whole path: "/a" does not match "/a/b". The options
    // are passed on, since the pattern text does not include them.
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(pattern.pattern()),
                                      pattern.patternOptions());
    Q_ASSERT_X(anchored.isValid(), "FakeForumServer::routeRegex", "invalid pattern");
    addRoute({method, normalizeHost(host), MatchKind::Regex, pattern.pattern(), anchored,
              std::move(handler)});
}

void FakeForumServer::setResponse(const QByteArray& method, const QString& host,
                                  const QString& path, const FakeHttpResponse& response)
{
    // The stall is recorded beside the handler because answersWithStall() cannot tell what a
    // handler would return without calling it.
    addRoute({method,
              normalizeHost(host),
              MatchKind::Exact,
              path,
              {},
              [response](const FakeHttpRequest&) { return response; },
              response.behavior() == FakeHttpResponse::Behavior::Stall});
}

void FakeForumServer::queueResponses(const QByteArray& method, const QString& host,
                                     const QString& path, const FakeHttpResponse& response,
                                     int count)
{
    // A count of 0 or less queues nothing. Entries are used in the order they were added, so a
    // second one for the same path waits until the first is used up.
    if (count > 0) {
        m_scripted.append({method, normalizeHost(host), path, response, count});
    }
}

void FakeForumServer::clearRoutes()
{
    m_routes.clear();
    m_scripted.clear();
}

bool FakeForumServer::answersWithStall(const QByteArray& method, const QString& host,
                                       const QString& path) const
{
    const QString wantedHost = normalizeHost(host);
    // Searches in the order answer() does, the queue and then the exact routes, but uses nothing
    // up. Prefix and regex routes are not looked at, so a stall returned by their handlers is not
    // foreseen.
    for (const Scripted& scripted : m_scripted) {
        if (methodMatches(scripted.method, method) && hostMatches(scripted.host, wantedHost) &&
            (scripted.path.isEmpty() || scripted.path == path)) {
            return scripted.response.behavior() == FakeHttpResponse::Behavior::Stall;
        }
    }
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if (it->kind == MatchKind::Exact && methodMatches(it->method, method) &&
            hostMatches(it->host, wantedHost) && it->path == path) {
            return it->stalls;
        }
    }
    return false;
}

void FakeForumServer::addRoute(Route route)
{
    // A new exact route replaces the one with the same method, host and path. The comparison is
    // literal: a route for any method does not remove one for "GET", but wins over it by being
    // newer.
    if (route.kind == MatchKind::Exact) {
        m_routes.removeIf([&](const Route& other) {
            return other.kind == MatchKind::Exact && other.method == route.method &&
                   other.host == route.host && other.path == route.path;
        });
    }
    m_routes.append(std::move(route));
}

QList<FakeHttpRequest> FakeForumServer::findRequests(const QString& host, const QString& path) const
{
    // An empty host or path leaves that part unfiltered, so two empty strings return the whole
    // log, oldest first.
    const QString wantedHost = normalizeHost(host);
    QList<FakeHttpRequest> found;
    for (const FakeHttpRequest& request : m_log) {
        if (hostMatches(wantedHost, request.host) && (path.isEmpty() || path == request.path)) {
            found.append(request);
        }
    }
    return found;
}

std::optional<FakeHttpRequest> FakeForumServer::lastRequest(const QString& host,
                                                            const QString& path) const
{
    const QString wantedHost = normalizeHost(host);
    for (auto it = m_log.crbegin(); it != m_log.crend(); ++it) {
        if (hostMatches(wantedHost, it->host) && (path.isEmpty() || path == it->path)) {
            return *it;
        }
    }
    return std::nullopt;
}

void FakeForumServer::clearRequests()
{
    m_log.clear();
}

QString FakeForumServer::normalizeHost(const QString& host)
{
    // Drops the port and keeps IPv6 addresses whole: "Pic.Vizu.test:80" becomes "pic.vizu.test"
    // and "[::1]:80" becomes "[::1]". A bare "::1" has more than one colon and stays as it is.
    QString normalized = host.trimmed().toLower();
    if (normalized.startsWith(QLatin1Char('['))) {
        const qsizetype end = normalized.indexOf(QLatin1Char(']'));
        return end < 0 ? normalized : normalized.first(end + 1);
    }
    if (normalized.count(QLatin1Char(':')) == 1) {
        normalized.truncate(normalized.indexOf(QLatin1Char(':')));
    }
    return normalized;
}

void FakeForumServer::acceptConnections()
{
    // One signal can stand for several waiting sockets, so the loop takes them until none is left.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_acceptedConnections;
        auto* connection = new FakeHttpConnection(
            socket, m_nextConnectionId++,
            [this](FakeHttpRequest& request) { return dispatch(request); }, this);
        // Read once per accepted connection, so setting the property later does not reach
        // connections already open.
        const QVariant maxBody = property(kFakeForumMaxRequestBodyProperty);
        if (maxBody.isValid()) {
            connection->setMaxBodySize(maxBody.toLongLong());
        }
        connect(connection, &FakeHttpConnection::finished, connection, &QObject::deleteLater);
    }
}

FakeHttpResponse FakeForumServer::dispatch(FakeHttpRequest& request)
{
    request.receivedAt = QDateTime::currentDateTime();
    // A HEAD request falls back to what is set up for GET, and then uses up a queued GET response
    // too.
    std::optional<FakeHttpResponse> response = answer(request, request.method);
    if (!response && request.method == "HEAD") {
        response = answer(request, QByteArrayLiteral("GET"));
    }
    // Logged after answer(), so the entry holds the captures of a matching regex route.
    m_log.append(request);
    // A slot may delete the server while the signal is sent; after that no member may be touched.
    QPointer<FakeForumServer> self(this);
    Q_EMIT requestReceived(request);
    if (!self) {
        return FakeHttpResponse::closeWithoutAnswer();
    }
    return response.value_or(FakeHttpResponse::notFound());
}

std::optional<FakeHttpResponse> FakeForumServer::answer(FakeHttpRequest& request,
                                                        const QByteArray& method)
{
    for (auto it = m_scripted.begin(); it != m_scripted.end(); ++it) {
        if (methodMatches(it->method, method) && hostMatches(it->host, request.host) &&
            (it->path.isEmpty() || it->path == request.path)) {
            // Copied first, because erasing the entry destroys the response it holds.
            const FakeHttpResponse response = it->response;
            if (--it->remaining <= 0) {
                m_scripted.erase(it);
            }
            return response;
        }
    }

    // Going from the newest route back lets a later route override an earlier one.
    const Route* match = nullptr;
    for (auto it = m_routes.crbegin(); it != m_routes.crend() && !match; ++it) {
        if (it->kind == MatchKind::Exact && methodMatches(it->method, method) &&
            hostMatches(it->host, request.host) && it->path == request.path) {
            match = &*it;
        }
    }
    // Prefix and regex routes share one order, so a later prefix "/a" hides an earlier regex for
    // "/a/b".
    for (auto it = m_routes.crbegin(); it != m_routes.crend() && !match; ++it) {
        if (it->kind == MatchKind::Exact || !methodMatches(it->method, method) ||
            !hostMatches(it->host, request.host)) {
            continue;
        }
        if (it->kind == MatchKind::Prefix && request.path.startsWith(it->path)) {
            match = &*it;
        } else if (it->kind == MatchKind::Regex) {
            const QRegularExpressionMatch found = it->pattern.match(request.path);
            if (found.hasMatch()) {
                // Without the whole match at the front, index 0 is the pattern's first group.
                request.captures = found.capturedTexts().mid(1);
                match = &*it;
            }
        }
    }
    if (!match) {
        return std::nullopt;
    }
    // Copy: the handler may change the routes.
    const Handler handler = match->handler;
    // A handler that throws, for instance on malformed JSON, becomes a 500 with the reason in its
    // body instead of an exception passing through the event loop.
    try {
        return handler(request);
    } catch (const std::exception& error) {
        return FakeHttpResponse::text(
            QByteArray("handler failed: ") + QByteArray(error.what()) + '\n', 500);
    }
}
