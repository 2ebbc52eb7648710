/*
 * Checks the in-process forum server from two sides: through a network manager that uses it as an
 * HTTP proxy, and through a plain socket when the exact bytes matter. A test usually registers
 * answers first, then sends requests, then compares what the client got with what the server
 * logged. Server and client share one thread and its event loop, so the tests wait through signal
 * spies and must not block. Each test function, and each data row, gets a new server and manager,
 * so routes, logs and connection counts start empty.
 */
#include "support/fake_answer_gate.h"
#include "support/fake_forum_server.h"
#include "support/try_hang_guard.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Lower case and without a port, the form in which the server logs a host.
const QString Bbs = QStringLiteral("bbs.vizu.test");

// The argument is appended as it is, so it must start with a slash and be percent-encoded where
// needed.
QUrl bbsUrl(const QString& pathAndQuery)
{
    return QUrl(QStringLiteral("http://bbs.vizu.test") + pathAndQuery);
}

// Returns false only when the time runs out; a reply that finished with an error also counts as
// finished.
bool waitFinished(QNetworkReply* reply, int timeoutMs = kTryHangGuardMs)
{
    // A spy made now would miss a signal that was already sent, and the wait would run to its
    // limit.
    if (reply->isFinished()) {
        return true;
    }
    QSignalSpy spy(reply, &QNetworkReply::finished);
    return spy.wait(timeoutMs);
}

// Gives 0 when no status line arrived, because the attribute is then an invalid variant.
int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Writes raw bytes and collects the answer until the server closes the connection.
std::optional<QByteArray> rawExchange(quint16 port, const QByteArray& bytes)
{
    // An empty result and no result differ: empty bytes mean the server closed without sending
    // anything, nullopt means it did not close in time. Requests therefore have to make the server
    // close, for instance with "Connection: close".
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                     [&] { received += socket.readAll(); });
    // Set up before connecting, so that a close right after the answer is seen.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The connection is not up yet; the socket buffers the bytes and sends them once it is.
    socket.write(bytes);
    if (!closed.wait(kTryHangGuardMs)) {
        return std::nullopt;
    }
    // Adds whatever is still in the buffer after the last readyRead.
    return received + socket.readAll();
}

} // namespace

class TestFakeForumServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dispatchesByHostInProxyMode_data();
    void dispatchesByHostInProxyMode();
    void originFormUsesHostHeader();
    void logsRequestDetails();
    void patternRoutes_data();
    void patternRoutes();
    void sendsSeparateSetCookieLines();
    void delayHoldsTheAnswerBack();
    void heldAnswerWaitsForItsRelease();
    void stallRunsIntoTransferTimeout();
    void brokenAnswersFailTheClient_data();
    void brokenAnswersFailTheClient();
    void redirects_data();
    void redirects();
    void queuedResponsesComeFirst();
    void unmatchedRequestGets404();
    void keepAliveReusesConnection();
    void answersSeveralRequestsOnOneConnection();
    void rawRequests_data();
    void rawRequests();
    void survivesClientsLeavingEarly();

private:
    QNetworkReply* get(const QUrl& url);

    std::unique_ptr<FakeForumServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Runs before each test function and each data row. The server must listen first, because the
// proxy settings handed to the manager depend on the port it got.
void TestFakeForumServer::init()
{
    m_server = std::make_unique<FakeForumServer>();
    QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->port() != 0);
    m_network = std::make_unique<QNetworkAccessManager>();
    // Every host name now leads to the fake server, so names such as img.vizu.test need no lookup.
    m_network->setProxy(m_server->proxy());
}

// The client goes first, taking its replies and connections with it while the server still exists.
// A test may already have dropped the manager; resetting an empty pointer does nothing.
void TestFakeForumServer::cleanup()
{
    m_network.reset();
    m_server.reset();
}

// The reply belongs to the manager and lives until cleanup or an earlier reset of m_network.
// Callers must neither delete it nor use it after that.
QNetworkReply* TestFakeForumServer::get(const QUrl& url)
{
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    reply->setParent(m_network.get());
    return reply;
}

