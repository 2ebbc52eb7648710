/*
 * Runs the HTTP client against a fake forum server and checks what is sent, how redirects are
 * treated, how bodies are delivered and how failures reach the caller. A test registers answers by
 * method, host and path, runs the request's task to its end with runTask(), then looks at the
 * response or at the requests the server recorded. init() resets the fixture before each test and
 * hands it the shared cookie source, whose header the test sets before sending. Tests that need
 * other endpoints, other interceptors or a client they can destroy build their own.
 */
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "support/fake_forum_fixture.h"
#include "support/held_answer.h"
#include "support/task_runner.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// How a request's task ended, as its awaiter saw it.
struct Ending {
    bool done = false;
    bool cancelled = false;
    // Filled when the task failed with something other than a cancellation; shown as the reason
    // when a test expected one.
    QString error;
};

// Awaits the task and turns its ending into plain flags, so a test can start a request and look at
// it later without awaiting it. The ending is shared because the coroutine writes to it after this
// call has returned to the test.
QCoro::Task<> recordEnding(QCoro::Task<HttpResponse> task, std::shared_ptr<Ending> ending)
{
    try {
        co_await std::move(task);
    } catch (const HttpCancelledException&) {
        // Handled apart from other exceptions, so a cancellation is told by the flag and leaves
        // the error text empty.
        ending->cancelled = true;
    } catch (const std::exception& error) {
        ending->error = QString::fromUtf8(error.what());
    }
    // Set last and on both the normal and the failed path: once it is true, the other two fields
    // are final.
    ending->done = true;
}

// Answers a fixed header for every URL it is asked about.
class FixedCookieSource final : public CookieHeaderSource {
public:
    QString header;
    // Mutable because the lookup that records into it is const. The entries stand in the order of
    // asking, which lets a test count the lookups and see which host the last one was for.
    mutable QList<QUrl> askedFor;

    QString getCookieHeaderForUriSync(const QUrl& url) const override
    {
        askedFor.append(url);
        return header;
    }
};

// Leaves two traces of each call: its name in a list shared between interceptors, and the same
// name in a request header. The list is not owned and has to outlive the client that runs the
// interceptor.
class RecordingInterceptor final : public RequestInterceptor {
public:
    RecordingInterceptor(QByteArray name, QList<QByteArray>* order)
        : m_name(std::move(name))
        , m_order(order)
    {}

    QCoro::Task<> onRequest(HttpRequest& request) override
    {
        m_order->append(m_name);
        // Appended rather than replaced, so the values of two interceptors both reach the server
        // and show their order there too.
        request.headers.append(QByteArrayLiteral("x-order"), m_name);
        // Makes the function a coroutine, as its return type asks, although it has nothing to wait
        // for.
        co_return;
    }

private:
    QByteArray m_name;
    QList<QByteArray>* m_order;
};

} // namespace

class TestAppHttpClient final : public QObject {
    Q_OBJECT

private:
    // Declared before the fixture, which is given a pointer to it. Members are destroyed in
    // reverse order, so the source is still there while the fixture goes away.
    FixedCookieSource m_cookies;
    FakeForumFixture m_forum;

