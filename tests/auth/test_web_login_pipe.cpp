/*
 * Checks the line format of the login pipe and the reader that cuts a stream of bytes into
 * messages, all in memory and without a process. The message tests either encode a message and
 * parse it back, or give the parser a hand-written line that it has to refuse. The reader tests
 * feed bytes in pieces of different sizes and watch the messages that come out, the number of
 * bytes held and the failure state. A refused line costs the parser nothing, but it ends the
 * reader for good, so much here is about never writing a line the other side would refuse.
 */
#include "auth/web_login_pipe_message.h"
#include "auth/web_login_pipe_reader.h"

#include <QTest>

namespace {

using Message = WebLoginPipeMessage;
using Sender = WebLoginPipeMessage::Sender;
using Type = WebLoginPipeMessage::Type;

ForumEndpoints endpoints()
{
    return ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                     QUrl(QStringLiteral("http://app.test")));
}

// Sets domain, path, the HTTP-only flag and an expiry, so that a round trip has something to lose
// in each of them.
QNetworkCookie forumCookie()
{
    QNetworkCookie cookie("u", "24681357|demo-u");
    cookie.setDomain(QStringLiteral(".vizu.test"));
    cookie.setPath(QStringLiteral("/"));
    cookie.setHttpOnly(true);
    // In milliseconds this is far beyond 32 bits, so a field that is too narrow anywhere on the
    // way would change the date.
    cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(1'900'000'000'000, Qt::UTC));
    return cookie;
}

// Leaves all other members at their defaults; a test sets just those that its type carries.
Message message(Type type)
{
    Message m;
    m.type = type;
    return m;
}

// A line of a message from the helper with the given members after the version and type.
QByteArray helperLine(const QByteArray& type, const QByteArray& members = QByteArray())
{
    // The comma is added only when members follow: "ready" alone gives {"v":1,"type":"ready"}.
    // Members go in unescaped, so a row can pass in broken JSON or bytes that are not UTF-8. There
    // is no line end, since the parser takes a line without it.
    const QByteArray rest = members.isEmpty() ? QByteArray() : QByteArray("," + members);
    return QByteArray("{\"v\":1,\"type\":\"" + type + '"' + rest + "}");
}

} // namespace