void TestFakeForumServer::dispatchesByHostInProxyMode_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("bbs") << bbsUrl(QStringLiteral("/123.html")) << 200 << QByteArray("bbs");
    QTest::newRow("img") << QUrl(QStringLiteral("http://img.vizu.test/123.html")) << 200
                         << QByteArray("img");
    // The route was registered for the lower-case name without a port, so a match shows that
    // neither letter case nor port 8080 takes part in the choice.
    QTest::newRow("case and port")
        << QUrl(QStringLiteral("http://BBS.Vizu.TEST:8080/123.html")) << 200 << QByteArray("bbs");
    QTest::newRow("other host") << QUrl(QStringLiteral("http://else.test/123.html")) << 404
                                << QByteArray("not found\n");
}

void TestFakeForumServer::dispatchesByHostInProxyMode()
{
    QFETCH(QUrl, url);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server->setResponse("GET", Bbs, QStringLiteral("/123.html"), FakeHttpResponse::text("bbs"));
    // The host is given here in mixed case with a port, yet the row for img.vizu.test must find
    // it. Route hosts are thus brought to the same form as request hosts.
    m_server->setResponse("GET", QStringLiteral("IMG.vizu.test:80"), QStringLiteral("/123.html"),
                          FakeHttpResponse::text("img"));

    QNetworkReply* reply = get(url);
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->readAll(), body);
    const auto logged = m_server->lastRequest();
    QVERIFY(logged);
    // A client that talks to a proxy puts the whole URL in the request line, and the server
    // records that form.
    QVERIFY(logged->absoluteForm);
    QCOMPARE(logged->host, url.host().toLower());
    QCOMPARE(logged->path, QStringLiteral("/123.html"));
}

// A plain socket is needed here, since the manager with its proxy would send the whole URL. With
// only a path in the request line, the host can come from nowhere but the Host header.
void TestFakeForumServer::originFormUsesHostHeader()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/123.html"), FakeHttpResponse::text("bbs"));

    const auto answer = rawExchange(m_server->port(), "GET /123.html?page=2 HTTP/1.1\r\n"
                                                      "Host: BBS.Vizu.Test:8080\r\n"
                                                      "Connection: close\r\n\r\n");
    QVERIFY(answer);
    QVERIFY2(answer->startsWith("HTTP/1.1 200 OK\r\n"), answer->constData());
    // The body must follow the blank line directly and end the stream, with no bytes after it.
    QVERIFY(answer->endsWith("\r\n\r\nbbs"));
    QVERIFY(answer->contains("\r\nConnection: close\r\n"));

    // The lookup uses the plain lower-case host although the client sent BBS.Vizu.Test:8080.
    const auto logged = m_server->lastRequest(Bbs, QStringLiteral("/123.html"));
    QVERIFY(logged);
    QVERIFY(!logged->absoluteForm);
    QCOMPARE(logged->rawQuery, QByteArray("page=2"));
    // The logged URL is put together from the Host header and the request line. Unlike the host
    // field it keeps the port, so 8080 shows up here.
    QCOMPARE(logged->url, QUrl(QStringLiteral("http://bbs.vizu.test:8080/123.html?page=2")));
}