    QUrl forumUrl(const QString& path) const
    {
        return m_forum.endpoints().url(m_forum.endpoints().forumWebHost, path);
    }

private Q_SLOTS:
    // The server is started once for the whole class. If this check fails, Qt Test does not run
    // the test functions.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_cookies.header.clear();
        m_cookies.askedFor.clear();
        // The tests rely on a fresh state here: some count the server's requests, and
        // postRedirectIsReturned() expects exactly one.
        m_forum.reset({.cookies = &m_cookies});
    }

    void cookieHeaderRules_data()
    {
        QTest::addColumn<QByteArray>("callerCookie");
        QTest::addColumn<QString>("sessionCookie");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("logged out") << QByteArray() << QString() << QByteArray();
        // The blanks around the session's header are trimmed before it is sent.
        QTest::newRow("session") << QByteArray() << QStringLiteral(" a=1; b=2 ")
                                 << QByteArray("a=1; b=2");
        // A session of blanks counts as no session, so the caller's own cookie is left in place
        // instead of being replaced by an empty one.
        QTest::newRow("caller kept when session empty")
            << QByteArray("own=1") << QStringLiteral("  ") << QByteArray("own=1");
        QTest::newRow("session replaces caller")
            << QByteArray("own=1") << QStringLiteral("a=1") << QByteArray("a=1");
    }
    void cookieHeaderRules()
    {
        QFETCH(QByteArray, callerCookie);
        QFETCH(QString, sessionCookie);
        QFETCH(QByteArray, expected);
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/x"),
                                     FakeHttpResponse::text("ok"));
        m_cookies.header = sessionCookie;
        // The caller's User-Agent is there to be replaced. The check below compares the full list
        // of values, so sending both would fail as well.
        HttpHeaders headers{{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("mine/1.0")}};
        if (!callerCookie.isEmpty()) {
            headers.append(QByteArrayLiteral("Cookie"), callerCookie);
        }
        const HttpResponse response =
            runTask(m_forum.client().get(forumUrl(QStringLiteral("/x")), headers));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray("ok"));
        const auto request = m_forum.server().lastRequest(m_forum.endpoints().forumWebHost);
        QVERIFY(request);
        QCOMPARE(request->headerValues("user-agent"),
                 QList<QByteArray>{AuthInterceptor::userAgent});
        // Presence is checked apart from the value, because a Cookie header sent empty has to be
        // told from one that was not sent.
        QCOMPARE(request->hasHeader("cookie"), !expected.isEmpty());
        QCOMPARE(request->header("cookie"), expected);
    }

    // Follows a streamed request from the forum to a foreign host. The first hop carries the
    // session in place of the caller's own cookie; the second carries no cookie, not even the
    // caller's. A streamed request may leave the forum like this, while get() fails on such a
    // redirect, as forumDataNeverComesFromElsewhere() shows.
    void sessionNeverLeavesTheForum()
    {
        m_cookies.header = QStringLiteral("session=secret");
        m_forum.server().setResponse(
            "GET", m_forum.endpoints().forumWebHost, QStringLiteral("/go"),
            FakeHttpResponse::redirect("http://cdn.elsewhere.test/img.png"));
        m_forum.server().setResponse("GET", QStringLiteral("cdn.elsewhere.test"),
                                     QStringLiteral("/img.png"),
                                     FakeHttpResponse::bytes("PNG", "image/png"));
        HttpHeaders headers{{QByteArrayLiteral("Cookie"), QByteArrayLiteral("own=1")}};
        QByteArray received;
        const HttpResponse response = runTask(m_forum.client().sendStreamed(
            HttpRequest::get(forumUrl(QStringLiteral("/go")), headers),
            [&received](QByteArrayView chunk) {
                received.append(chunk);
                // True asks for more data; false ends the transfer with an exception, as the end
                // of streamedDownload() shows.
                return true;
            }));
        QCOMPARE(response.statusCode, 200);
        // The response names the address that gave the answer, not the one first asked for.
        QCOMPARE(response.url, QUrl(QStringLiteral("http://cdn.elsewhere.test/img.png")));
        QCOMPARE(received, QByteArray("PNG"));
        const auto first = m_forum.server().lastRequest(m_forum.endpoints().forumWebHost);
        const auto second = m_forum.server().lastRequest(QStringLiteral("cdn.elsewhere.test"));
        QVERIFY(first && second);
        QCOMPARE(first->header("cookie"), QByteArray("session=secret"));
        QVERIFY(!second->hasHeader("cookie"));
        QCOMPARE(second->header("user-agent"), AuthInterceptor::userAgent);
    }

    void sessionLeftOffOnAsk()
    {
        m_cookies.header = QStringLiteral("session=secret");
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/m"),
                                     FakeHttpResponse::redirect("/m2"));
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/m2"),
                                     FakeHttpResponse::bytes("PNG", "image/png"));
        HttpRequest request = HttpRequest::get(forumUrl(QStringLiteral("/m")));
        // Holds for the whole exchange, not just for the first request: both hops are checked for
        // a missing cookie. The User-Agent is still set on each, so only the session part is left
        // out.
        request.withSession = false;
        const HttpResponse response = runTask(m_forum.client().send(request));
        QCOMPARE(response.body, QByteArray("PNG"));
        const QList<FakeHttpRequest> sent = m_forum.server().requests();
        QCOMPARE(sent.size(), 2);
        for (const FakeHttpRequest& hop : sent) {
            QVERIFY(!hop.hasHeader("cookie"));
            QCOMPARE(hop.header("user-agent"), AuthInterceptor::userAgent);
        }
    }

    // Covers the form of sendStreamed() whose handler is given the answer's head and returns the
    // sink for the body. The handler can thus decide by status or type before any data arrives:
    // take the body, decline it with an empty sink, or throw.
    void streamedHeadComesFirst()
    {
        const QByteArray payload(300'000, 'v');
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/v.mp4"),
                                     FakeHttpResponse::bytes(payload, "video/mp4"));
        QList<QByteArray> events;
        qint64 received = 0;
        const HttpResponse response = runTask(m_forum.client().sendStreamed(
            HttpRequest::get(forumUrl(QStringLiteral("/v.mp4"))),
            [&events, &received](const HttpResponse& head) -> AppHttpClient::ChunkSink {
                events.append("head " + QByteArray::number(head.statusCode) + ' ' +
                              head.headers.value("content-type"));
                return [&events, &received](QByteArrayView chunk) {
                    // The number of chunks is not fixed, so a run of them is logged as one entry.
                    // The first chunk finds "head 200 video/mp4" as the last event and adds
                    // "body"; later chunks find "body" and add nothing. A head reported after the
                    // data would show as an extra or misplaced entry.
                    if (events.last() != "body") {
                        events.append("body");
                    }
                    received += chunk.size();
                    return true;
                };
            }));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(events, (QList<QByteArray>{"head 200 video/mp4", "body"}));
        QCOMPARE(received, qint64(payload.size()));

        // A handler that wants no body ends the exchange with the answer's head.
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/gone"),
                                     FakeHttpResponse::text(QByteArray(100'000, 'x'), 404));
        const HttpResponse declined = runTask(m_forum.client().sendStreamed(
            HttpRequest::get(forumUrl(QStringLiteral("/gone"))),
            [](const HttpResponse&) { return AppHttpClient::ChunkSink(); }));
        QCOMPARE(declined.statusCode, 404);
        QVERIFY(declined.body.isEmpty());

        // What the handler throws reaches the caller as it is.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 runTask(m_forum.client().sendStreamed(
                                     HttpRequest::get(forumUrl(QStringLiteral("/v.mp4"))),
                                     [](const HttpResponse&) -> AppHttpClient::ChunkSink {
                                         throw std::logic_error("refused");
                                     })));
    }

    // The answer's head and body are taken on the client's network thread, so that a large body
    // never holds the caller's thread; what reports progress comes back to the caller's thread.
    void answersAreReadOffTheCallersThread()
    {
        const QByteArray payload(2 * 1024 * 1024, 'p');
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/big.bin"),
                                     FakeHttpResponse::bytes(payload, "application/octet-stream"));
        // This and the set of sink threads are written from the network thread and read here only
        // after runTask() has returned, when the exchange is over.
        QThread* headThread = nullptr;
        QSet<QThread*> sinkThreads;
        QSet<QThread*> progressThreads;
        qint64 received = 0;
        const HttpResponse response = runTask(m_forum.client().sendStreamed(
            HttpRequest::get(forumUrl(QStringLiteral("/big.bin"))),
            [&](const HttpResponse&) -> AppHttpClient::ChunkSink {
                headThread = QThread::currentThread();
                return [&](QByteArrayView chunk) {
                    sinkThreads.insert(QThread::currentThread());
                    received += chunk.size();
                    return true;
                };
            },
            [&](qint64, qint64) { progressThreads.insert(QThread::currentThread()); }));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(received, qint64(payload.size()));
        // Without this check a handler that was not called would pass the next one, since a null
        // pointer also differs from the current thread.
        QVERIFY(headThread != nullptr);
        QVERIFY(headThread != QThread::currentThread());
        // Comparing whole sets proves two things at once: the sink was called, and each chunk came
        // on the thread that delivered the head.
        QCOMPARE(sinkThreads, QSet<QThread*>{headThread});
        QCOMPARE(progressThreads, QSet<QThread*>{QThread::currentThread()});
    }

    void forumDataNeverComesFromElsewhere()
    {
        // A forum request redirected off the forum fails instead of reading a foreign page.
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/go"),
                                     FakeHttpResponse::redirect("http://elsewhere.test/page"));
        m_forum.server().setResponse("GET", QStringLiteral("elsewhere.test"),
                                     QStringLiteral("/page"),
                                     FakeHttpResponse::json("{\"status\":200}"));
        QVERIFY_THROWS_EXCEPTION(HttpTransportException,
                                 runTask(m_forum.client().get(forumUrl(QStringLiteral("/go")))));
        // The redirect is refused before the next request goes out, so the foreign host does not
        // even see a connection attempt with a request in it.
        QVERIFY(!m_forum.server().lastRequest(QStringLiteral("elsewhere.test")));
    }

    // An address from an answer that is not on the web reads nothing: not a local file, not a
    // resource, not inline data.
    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QUrl>("url");
        // The running test's own executable is a file that surely exists, so the failure cannot
        // come from a missing file.
        QTest::newRow("file") << QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
        QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/assets/emotions.json"));
        QTest::newRow("data") << QUrl(QStringLiteral("data:text/plain,hello"));
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://files.test/a"));
    }

    void onlyWebAddressesAreFetched()
    {
        QFETCH(QUrl, url);
        QVERIFY_THROWS_EXCEPTION(HttpTransportException, runTask(m_forum.client().get(url)));
    }

    void forumSchemeOnly()
    {
        // A forum host over another scheme than the configured one gets no session.
        m_cookies.header = QStringLiteral("session=secret");
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/s"),
                                     FakeHttpResponse::text("ok"));
        ForumEndpoints secure = m_forum.endpoints();
        // Only this client's idea of the scheme changes. The request below still goes to the plain
        // http address, so its host matches the endpoints and its scheme does not.
        secure.scheme = QStringLiteral("https");
        auto client = AppHttpClient::withAuth(secure, &m_cookies);
        runTask(client->get(forumUrl(QStringLiteral("/s"))));
        // The request itself succeeds and is recorded; it merely goes out without the session.
        QVERIFY(
            !m_forum.server().lastRequest(m_forum.endpoints().forumWebHost)->hasHeader("cookie"));
    }

    // The chain goes from /a to /b on the forum host and on to /c on the user space host. The
    // cookie source is asked once per hop, three times in all; it would be asked once if the
    // interceptors ran just for the address the caller gave. The last host is also one of the
    // forum's, so the session goes along.
    void redirectsRerunInterceptorsPerHop()
    {
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/a"),
                                     FakeHttpResponse::redirect("/b", 301));
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/b"),
                                     FakeHttpResponse::redirect("http://my.vizu.test/c", 302));
        m_forum.server().setResponse("GET", m_forum.endpoints().userSpaceHost, QStringLiteral("/c"),
                                     FakeHttpResponse::text("done"));
        m_cookies.header = QStringLiteral("s=1");
        const HttpResponse response = runTask(m_forum.client().get(forumUrl(QStringLiteral("/a"))));
        QCOMPARE(response.body, QByteArray("done"));
        QCOMPARE(m_cookies.askedFor.size(), 3);
        QCOMPARE(m_cookies.askedFor.last().host(), m_forum.endpoints().userSpaceHost);
        QCOMPARE(m_forum.server().lastRequest(m_forum.endpoints().userSpaceHost)->header("cookie"),
                 QByteArray("s=1"));
    }

    // A redirected POST is handed to the caller as the 302 it is. Following it would mean sending
    // the write again or turning it into a GET, so the single recorded request matters as much as
    // the status.
    void postRedirectIsReturned()
    {
        m_forum.server().setResponse("POST", m_forum.endpoints().forumWebHost, QStringLiteral("/p"),
                                     FakeHttpResponse::redirect("/elsewhere"));
        const HttpResponse response = runTask(m_forum.client().post(
            forumUrl(QStringLiteral("/p")), "a=1", "application/x-www-form-urlencoded"));
        QCOMPARE(response.statusCode, 302);
        QCOMPARE(m_forum.server().requests().size(), 1);
        QCOMPARE(m_forum.server().requests().first().body, QByteArray("a=1"));
    }

    void tooManyRedirectsFail()
    {
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/loop"), FakeHttpResponse::redirect("/loop"));
        QVERIFY_THROWS_EXCEPTION(HttpTransportException,
                                 runTask(m_forum.client().get(forumUrl(QStringLiteral("/loop")))));
        // Qt may resend a request on a reused connection, so count at least the hops.
        QVERIFY(m_forum.server().requests().size() >= AppHttpClient::maxRedirects + 1);
    }

    // The caller may read Set-Cookie from an answer, but the client stores nothing from it. The
    // session source is empty in this test, so a cookie on the second request could only come from
    // a store inside the client. Both cookies have the path "/" and would therefore fit /next.
    void setCookieAnswersAreNotKept()
    {
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/login"),
                                     FakeHttpResponse::text("hi")
                                         .addCookie("a=1; Path=/; Domain=.vizu.test")
                                         .addCookie("b=2; Path=/"));
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/next"), FakeHttpResponse::text("ok"));
        const HttpResponse first =
            runTask(m_forum.client().get(forumUrl(QStringLiteral("/login"))));
        // Two Set-Cookie lines stay two values. Joining them with a comma, as other repeated
        // headers may be, would make them ambiguous.
        QCOMPARE(first.headers.values("set-cookie"),
                 (QList<QByteArray>{"a=1; Path=/; Domain=.vizu.test", "b=2; Path=/"}));
        runTask(m_forum.client().get(forumUrl(QStringLiteral("/next"))));
        QVERIFY(!m_forum.server()
                     .lastRequest(m_forum.endpoints().forumWebHost, QStringLiteral("/next"))
                     ->hasHeader("cookie"));
    }

    // A status such as 500 does not throw: the request was answered, and the caller gets the code
    // and the body. Exceptions are kept for exchanges that gave no usable answer.
    void errorStatusesAreAnswers()
    {
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/e"),
                                     FakeHttpResponse::json("{\"msg\":\"坏了\"}", 500));
        const HttpResponse response = runTask(m_forum.client().get(forumUrl(QStringLiteral("/e"))));
        QCOMPARE(response.statusCode, 500);
        QCOMPARE(response.text(), QStringLiteral("{\"msg\":\"坏了\"}"));
    }

    void transportFailures_data()
    {
        // Holds a Behavior value as an int, which the test casts back to choose the answer to
        // register.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("stall") << int(FakeHttpResponse::Behavior::Stall) << true;
        QTest::newRow("body cut short") << int(FakeHttpResponse::Behavior::CutBodyShort) << false;
        QTest::newRow("garbage") << int(FakeHttpResponse::Behavior::Garbage) << false;
        QTest::newRow("closed") << int(FakeHttpResponse::Behavior::CloseWithoutAnswer) << false;
    }
    void transportFailures()
    {
        QFETCH(int, kind);
        QFETCH(bool, timedOut);
        FakeHttpResponse response;
        switch (FakeHttpResponse::Behavior(kind)) {
        case FakeHttpResponse::Behavior::Stall:
            response = FakeHttpResponse::stall();
            break;
        case FakeHttpResponse::Behavior::CutBodyShort:
            response = FakeHttpResponse::text(QByteArray(4096, 'x')).cutBodyShort(100);
            break;
        case FakeHttpResponse::Behavior::Garbage:
            response = FakeHttpResponse::garbage();
            break;
        // Stands for CloseWithoutAnswer. A new row with another kind needs its own case above, or
        // it would be tested as a closed connection without notice.
        default:
            response = FakeHttpResponse::closeWithoutAnswer();
        }
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/f"),
                                     response);
        // Each is a transport error; only an answer that never came reads as a time-out, in
        // the user's words.
        try {
            runTask(m_forum.client().get(forumUrl(QStringLiteral("/f"))));
            QFAIL("answered");
        } catch (const HttpTimeoutException& error) {
            // The time-out type is also a transport exception, so it has to be caught first. With
            // the handlers the other way round, a stalled answer would land in the general one and
            // fail there.
            QVERIFY(timedOut);
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("论坛没有及时响应，请稍后重试"));
        } catch (const HttpTransportException& error) {
            QVERIFY2(!timedOut, error.what());
        }
    }

    // A request ended on this side, by abortAll() or by destroying its client, ends its task as
    // cancelled; its awaiter resumes, so no coroutine is left waiting for the answer.
    void endedRequestsAreCancelled_data()
    {
        QTest::addColumn<bool>("destroyClient");
        QTest::addColumn<bool>("streamed");
        QTest::newRow("client destroyed") << true << false;
        QTest::newRow("client destroyed, streamed") << true << true;
        QTest::newRow("abortAll") << false << false;
        QTest::newRow("abortAll, streamed") << false << true;
    }
    void endedRequestsAreCancelled()
    {
        QFETCH(bool, destroyClient);
        QFETCH(bool, streamed);
        const QString host = m_forum.endpoints().forumWebHost;
        // The answer is held back until the gate is released, so the request cannot finish by
        // itself before the test ends it.
        const auto gate = holdNextAnswer(m_forum.server(), "GET", host, QStringLiteral("/held"),
                                         FakeHttpResponse::text("late"));
        // A client of its own, because one half of the rows destroys it; it has no cookie source,
        // as the session plays no part here.
        auto client = AppHttpClient::withAuth(m_forum.endpoints(), nullptr);
        const HttpRequest request = HttpRequest::get(forumUrl(QStringLiteral("/held")));
        const auto ending = std::make_shared<Ending>();
        // The coroutine starts at once and runs until it has to wait for the answer. The test does
        // not await it and reads its progress from the shared ending instead.
        const QCoro::Task<> watching = recordEnding(
            streamed ? client->sendStreamed(request, [](QByteArrayView) { return true; })
                     : client->send(request),
            ending);
        // Waits until the server has seen the request, so that what is ended below is a request
        // under way and not one that is still to be sent.
        QTRY_VERIFY(m_forum.server().lastRequest(host));
        QVERIFY(!ending->done);
        if (destroyClient) {
            client.reset();
        } else {
            client->abortAll();
        }
        // Shutting down relies on it: once either returns, the resumption waits in the event
        // queue as a queued call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(ending->done);
        QVERIFY2(ending->cancelled, qPrintable(ending->error));
        // Released after the checks, so the late answer cannot be what completed the task.
        gate->release();
    }

    void apiAddressesUseTheClientsEndpoints()
    {
        QCOMPARE(m_forum.client().apiConfig().apiPath(QStringLiteral("topics/788")),
                 QStringLiteral("http://api.vizu.test/1/8.0.68/topics/788"));
        // A changed copy, used for a second client. Its lite address follows the copy, which shows
        // that each client builds addresses from the endpoints it was made with.
        ForumEndpoints other = m_forum.endpoints();
        other.liteApiHost = QStringLiteral("lite.example.test");
        const auto client = AppHttpClient::withAuth(other, nullptr);
        QCOMPARE(client->apiConfig().liteApiPath(QStringLiteral("a")),
                 QStringLiteral("http://lite.example.test/3/8.0.68/a"));
    }

    // Answers that are too long, too slow or wrongly encoded, next to harmless ones of similar
    // shape. The rows without an error guard against limits that are too strict. An error of "*"
    // accepts any transport failure, whatever its text.
    void hostileAnswers_data()
    {
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<int>("deadlineMs");      // 0 for the default
        QTest::addColumn<qint64>("maxBodyBytes"); // 0 for the default
        QTest::addColumn<QString>("error");       // empty when the answer is read
        const QString tooLarge = QStringLiteral("The answer is too large.");
        const QByteArray kilobyte(1024, 'x');
        // The body has no end, so nothing but the default size limit can stop it; large chunks
        // reach that limit sooner.
        QTest::newRow("endless body")
            << FakeHttpResponse::stream(QByteArray(64 * 1024, 'x')) << 0 << qint64(0) << tooLarge;
        // The limit is 102,400 bytes, which is 100 of these chunks. The 101st brings the total to
        // 103,424, so the failure depends on counting what has arrived, not on an announced
        // length.
        QTest::newRow("endless body, own limit")
            << FakeHttpResponse::stream(kilobyte) << 0 << qint64(100 * 1024) << tooLarge;
        QTest::newRow("announced length over the limit")
            << FakeHttpResponse::text(QByteArray(200 * 1024, 'x')) << 0 << qint64(100 * 1024)
            << tooLarge;
        // Fifty chunks of 1024 bytes make 51,200, half of the limit, and the body ends there, so
        // it is read in full.
        QTest::newRow("chunked body within the limit")
            << FakeHttpResponse::stream(kilobyte, 0, 50) << 0 << qint64(100 * 1024) << QString();
        // Data keeps coming, so a timer that restarts with each arrival would not fire. The
        // deadline covers the whole exchange, and passing it reads as a time-out to the user.
        QTest::newRow("trickling body") << FakeHttpResponse::stream("x", 20) << 300 << qint64(0)
                                        << HttpTimeoutException::userMessage;
        QTest::newRow("false gzip")
            << FakeHttpResponse::text("not gzip at all").setHeader("Content-Encoding", "gzip") << 0
            << qint64(0) << QStringLiteral("*");
        // qCompress() puts a four-byte length before the zlib data. Cutting it off leaves the zlib
        // stream that HTTP calls deflate.
        QTest::newRow("deflate body decodes")
            << FakeHttpResponse::bytes(qCompress(QByteArray("ok")).mid(4), "text/plain")
                   .setHeader("Content-Encoding", "deflate")
            << 0 << qint64(0) << QString();
    }
    void hostileAnswers()
    {
        QFETCH(FakeHttpResponse, answer);
        QFETCH(int, deadlineMs);
        QFETCH(qint64, maxBodyBytes);
        QFETCH(QString, error);
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/h"),
                                     answer);
        HttpRequest request = HttpRequest::get(forumUrl(QStringLiteral("/h")));
        // For 0 the field is left untouched, so the request keeps the default it was made with;
        // the size limit below works the same way.
        if (deadlineMs > 0) {
            request.deadlineMs = deadlineMs;
        }
        if (maxBodyBytes > 0) {
            request.maxBodyBytes = maxBodyBytes;
        }
        try {
            const HttpResponse response = runTask(m_forum.client().send(request));
            // Reached when the client accepted the answer, which is right just for rows without an
            // error. The handler below checks the opposite case.
            QVERIFY2(error.isEmpty(), "the answer was read");
            QCOMPARE(response.statusCode, 200);
            QVERIFY(!response.body.isEmpty());
        } catch (const HttpTransportException& failure) {
            // The time-out of the trickling row arrives here too, since its type derives from this
            // one.
            QVERIFY2(!error.isEmpty(), failure.what());
            if (error != QStringLiteral("*")) {
                QCOMPARE(QString::fromUtf8(failure.what()), error);
            }
        }
    }

    // A body arrives in blocks of whatever size the connection delivered; it comes back whole
    // and in order, whether it is one block, a few joined at once or megabytes joined apart.
    void bodiesArriveWholeAndInOrder_data()
    {
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QByteArray>("expected");
        QByteArray numbers;
        // Counts upwards, "0,1,2,", until at least 3 MiB are filled. The text does not repeat
        // itself, so a lost or swapped block changes the result even when the length stays right.
        for (int i = 0; numbers.size() < 3 * 1024 * 1024; ++i) {
            numbers += QByteArray::number(i) + ',';
        }
        // An odd length, so that the blocks the reply hands over never line up with it.
        const QByteArray chunk = numbers.left(4093);
        QTest::newRow("short") << FakeHttpResponse::text("短的回答") << QByteArray("短的回答");
        QTest::newRow("a few chunks")
            << FakeHttpResponse::stream(chunk, 0, 12) << chunk.repeated(12);
        // 800 chunks of 4093 bytes are 3,274,400 bytes, against 49,116 in the row before, so both
        // a small and a large body are put together from pieces.
        QTest::newRow("megabytes in chunks")
            << FakeHttpResponse::stream(chunk, 0, 800) << chunk.repeated(800);
        QTest::newRow("megabytes with a length") << FakeHttpResponse::text(numbers) << numbers;
    }
    void bodiesArriveWholeAndInOrder()
    {
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QByteArray, expected);
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/w"),
                                     answer);
        const HttpResponse response = runTask(m_forum.client().get(forumUrl(QStringLiteral("/w"))));
        QCOMPARE(response.statusCode, 200);
        // Sizes come first because a mismatch then reports both numbers. The contents are compared
        // with QVERIFY, which reports just that they differ and does not try to print megabytes.
        QCOMPARE(response.body.size(), expected.size());
        QVERIFY(response.body == expected);
    }

    void streamedSendHasADeadlineOnAsk()
    {
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/slow.mp4"),
                                     FakeHttpResponse::stream("x", 20));
        HttpRequest request = HttpRequest::get(forumUrl(QStringLiteral("/slow.mp4")));
        // The stream never ends; the deadline cuts it once data has flowed. Long enough for the
        // first chunk to come on a loaded machine (300 ms did not always).
        request.deadlineMs = 2'000;
        qint64 received = 0;
        QVERIFY_THROWS_EXCEPTION(
            HttpTransportException,
            runTask(m_forum.client().sendStreamed(request, [&received](QByteArrayView chunk) {
                received += chunk.size();
                return true;
            })));
        // Shows that the deadline struck in the middle of the body. Without it, a request that
        // failed before any data came would pass as well.
        QVERIFY(received > 0);
    }

    void writeWithoutDeadlineWaitsForItsAnswer()
    {
        m_forum.server().setResponse("POST", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/write"),
                                     FakeHttpResponse::json("{\"code\":1}").setDelay(50));
        HttpRequest request =
            HttpRequest::post(forumUrl(QStringLiteral("/write")), "{}", "application/json");
        // Takes the place of the default deadline for this request. The answer is delayed, and the
        // task still ends with its body.
        request.deadlineMs = HttpRequest::noDeadline;
        QCOMPARE(runTask(m_forum.client().send(request)).body, QByteArray("{\"code\":1}"));
    }

    // The body is sent in three parts: the inline bytes, the content of the named file, then
    // bodyAfterFile. The server must see them joined without a gap: 5 + 307,200 + 5 bytes.
    void bodyReadFromAFile()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("upload.bin")));
        QByteArray bytes(300 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // The pattern repeats every 251 bytes, which does not divide the usual power-of-two
            // block sizes. Two neighbouring blocks of 1024 bytes therefore differ, and a block
            // that is skipped, doubled or swapped is noticed.
            bytes[i] = char(i * 7 % 251);
        }
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing writes out what QFile still buffers; the client opens the file by name and has
        // to find all of it.
        file.close();
        m_forum.server().setResponse("POST", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/upload"), FakeHttpResponse::json("[]"));
        HttpRequest request = HttpRequest::post(forumUrl(QStringLiteral("/upload")),
                                                "head:", "application/octet-stream");
        request.bodyFile = file.fileName();
        request.bodyAfterFile = ":tail";
        QCOMPARE(runTask(m_forum.client().send(request)).statusCode, 200);
        QCOMPARE(m_forum.server().lastRequest()->body, "head:" + bytes + ":tail");

        // The same request, now naming a file that does not exist. It has to fail with an
        // exception and not send a body with the middle part left out.
        request.bodyFile = dir.filePath(QStringLiteral("gone.bin"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(m_forum.client().send(request)));
    }

    void interceptorsRunInOrder()
    {
        // Declared before the client so that it outlives the interceptors, which keep its address.
        QList<QByteArray> order;
        AppHttpClient client(m_forum.endpoints(),
                             {std::make_shared<RecordingInterceptor>("first", &order),
                              std::make_shared<RecordingInterceptor>("second", &order)});
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/o"),
                                     FakeHttpResponse::text("ok"));
        runTask(client.get(forumUrl(QStringLiteral("/o"))));
        QCOMPARE(order, (QList<QByteArray>{"first", "second"}));
        // Both header values survive and are read as one list, in the order the interceptors were
        // given to the client.
        QCOMPARE(m_forum.server().lastRequest()->header("x-order"), QByteArray("first, second"));
    }

    // Covers the form of sendStreamed() that is given the sink directly. The bytes go to the sink
    // alone, and the returned response has an empty body, so a caller must not look for the data
    // there.
    void streamedDownload()
    {
        const QByteArray payload(300'000, 'v');
        m_forum.server().setResponse("GET", m_forum.endpoints().forumWebHost,
                                     QStringLiteral("/video.mp4"),
                                     FakeHttpResponse::bytes(payload, "video/mp4"));
        QByteArray received;
        qint64 lastProgress = 0;
        const HttpResponse response = runTask(m_forum.client().sendStreamed(
            HttpRequest::get(forumUrl(QStringLiteral("/video.mp4"))),
            [&received](QByteArrayView chunk) {
                received.append(chunk);
                return true;
            },
            [&lastProgress](qint64 done, qint64) { lastProgress = done; }));
        QCOMPARE(response.statusCode, 200);
        QVERIFY(response.body.isEmpty());
        QCOMPARE(received, payload);
        // The last progress report has to reach the full 300,000 bytes, or a progress display
        // would stop short of the end.
        QCOMPARE(lastProgress, qint64(payload.size()));

        // Refusing a chunk breaks off a transfer that has begun and throws. That differs from
        // returning an empty sink for the head in streamedHeadComesFirst(), which ends the
        // exchange normally.
        const auto stopAtOnce = [](QByteArrayView) { return false; };
        QVERIFY_THROWS_EXCEPTION(
            HttpTransportException,
            runTask(m_forum.client().sendStreamed(
                HttpRequest::get(forumUrl(QStringLiteral("/video.mp4"))), stopAtOnce)));
    }
};

// Gives the tests a QCoreApplication, whose event loop the network code and the queued resumptions
// need, without requiring a display.
QTEST_GUILESS_MAIN(TestAppHttpClient)
#include "test_app_http_client.moc"