// Keeps nothing between tests: each one builds its own messages and readers, so they can run alone
// or in any order.
class TestWebLoginPipe final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyMessageReadsBackAsWritten_data()
    {
        QTest::addColumn<Message>("sent");
        Message start = message(Type::start);
        start.start.endpoints = endpoints();
        start.start.userAgent = QStringLiteral("Mozilla/5.0 Chrome/144.0.0.0");
        // A window can lie partly to the left of the screen's origin, so a negative position has
        // to survive.
        start.start.geometry = QRect(-20, 40, 960, 720);
        // The largest 64-bit value. A JSON number read as a double is exact only up to 2^53, so
        // this would come back changed; the field travels as a text of digits instead.
        start.start.transientFor = 0xFFFFFFFFFFFFFFFFull;
        QTest::newRow("start") << start;
        Message load = message(Type::load);
        // The letter outside ASCII and the escaped blank check that writing and reading the
        // address neither drops nor doubles its encoding.
        load.url = QUrl(QStringLiteral("http://passport.vizu.test/v2/login?pcPhone=1&ü=%20"));
        QTest::newRow("load") << load;
        QTest::newRow("reload") << message(Type::reload);
        QTest::newRow("stop") << message(Type::stop);
        QTest::newRow("clear cache") << message(Type::clearCache);
        Message setCookie = message(Type::setCookie);
        setCookie.cookie = forumCookie();
        QTest::newRow("set cookie") << setCookie;
        QTest::newRow("delete all cookies") << message(Type::deleteAllCookies);
        QTest::newRow("ready") << message(Type::ready);
        Message progress = message(Type::loadProgress);
        progress.progress = 37;
        QTest::newRow("progress") << progress;
        Message navigation = message(Type::navigationRequested);
        navigation.url = QUrl(QStringLiteral("http://www.vizu.test/?ticket=ST-1"));
        navigation.mainFrame = true;
        QTest::newRow("navigation") << navigation;
        Message httpError = message(Type::httpError);
        httpError.statusCode = 503;
        QTest::newRow("http error") << httpError;
        // With no status set, the reader must find none either, not a 0.
        QTest::newRow("http error without status") << message(Type::httpError);
        Message added = message(Type::cookieAdded);
        added.cookie = forumCookie();
        // An empty value is allowed in a cookie, unlike an empty name, which is refused.
        added.cookie.setValue(QByteArray());
        QTest::newRow("cookie added, empty value") << added;
        Message removed = message(Type::cookieRemoved);
        // Has no expiry, domain or path. They must come back unset, or a session cookie would turn
        // into a lasting one.
        removed.cookie = QNetworkCookie("session", "1");
        QTest::newRow("session cookie removed") << removed;
        Message closed = message(Type::windowCloseRequested);
        QTest::newRow("window close") << closed;
    }

    void everyMessageReadsBackAsWritten()
    {
        QFETCH(Message, sent);
        const QByteArray line = sent.encode();
        QVERIFY(line.endsWith('\n'));
        // The line end is what separates messages on the pipe, so one inside the JSON would cut
        // this message in two.
        QCOMPARE(line.count('\n'), 1);
        QString error;
        // Drops the line end, and parses as coming from the side that is allowed to send this
        // type.
        const std::optional<Message> read =
            Message::parse(line.chopped(1), Message::senderOf(sent.type), &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->type, sent.type);
        QCOMPARE(read->url, sent.url);
        QCOMPARE(read->progress, sent.progress);
        QCOMPARE(read->statusCode, sent.statusCode);
        QCOMPARE(read->mainFrame, sent.mainFrame);
        // This compares name, domain and path only, so value, flag and expiry are checked
        // separately below.
        QVERIFY(read->cookie.hasSameIdentifier(sent.cookie));
        QCOMPARE(read->cookie.value(), sent.cookie.value());
        QCOMPARE(read->cookie.isHttpOnly(), sent.cookie.isHttpOnly());
        QCOMPARE(read->cookie.expirationDate(), sent.cookie.expirationDate());
        QCOMPARE(read->start.endpoints, sent.start.endpoints);
        QCOMPARE(read->start.userAgent, sent.start.userAgent);
        QCOMPARE(read->start.geometry, sent.start.geometry);
        QCOMPARE(read->start.transientFor, sent.start.transientFor);
        // Only the other side reads it.
        const Sender other =
            Message::senderOf(sent.type) == Sender::helper ? Sender::program : Sender::helper;
        QVERIFY(!Message::parse(line.chopped(1), other));
    }

    void refusedLines_data()
    {
        // The rows are read as lines from the helper. Those made with helperLine() have a valid
        // version and form around them, so the type or the members are what must get them refused.
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("loadStarted http://x/");
        QTest::newRow("truncated JSON") << QByteArray("{\"v\":1,\"type\":\"ready\"");
        QTest::newRow("a list") << QByteArray("[1,\"ready\"]");
        QTest::newRow("no version") << QByteArray("{\"type\":\"ready\"}");
        QTest::newRow("another version") << QByteArray("{\"v\":2,\"type\":\"ready\"}");
        // The version has to be a number; the text "1" is not converted.
        QTest::newRow("version as text") << QByteArray("{\"v\":\"1\",\"type\":\"ready\"}");
        QTest::newRow("unknown type") << helperLine("runScript");
        QTest::newRow("a command from the helper") << helperLine("deleteAllCookies");
        QTest::newRow("type not text") << QByteArray("{\"v\":1,\"type\":7}");
        QTest::newRow("no url") << helperLine("loadStarted");
        QTest::newRow("url not text") << helperLine("loadStarted", "\"url\":{\"a\":1}");
        QTest::newRow("url too long") << helperLine(
            "loadStarted", "\"url\":\"http://x/" + QByteArray(Message::kMaxUrlBytes, 'a') + '"');
        QTest::newRow("progress over 100") << helperLine("loadProgress", "\"progress\":101");
        QTest::newRow("progress below 0") << helperLine("loadProgress", "\"progress\":-1");
        // Refused, not rounded: cut down to 1 it would pass the range check.
        QTest::newRow("progress a fraction") << helperLine("loadProgress", "\"progress\":1.5");
        // This is 2^64 - 1, so the range has to be checked before the value is narrowed to an int,
        // where it could end up as anything.
        QTest::newRow("progress huge")
            << helperLine("loadProgress", "\"progress\":18446744073709551615");
        QTest::newRow("status as text") << helperLine("httpError", "\"status\":\"503\"");
        QTest::newRow("status out of range") << helperLine("httpError", "\"status\":100000");
        // Only true and false count as a flag; a 1 is not taken as true.
        QTest::newRow("main frame not a flag")
            << helperLine("navigationRequested", "\"url\":\"http://x/\",\"mainFrame\":1");
        QTest::newRow("no cookie") << helperLine("cookieAdded");
        QTest::newRow("cookie not an object") << helperLine("cookieAdded", "\"cookie\":\"u=1\"");
        QTest::newRow("cookie without name")
            << helperLine("cookieAdded", "\"cookie\":{\"name\":\"\",\"value\":\"1\"}");
        QTest::newRow("cookie name not text")
            << helperLine("cookieAdded", "\"cookie\":{\"name\":5,\"value\":\"1\"}");
        // The value alone fills the bound, and the one-letter name takes the cookie a byte over
        // it.
        QTest::newRow("cookie too long")
            << helperLine("cookieAdded", "\"cookie\":{\"name\":\"u\",\"value\":\"" +
                                             QByteArray(Message::kMaxCookieBytes, 'v') + "\"}");
        QTest::newRow("cookie domain too long") << helperLine(
            "cookieAdded", "\"cookie\":{\"name\":\"u\",\"value\":\"1\",\"domain\":\"" +
                               QByteArray(Message::kMaxCookieScopeBytes + 1, 'd') + "\"}");
        // The largest signed 64-bit value. Read as a double it rounds up to 2^63, which no longer
        // fits, so it must be refused before it is made into a date.
        QTest::newRow("expiry beyond a date") << helperLine(
            "cookieAdded",
            "\"cookie\":{\"name\":\"u\",\"value\":\"1\",\"expiresMs\":9223372036854775807}");
        // The member "x" means nothing to "ready", and an unknown member alone is no reason to
        // refuse a line, as the "pad" in a later test shows. Here the 4000 levels of nesting are
        // the reason.
        QTest::newRow("deep nesting")
            << helperLine("ready", "\"x\":" + QByteArray(4000, '[') + QByteArray(4000, ']'));
        QTest::newRow("a number beyond a double") << helperLine("ready", "\"x\":1e999");
        // The bytes 0xff and 0xfe never occur in UTF-8, so the line is refused as a whole and not
        // read with replacement characters.
        QTest::newRow("invalid UTF-8")
            << helperLine("loadStarted", QByteArray("\"url\":\"http://x/\xff\xfe\""));
    }

    void refusedLines()
    {
        QFETCH(QByteArray, line);
        QString error;
        QVERIFY(!Message::parse(line, Sender::helper, &error));
        // A refusal has to say why; a caller that warns about it has no other source for the
        // reason.
        QVERIFY(!error.isEmpty());
    }

    void startIsRefusedWhenItsFieldsAreOff_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::newRow("no endpoints") << QByteArray("\"userAgent\":\"UA\"");
        QTest::newRow("endpoints not an object")
            << QByteArray("\"endpoints\":1,\"userAgent\":\"UA\"");
        // 513 characters must already be too many.
        QTest::newRow("user agent too long")
            << QByteArray("\"endpoints\":{},\"userAgent\":\"" + QByteArray(513, 'a') + '"');
        // A rectangle is taken whole or not at all; the missing height is not filled in with 0.
        QTest::newRow("window without height") << QByteArray(
            "\"endpoints\":{},\"userAgent\":\"UA\",\"window\":{\"x\":0,\"y\":0,\"width\":9}");
        QTest::newRow("window far away")
            << QByteArray("\"endpoints\":{},\"userAgent\":\"UA\",\"window\":{\"x\":0,\"y\":999999,"
                          "\"width\":9,\"height\":9}");
        QTest::newRow("parent window not digits")
            << QByteArray("\"endpoints\":{},\"userAgent\":\"UA\",\"transientFor\":\"0x12\"");
        // This is 2^64, one more than the largest value, which the round trip test shows is still
        // accepted. It must not wrap around to 0.
        QTest::newRow("parent window beyond 64 bits") << QByteArray(
            "\"endpoints\":{},\"userAgent\":\"UA\",\"transientFor\":\"18446744073709551616\"");
    }

    void startIsRefusedWhenItsFieldsAreOff()
    {
        QFETCH(QByteArray, members);
        const QByteArray line = "{\"v\":1,\"type\":\"start\"," + members + "}";
        QVERIFY(!Message::parse(line, Sender::program));
    }

    void aForeignAddressStaysAnAddressAndAnUnreadableOneIsNone()
    {
        // Takes the address straight out of the result, so each line given to it has to be
        // accepted, whatever its address is.
        const auto read = [](const QByteArray& url) {
            return Message::parse(helperLine("loadStarted", "\"url\":\"" + url + '"'),
                                  Sender::helper)
                ->url;
        };
        // The parser does not judge where an address leads; it hands a foreign one on unchanged
        // for its caller to decide.
        QCOMPARE(read("https://evil.example/a?b=1"),
                 QUrl(QStringLiteral("https://evil.example/a?b=1")));
        // The blank makes the host invalid, so the address becomes an empty QUrl while the message
        // itself is still read. Only a missing or non-text "url" refuses the line.
        QCOMPARE(read("http://exa mple/"), QUrl());
        QCOMPARE(read(""), QUrl());
    }

    void anAddressTooLongToBeReadIsWrittenAsNone()
    {
        // Pages often embed images as data addresses, which can be of any length. Written out,
        // such a line would be refused and would end the reader for good, so the writer leaves the
        // address out.
        Message event = message(Type::resourceLoaded);
        event.url = QUrl(QStringLiteral("data:image/png;base64,") +
                         QString(Message::kMaxUrlBytes, QLatin1Char('A')));
        const QByteArray line = event.encode();
        // The short line shows that the address was dropped, not cut down to the bound.
        QVERIFY(line.size() < 100);
        const std::optional<Message> read = Message::parse(line.chopped(1), Sender::helper);
        QVERIFY(read);
        QCOMPARE(read->type, Type::resourceLoaded);
        QCOMPARE(read->url, QUrl());
    }

    void onlyCookiesWithinTheBoundsAreCarried_data()
    {
        QTest::addColumn<QNetworkCookie>("cookie");
        QTest::addColumn<bool>("carried");
        QTest::newRow("a forum cookie") << forumCookie() << true;
        QTest::newRow("no name") << QNetworkCookie("", "v") << false;
        // Name and value count together: 1 byte for "u" plus the bound less 1 is exactly the
        // bound. The next row is one byte longer and no longer passes.
        QTest::newRow("at the bound")
            << QNetworkCookie("u", QByteArray(Message::kMaxCookieBytes - 1, 'v')) << true;
        QTest::newRow("over the bound")
            << QNetworkCookie("u", QByteArray(Message::kMaxCookieBytes, 'v')) << false;
        QNetworkCookie longDomain("u", "1");
        // The domain has a bound of its own, so a cookie with a tiny name and value can still be
        // too large.
        longDomain.setDomain(QString(Message::kMaxCookieScopeBytes + 1, QLatin1Char('d')));
        QTest::newRow("a long domain") << longDomain << false;
    }

    void onlyCookiesWithinTheBoundsAreCarried()
    {
        QFETCH(QNetworkCookie, cookie);
        QFETCH(bool, carried);
        QCOMPARE(Message::canCarry(cookie), carried);
        Message added = message(Type::cookieAdded);
        // encode() still writes a cookie over the bounds, and parse() then refuses the line. A
        // sender therefore has to ask canCarry() first.
        added.cookie = cookie;
        // What can be carried reads back; the rest would be refused.
        QCOMPARE(Message::parse(added.encode().chopped(1), Sender::helper).has_value(), carried);
    }

    void readerSplitsLinesAsTheyArrive()
    {
        Message progress = message(Type::loadProgress);
        progress.progress = 50;
        const QByteArray bytes =
            message(Type::ready).encode() + progress.encode() + message(Type::loadError).encode();
        WebLoginPipeReader reader(Sender::helper);
        QList<Type> read;
        // One byte at a time: a message is read only when its line is whole.
        for (char byte : bytes) {
            // The view points at the loop variable, which changes with the next byte, so the
            // reader must keep its own copy.
            QVERIFY(reader.append(QByteArrayView(&byte, 1)));
            while (const std::optional<Message> next = reader.next()) {
                read.append(next->type);
            }
        }
        QCOMPARE(read, (QList<Type>{Type::ready, Type::loadProgress, Type::loadError}));
        // Nothing is left over after the last line end, so a reader that has caught up holds no
        // memory of old lines.
        QCOMPARE(reader.bufferedBytes(), 0);
        // All at once, the same.
        WebLoginPipeReader whole(Sender::helper);
        QVERIFY(whole.append(bytes));
        int count = 0;
        while (whole.next()) {
            ++count;
        }
        QCOMPARE(count, 3);
        // next() gives nothing both when it runs out of lines and when it has failed; only
        // hasFailed() tells the two apart.
        QVERIFY(!whole.hasFailed());
    }

    void anOverlongLineFailsTheReaderBeforeItIsAllIn_data()
    {
        QTest::addColumn<int>("chunk");
        // The first row passes the bound within a single append(), the second creeps up to it over
        // many.
        QTest::newRow("in one piece") << int(Message::kMaxLineBytes * 4);
        QTest::newRow("in small pieces") << 1000;
    }

    void anOverlongLineFailsTheReaderBeforeItIsAllIn()
    {
        QFETCH(int, chunk);
        WebLoginPipeReader reader(Sender::helper);
        // This message is left unread on purpose, to see below what a failure does to messages
        // that are already waiting.
        QVERIFY(reader.append(message(Type::ready).encode()));
        // A line with no end: the reader stops holding it once it passes the bound.
        const QByteArray flood(chunk, 'x');
        qsizetype sent = 0;
        // Only accepted pieces are counted. In the first row the first append() is refused, so
        // `sent` stays 0; in the second the loop ends soon after the unfinished line passes the
        // bound. The limit of four times the bound stops the loop if the reader never refuses.
        while (sent < Message::kMaxLineBytes * 4 && reader.append(flood)) {
            sent += flood.size();
            // The 64 leaves room for the unread "ready" line, and `chunk` for the piece that was
            // just added.
            QVERIFY(reader.bufferedBytes() <= Message::kMaxLineBytes + 64 + chunk);
        }
        QVERIFY(reader.hasFailed());
        QVERIFY(sent <= Message::kMaxLineBytes + chunk);
        QVERIFY(reader.error().contains(QStringLiteral("too long")));
        // Failing frees the buffer too, so a flood does not stay in memory.
        QCOMPARE(reader.bufferedBytes(), 0);
        // The message before it is not read any more either, nor anything after.
        QVERIFY(!reader.next());
        QVERIFY(!reader.append(message(Type::ready).encode()));
        QVERIFY(!reader.next());
    }

    void aLineJustWithinTheBoundIsRead()
    {
        const QByteArray head = "{\"v\":1,\"type\":\"ready\",\"pad\":\"";
        const QByteArray tail = "\"}";
        // The filling makes up whatever head and tail leave, so the line is exactly as long as the
        // bound, not counting its line end. The unknown member "pad" is ignored.
        const QByteArray line =
            head + QByteArray(Message::kMaxLineBytes - head.size() - tail.size(), 'p') + tail;
        QCOMPARE(line.size(), Message::kMaxLineBytes);
        WebLoginPipeReader reader(Sender::helper);
        QVERIFY(reader.append(QByteArray(line + '\n')));
        QVERIFY(reader.next());
        WebLoginPipeReader over(Sender::helper);
        // One byte more is refused by append() itself. The "x" also breaks the JSON, but append()
        // looks only at the length, so that is not the reason.
        QVERIFY(!over.append(QByteArray("x" + line + '\n')));
    }

    void aMalformedLineFailsTheReaderForGood()
    {
        WebLoginPipeReader reader(Sender::helper);
        // All three lines are accepted here although the second is broken: the content is checked
        // only when next() reaches it.
        QVERIFY(reader.append(QByteArray(message(Type::ready).encode() + "{\"v\":1,\n" +
                                         message(Type::loadError).encode())));
        // The message before the broken line is still delivered, whereas an overlong line also
        // discards those already waiting.
        QCOMPARE(reader.next()->type, Type::ready);
        QVERIFY(!reader.next());
        QVERIFY(reader.hasFailed());
        QVERIFY(!reader.error().isEmpty());
        // What came after the broken line is not read.
        QVERIFY(!reader.next());
    }
};

// As the class with Q_OBJECT is defined here and not in a header, the code moc generates for it is
// included in this file.
QTEST_MAIN(TestWebLoginPipe)
#include "test_web_login_pipe.moc"