// Sends one form post and follows it through the handler, the signal and the stored log. Raw
// fields must stay byte for byte as sent, while the lookup helpers return decoded text.
void TestFakeForumServer::logsRequestDetails()
{
    // The handler runs for the arriving request and builds its answer from it, so the echo also
    // proves that the body was complete by then.
    m_server->route("POST", Bbs, QStringLiteral("/forum.php"), [](const FakeHttpRequest& request) {
        return FakeHttpResponse::json(nlohmann::ordered_json{
            {"echo", request.formValue(QStringLiteral("message")).toStdString()}});
    });
    QSignalSpy received(m_server.get(), &FakeForumServer::requestReceived);

    const QUrl url = bbsUrl(QStringLiteral("/forum.php?mod=post&action=reply&tid=7&q=a%20b"));
    QNetworkRequest request(url);
    request.setRawHeader("X-First", "one");
    request.setRawHeader("X-Second", "Two Words");
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Both ways of encoding occur: the percent escapes are the UTF-8 bytes of 你好, and the plus
    // sign stands for a space. formValue() must turn this into "你好 world".
    const QByteArray body = "message=%E4%BD%A0%E5%A5%BD+world&formhash=abc";
    QNetworkReply* reply = m_network->post(request, body);
    reply->setParent(m_network.get());
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), 200);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
             QStringLiteral("application/json; charset=utf-8"));
    const auto answer = nlohmann::json::parse(reply->readAll().toStdString());
    QCOMPARE(QString::fromStdString(answer.at("echo").get<std::string>()),
             QStringLiteral("你好 world"));

    QCOMPARE(received.size(), 1);
    // The signal carries the request as its first argument, and the spy keeps a copy of it as a
    // variant.
    const auto logged = received.first().first().value<FakeHttpRequest>();
    QCOMPARE(logged.method, QByteArray("POST"));
    QCOMPARE(logged.host, Bbs);
    QCOMPARE(logged.path, QStringLiteral("/forum.php"));
    QCOMPARE(logged.url, url);
    // The raw query still holds a%20b, while queryValue() below gives "a b" for the same
    // parameter.
    QCOMPARE(logged.rawQuery, QByteArray("mod=post&action=reply&tid=7&q=a%20b"));
    QCOMPARE(logged.query().queryItemValue(QStringLiteral("tid")), QStringLiteral("7"));
    QCOMPARE(logged.queryValue(QStringLiteral("q")), QStringLiteral("a b"));
    QCOMPARE(logged.body, body);
    QCOMPARE(logged.formValue(QStringLiteral("message")), QStringLiteral("你好 world"));
    // Header lookup ignores letter case: the client sent X-Second and Content-Length.
    QCOMPARE(logged.header("x-second"), QByteArray("Two Words"));
    QCOMPARE(logged.header("CONTENT-LENGTH"), QByteArray::number(body.size()));

    // Qt may add headers of its own around these two, so only their order to each other is
    // checked. A header that was not found leaves -1 and fails the check.
    qsizetype first = -1;
    qsizetype second = -1;
    for (qsizetype i = 0; i < logged.headers.size(); ++i) {
        if (logged.headers[i].first == "X-First") {
            first = i;
        } else if (logged.headers[i].first == "X-Second") {
            second = i;
        }
    }
    QVERIFY(first >= 0 && second > first);

    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->findRequests(Bbs, QStringLiteral("/forum.php")).size(), 1);
    // A path that was not requested gives an empty result, not the last request of some other
    // path.
    QVERIFY(!m_server->lastRequest(Bbs, QStringLiteral("/other.php")));
    m_server->clearRequests();
    QVERIFY(m_server->requests().isEmpty());
}

void TestFakeForumServer::patternRoutes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("thread") << QStringLiteral("/7.html") << 200 << QByteArray("thread 7");
    QTest::newRow("thread page") << QStringLiteral("/7-3.html") << 200
                                 << QByteArray("thread 7 page 3");
    QTest::newRow("prefix") << QStringLiteral("/static/a/b.css") << 200 << QByteArray("static");
    // /42.html also fits the first pattern, which would answer "thread 42"; the exact route has to
    // win.
    QTest::newRow("exact wins") << QStringLiteral("/42.html") << 200 << QByteArray("exact");
    // The pattern is found inside /7.htmlx, but a route must match the whole path, so this ends in
    // a 404.
    QTest::newRow("anchored") << QStringLiteral("/7.htmlx") << 404 << QByteArray("not found\n");
}

void TestFakeForumServer::patternRoutes()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server->setResponse("GET", Bbs, QStringLiteral("/42.html"), FakeHttpResponse::text("exact"));
    // Captures start with the first group, not with the whole match: for /7.html, captures.at(0)
    // is "7".
    m_server->routeRegex("GET", Bbs, QRegularExpression(QStringLiteral("/(\\d+)\\.html")),
                         [](const FakeHttpRequest& request) {
                             return FakeHttpResponse::text(QStringLiteral("thread ") +
                                                           request.captures.at(0));
                         });
    // The method is left empty and the route still takes the GET. For /7-3.html the two groups are
    // "7" and "3", giving "thread 7 page 3". The first pattern does not fit that path because of
    // the hyphen.
    m_server->routeRegex({}, Bbs, QRegularExpression(QStringLiteral("/(\\d+)-(\\d+)\\.html")),
                         [](const FakeHttpRequest& request) {
                             return FakeHttpResponse::text(
                                 QStringLiteral("thread ") + request.captures.at(0) +
                                 QStringLiteral(" page ") + request.captures.at(1));
                         });
    // The rest of the path is free, so /static/a/b.css is covered without a route of its own.
    m_server->routePrefix("GET", Bbs, QStringLiteral("/static/"),
                          [](const FakeHttpRequest&) { return FakeHttpResponse::text("static"); });

    QNetworkReply* reply = get(bbsUrl(path));
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->readAll(), body);
}

// Looks at the wire first, because the manager folds the lines and so hides whether the server
// sent one or two. The second half shows that Qt still reads two cookies from them.
void TestFakeForumServer::sendsSeparateSetCookieLines()
{
    const auto response = FakeHttpResponse::text("hi")
                              .addCookie("auth=abc; path=/; httponly")
                              .addCookie("saltkey=xyz; expires=Fri, 01-Jan-2038 00:00:00 GMT");
    m_server->setResponse("GET", Bbs, QStringLiteral("/login"), response);

    const auto answer = rawExchange(m_server->port(), "GET /login HTTP/1.1\r\n"
                                                      "Host: bbs.vizu.test\r\n"
                                                      "Connection: close\r\n\r\n");
    QVERIFY(answer);
    // The lines must follow each other in the order they were added. The comma in the expiry date
    // is also why cookies cannot be joined into one comma-separated line.
    QVERIFY(answer->contains("\r\nSet-Cookie: auth=abc; path=/; httponly\r\n"
                             "Set-Cookie: saltkey=xyz; expires=Fri, 01-Jan-2038 00:00:00 GMT\r\n"));

    // The network manager folds repeated Set-Cookie lines into one value split by '\n'.
    QNetworkReply* reply = get(bbsUrl(QStringLiteral("/login")));
    QVERIFY(waitFinished(reply));
    QByteArrayList lines;
    // Splitting at the line break undoes the folding, whether Qt gives one pair with two values or
    // two pairs.
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            lines += value.split('\n');
        }
    }
    QCOMPARE(lines.size(), 2);
    const auto cookies =
        reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    QCOMPARE(cookies.size(), 2);
    QCOMPARE(cookies[0].name(), QByteArray("auth"));
    // The attribute was sent in lower case and must still be recognised.
    QVERIFY(cookies[0].isHttpOnly());
    QCOMPARE(cookies[1].name(), QByteArray("saltkey"));
}

// Only the lower bound is certain; that other requests go on meanwhile is shown with a held
// answer below, where the test decides the order.
void TestFakeForumServer::delayHoldsTheAnswerBack()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/slow"),
                          FakeHttpResponse::text("slow").setDelay(300));

    // The clock starts before the request, so connecting can only add to the measured time and
    // never make the delay look shorter.
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* slow = get(bbsUrl(QStringLiteral("/slow")));
    QVERIFY(waitFinished(slow));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(slow->readAll(), QByteArray("slow"));
    // 10 ms below the set 300 ms, which leaves room for a timer that fires a little early.
    QVERIFY2(elapsed >= 290, QByteArray::number(elapsed).constData());
}

// The gate replaces timing: the held answer can go out only after release(), so the test itself
// sets the order of events.
void TestFakeForumServer::heldAnswerWaitsForItsRelease()
{
    const auto gate = std::make_shared<FakeAnswerGate>();
    m_server->setResponse("GET", Bbs, QStringLiteral("/held"),
                          FakeHttpResponse::text("held").holdUntil(gate));
    m_server->setResponse("GET", Bbs, QStringLiteral("/fast"), FakeHttpResponse::text("fast"));

    // The spy must exist before the request is sent. Waiting for it makes sure that /held has
    // reached the server before /fast is sent.
    QSignalSpy received(m_server.get(), &FakeForumServer::requestReceived);
    QNetworkReply* held = get(bbsUrl(QStringLiteral("/held")));
    QVERIFY(received.wait(kTryHangGuardMs));
    QNetworkReply* fast = get(bbsUrl(QStringLiteral("/fast")));
    QVERIFY(waitFinished(fast));
    QCOMPARE(fast->readAll(), QByteArray("fast"));
    // This is not a race: the gate is still closed, so the answer cannot have been sent however
    // long /fast took.
    QVERIFY(!held->isFinished());

    gate->release();
    QVERIFY(waitFinished(held));
    QCOMPARE(statusOf(held), 200);
    QCOMPARE(held->readAll(), QByteArray("held"));

    // Once released, the gate holds nothing back, and the connection reads on.
    QNetworkReply* again = get(bbsUrl(QStringLiteral("/held")));
    QVERIFY(waitFinished(again));
    QCOMPARE(again->readAll(), QByteArray("held"));
    // The log holds /held, /fast and the second /held; a held request is logged when it arrives,
    // not when it is answered.
    QCOMPARE(m_server->requests().size(), 3);
}

// A stalled request gets no answer, so the client must end it. The 200 ms limit is set on this one
// request, which is why get() is not used and the parent is set by hand.
void TestFakeForumServer::stallRunsIntoTransferTimeout()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/stall"), FakeHttpResponse::stall());

    QNetworkRequest request(bbsUrl(QStringLiteral("/stall")));
    request.setTransferTimeout(200);
    QNetworkReply* reply = m_network->get(request);
    reply->setParent(m_network.get());
    QVERIFY(waitFinished(reply));
    // Either code means that the client gave up; an answer or another network error would fail
    // here.
    QVERIFY2(reply->error() == QNetworkReply::OperationCanceledError ||
                 reply->error() == QNetworkReply::TimeoutError,
             qPrintable(reply->errorString()));
    // The request is logged even though no answer followed.
    QCOMPARE(m_server->findRequests(Bbs, QStringLiteral("/stall")).size(), 1);
}

void TestFakeForumServer::brokenAnswersFailTheClient_data()
{
    QTest::addColumn<FakeHttpResponse>("response");

    // Long enough that a cut after one byte and a complete body can be told apart by size.
    const QByteArray body(4000, 'x');
    QTest::newRow("cut body short") << FakeHttpResponse::text(body).cutBodyShort();
    QTest::newRow("cut after one byte") << FakeHttpResponse::text(body).cutBodyShort(1);
    QTest::newRow("garbage") << FakeHttpResponse::garbage();
    QTest::newRow("close without answer") << FakeHttpResponse::closeWithoutAnswer();
}

// Each kind of damage must end the reply with an error. A client left waiting would fail at
// waitFinished() instead.
void TestFakeForumServer::brokenAnswersFailTheClient()
{
    QFETCH(FakeHttpResponse, response);
    m_server->setResponse("GET", Bbs, QStringLiteral("/broken"), response);

    QNetworkReply* reply = get(bbsUrl(QStringLiteral("/broken")));
    QVERIFY(waitFinished(reply));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    // Part of the body may have reached the client before the break, so only a complete one is
    // ruled out.
    QVERIFY(reply->readAll().size() < 4000);
}

void TestFakeForumServer::redirects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");

    QTest::newRow("301") << 301 << QByteArray("http://bbs.vizu.test/new.html");
    QTest::newRow("302") << 302 << QByteArray("http://bbs.vizu.test/new.html");
    QTest::newRow("303") << 303 << QByteArray("http://bbs.vizu.test/new.html");
    // A location without a host is resolved against the old URL, which gives the same target as in
    // the other rows.
    QTest::newRow("307 relative") << 307 << QByteArray("/new.html");
}

void TestFakeForumServer::redirects()
{
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    m_server->setResponse("GET", Bbs, QStringLiteral("/old.html"),
                          FakeHttpResponse::redirect(location, status));
    m_server->setResponse("GET", Bbs, QStringLiteral("/new.html"),
                          FakeHttpResponse::html(QStringLiteral("<p>新</p>")));

    // Qt 6 follows redirects by default, so this one reply finishes only with the answer for
    // /new.html, and its url() is then the target.
    QNetworkReply* reply = get(bbsUrl(QStringLiteral("/old.html")));
    QVERIFY(waitFinished(reply));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->url(), bbsUrl(QStringLiteral("/new.html")));
    QCOMPARE(QString::fromUtf8(reply->readAll()), QStringLiteral("<p>新</p>"));
    // Qt 6.4 now and then sends the redirected request twice on a kept-alive connection.
    QCOMPARE(m_server->requests().first().path, QStringLiteral("/old.html"));
    // The total number of requests is left open, since the redirected one may be repeated; the two
    // ends of the log and the count for /new.html are fixed.
    QCOMPARE(m_server->requests().last().path, QStringLiteral("/new.html"));
    QCOMPARE(m_server->findRequests(Bbs, QStringLiteral("/new.html")).size(), 1);
}

// Queued answers are used up one by one before the lasting one gets its turn. Three equal requests
// meet a queue of two, so the statuses are 500, 500 and then 200.
void TestFakeForumServer::queuedResponsesComeFirst()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/api"), FakeHttpResponse::text("ok"));
    m_server->queueResponses("GET", Bbs, QStringLiteral("/api"),
                             FakeHttpResponse::text("boom", 500), 2);
    // An empty path fits whatever is requested on that host. It must not disturb the requests to
    // the other host in the loop.
    m_server->queueResponses("GET", QStringLiteral("other.test"), {},
                             FakeHttpResponse::text("elsewhere", 503));

    QList<int> statuses;
    for (int i = 0; i < 3; ++i) {
        QNetworkReply* reply = get(bbsUrl(QStringLiteral("/api")));
        QVERIFY(waitFinished(reply));
        statuses << statusOf(reply);
    }
    // Three 500s would mean that the queue is not used up, a 200 in front that the lasting answer
    // wins.
    QCOMPARE(statuses, (QList<int>{500, 500, 200}));

    QNetworkReply* reply = get(QUrl(QStringLiteral("http://other.test/anything")));
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), 503);
}

void TestFakeForumServer::unmatchedRequestGets404()
{
    // Path and host fit but the method does not, so this route must not answer the GET.
    m_server->setResponse("POST", Bbs, QStringLiteral("/nope"), FakeHttpResponse::text("post"));

    QNetworkReply* reply = get(bbsUrl(QStringLiteral("/nope")));
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), 404);
    QVERIFY(!reply->readAll().isEmpty());
    // Requests without a route are logged too, so a test can find out what the client really asked
    // for.
    const auto logged = m_server->lastRequest(Bbs, QStringLiteral("/nope"));
    QVERIFY(logged);
    QCOMPARE(logged->method, QByteArray("GET"));
}

void TestFakeForumServer::keepAliveReusesConnection()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/a"), FakeHttpResponse::text("a"));
    m_server->setResponse("GET", Bbs, QStringLiteral("/b"), FakeHttpResponse::text("b"));

    // The second request starts only after the first reply has finished, so the manager finds an
    // idle connection to reuse. Sent together, the two could go out on separate connections.
    for (const QString& path : {QStringLiteral("/a"), QStringLiteral("/b")}) {
        QNetworkReply* reply = get(bbsUrl(path));
        QVERIFY(waitFinished(reply));
        // Each body is its path without the slash: "/a" gives "a".
        QCOMPARE(reply->readAll(), path.mid(1).toUtf8());
    }
    QCOMPARE(m_server->acceptedConnectionCount(), 1);
    QCOMPARE(m_server->requests().at(0).connectionId, m_server->requests().at(1).connectionId);
}

void TestFakeForumServer::answersSeveralRequestsOnOneConnection()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/"), FakeHttpResponse::text("home"));

    // Both requests are sent in one piece, so the server has to keep the bytes after the first
    // blank line for the next request. Only the second one asks for a close, which ends the
    // exchange.
    const auto answer = rawExchange(m_server->port(), "HEAD / HTTP/1.1\r\n"
                                                      "Host: bbs.vizu.test\r\n\r\n"
                                                      "GET / HTTP/1.1\r\n"
                                                      "Host: bbs.vizu.test\r\n"
                                                      "Connection: close\r\n\r\n");
    QVERIFY(answer);
    const QByteArray head = "HTTP/1.1 200 OK\r\n"
                            "Content-Type: text/plain; charset=utf-8\r\n"
                            "Content-Length: 4\r\n";
    // HEAD is answered from the GET route with the same headers, including the length 4 of "home",
    // but without a body. The second status line therefore follows right after the blank line. The
    // comparison also fixes the order of the headers.
    QCOMPARE(*answer,
             head + "Connection: keep-alive\r\n\r\n" + head + "Connection: close\r\n\r\nhome");
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests().at(0).method, QByteArray("HEAD"));
    QCOMPARE(m_server->requests().at(0).connectionId, m_server->requests().at(1).connectionId);
}

void TestFakeForumServer::rawRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QByteArray>("loggedBody"); // null when nothing gets logged

    // Ends after a header line, so each row can add more headers and must add the blank line
    // itself.
    const QByteArray head = "Host: bbs.vizu.test\r\nConnection: close\r\n";
    QTest::newRow("binary garbage") << QByteArray("\x16\x03\x01\x02 hello\r\n\r\n")
                                    << QByteArray("HTTP/1.1 400 ") << QByteArray();
    QTest::newRow("text garbage") << QByteArray("this is not http\r\n\r\n")
                                  << QByteArray("HTTP/1.1 400 ") << QByteArray();
    // QByteArray("") is empty but not null: the request is logged, with no body. QByteArray() in
    // the rejected rows is null and means no log entry.
    QTest::newRow("connection close") << QByteArray("GET / HTTP/1.1\r\n" + head + "\r\n")
                                      << QByteArray("HTTP/1.1 200 ") << QByteArray("");
    // There is no Connection header here; the server must close because of the version alone, or
    // the exchange times out.
    QTest::newRow("http 1.0 closes") << QByteArray("GET / HTTP/1.0\r\nHost: bbs.vizu.test\r\n\r\n")
                                     << QByteArray("HTTP/1.1 200 ") << QByteArray("");
    QTest::newRow("content length body")
        << QByteArray("POST /echo HTTP/1.1\r\n" + head + "Content-Length: 5\r\n\r\nhello")
        << QByteArray("HTTP/1.1 200 ") << QByteArray("hello");
    // The first chunk has the size 5 and an extension after the semicolon, which must be skipped.
    // The second has 6 bytes including the leading space, and size 0 ends the body, leaving "hello
    // world".
    QTest::newRow("chunked body")
        << QByteArray(
               "POST /echo HTTP/1.1\r\n" + head +
               "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")
        << QByteArray("HTTP/1.1 200 ") << QByteArray("hello world");
    // The server is a proxy for plain HTTP only and refuses to open a tunnel.
    QTest::newRow("connect") << QByteArray("CONNECT bbs.vizu.test:443 HTTP/1.1\r\n" + head + "\r\n")
                             << QByteArray("HTTP/1.1 405 ") << QByteArray();
    // The number must be valid as a whole; reading 5 and ignoring the x would accept the request.
    QTest::newRow("bad content length")
        << QByteArray("POST /echo HTTP/1.1\r\n" + head + "Content-Length: 5x\r\n\r\nhello")
        << QByteArray("HTTP/1.1 400 ") << QByteArray();
    // A line that starts with a blank would continue the header before it; the server refuses this
    // form.
    QTest::newRow("folded header")
        << QByteArray("GET / HTTP/1.1\r\n" + head + "X-A: a\r\n b\r\n\r\n")
        << QByteArray("HTTP/1.1 400 ") << QByteArray();
    QTest::newRow("missing host") << QByteArray("GET / HTTP/1.1\r\n\r\n")
                                  << QByteArray("HTTP/1.1 400 ") << QByteArray();
    // 100000 bytes in one header exceed what the server takes for a head.
    QTest::newRow("huge head") << QByteArray("GET / HTTP/1.1\r\n" + head +
                                             "X-Big: " + QByteArray(100000, 'a') + "\r\n\r\n")
                               << QByteArray("HTTP/1.1 431 ") << QByteArray();
    QTest::newRow("unknown version") << QByteArray("GET / HTTP/2.0\r\n" + head + "\r\n")
                                     << QByteArray("HTTP/1.1 505 ") << QByteArray();
}

void TestFakeForumServer::rawRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(QByteArray, loggedBody);
    m_server->setResponse("GET", Bbs, QStringLiteral("/"), FakeHttpResponse::text("home"));
    m_server->route("POST", Bbs, QStringLiteral("/echo"), [](const FakeHttpRequest& request) {
        return FakeHttpResponse::text(request.body);
    });

    // Every row has to end with a closed connection, the rejected ones included, or there is no
    // answer to compare.
    const auto answer = rawExchange(m_server->port(), request);
    QVERIFY2(answer, "the server did not close the connection");
    // Only the beginning is compared, as the rows leave the reason text open; a failure prints at
    // most 200 bytes.
    QVERIFY2(answer->startsWith(statusLine), answer->left(200).constData());
    // isNull() and not isEmpty(), since an empty body is a valid expectation for the GET rows.
    if (loggedBody.isNull()) {
        QVERIFY(m_server->requests().isEmpty());
    } else {
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().body, loggedBody);
    }
}

// Clients leave at four points: in the middle of a head, during a delay, during a stall and while
// a gate is closed. Afterwards the server must have no open connection left and still answer a new
// client.
void TestFakeForumServer::survivesClientsLeavingEarly()
{
    m_server->setResponse("GET", Bbs, QStringLiteral("/slow"),
                          FakeHttpResponse::text("slow").setDelay(200));
    m_server->setResponse("GET", Bbs, QStringLiteral("/stall"), FakeHttpResponse::stall());
    const auto gate = std::make_shared<FakeAnswerGate>();
    m_server->setResponse("GET", Bbs, QStringLiteral("/held"),
                          FakeHttpResponse::text("held").holdUntil(gate));
    m_server->setResponse("GET", Bbs, QStringLiteral("/"), FakeHttpResponse::text("home"));

    {
        QTcpSocket socket;
        QSignalSpy connected(&socket, &QTcpSocket::connected);
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(connected.wait(kTryHangGuardMs));
        socket.write("GET / HTTP/1.1\r\nHo");
        // Waits until the server has accepted the connection; otherwise the abort might come
        // before it ever saw the client.
        QTRY_COMPARE(m_server->openConnectionCount(), 1);
        socket.abort();
    }
    QSignalSpy received(m_server.get(), &FakeForumServer::requestReceived);
    QNetworkReply* slow = get(bbsUrl(QStringLiteral("/slow")));
    QNetworkReply* stalled = get(bbsUrl(QStringLiteral("/stall")));
    QNetworkReply* held = get(bbsUrl(QStringLiteral("/held")));
    // All three requests must have arrived before the aborts, or some might end before the server
    // had anything to answer.
    QTRY_COMPARE(received.size(), 3);
    slow->abort();
    stalled->abort();
    held->abort();
    // This deletes the replies as well, so the three pointers above must not be used from here on.
    m_network.reset();
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    // The connection the held answer waited for is gone.
    gate->release();

    const auto answer = rawExchange(m_server->port(), "GET / HTTP/1.1\r\n"
                                                      "Host: bbs.vizu.test\r\n"
                                                      "Connection: close\r\n\r\n");
    QVERIFY(answer);
    QVERIFY(answer->endsWith("\r\n\r\nhome"));
    // The three aborted requests and the last one make four; the unfinished head was never a
    // request and is not logged.
    QCOMPARE(m_server->requests().size(), 4);
}

QTEST_GUILESS_MAIN(TestFakeForumServer)
#include "test_fake_forum_server.moc"
