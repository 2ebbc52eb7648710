/*
 * Reads replies, quotes, the main post and a page of sub-replies from JSON and checks the records
 * that result. Small helpers build the input: parse() turns compact fixture text into JSON, and
 * reply() adds the members under test to a reply that is already valid. The readers accept numbers
 * and flags in several forms, but they throw when a structural part such as the author is missing.
 * Quotes form a chain, each holding the next inner one, and the tests walk it from outer to inner.
 */
#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_main.h"
#include "models/thread/thread_reply_page.h"

#include <QTest>

namespace {

// JSON written with single quotes, which stand for double quotes.
Json parse(QString text)
{
    // Every single quote is replaced, so fixture text cannot contain an apostrophe of its own.
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return Json::parse(text.toStdString());
}

// Goes through QString so that the Chinese text in the literals is decoded as UTF-8 before the
// quotes are replaced.
Json parse(const char* text)
{
    return parse(QString::fromUtf8(text));
}

// A reply map with an author and the given extra members.
Json reply(const QString& extra = QStringLiteral("{}"))
{
    // The author is part of the base because a reply without one is rejected. Members in extra
    // replace those of the same name, so a test can override the pid as well.
    Json map = parse("{'pid': '100', 'author': {'puid': '12345678', 'puname': '观众'}}");
    map.update(parse(extra));
    return map;
}

Json reply(const char* extra)
{
    return reply(QString::fromUtf8(extra));
}

} // namespace

class TestThreadRecords final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several keys may carry the floor number. They are tried in a fixed order, and the first one
    // with a positive number wins; null, unreadable, zero and negative values are passed over.
    void serverFloorNumber_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("expected"); // -1 for none
        // floor is present but 0, so the search goes on to floorNum, whose text "12" is read as
        // 12.
        QTest::newRow("floorNum text after floor 0") << "{'floor': 0, 'floorNum': '12'}" << 12;
        QTest::newRow("floor not a number, louNum") << "{'floor': 'abc', 'louNum': 7}" << 7;
        QTest::newRow("null skipped") << "{'floor': null, 'sequence': 3}" << 3;
        // The order of the keys decides and not the size: 5 is taken although 9 is larger.
        QTest::newRow("first qualifying key wins") << "{'floorNo': 5, 'postFloor': 9}" << 5;
        QTest::newRow("none of the keys") << "{}" << -1;
        QTest::newRow("all zero or negative")
            << "{'floor': 0, 'floorNum': -1, 'floorNo': '0', 'postFloor': -3, 'louNum': 0,\n"
               "                   'replyFloor': '-2', 'sequence': 0}"
            << -1;
    }
    void serverFloorNumber()
    {
        QFETCH(QString, extra);
        QFETCH(int, expected);
        const auto floor = SingleReplyFloor::fromJson(reply(extra));
        // Only positive numbers qualify, so -1 cannot be a real floor and can stand for "none".
        QCOMPARE(floor.serverFloorNumber.value_or(-1), expected);
    }

    // Several flags may be set at once, so their order matters: deletion comes before auditing,
    // and auditing before hidden. A flag is true for true, a non-zero number, "1" or "true" in any
    // case.
    void visibility_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete and self delete") << "{'isDelete': true, 'isSelfDelete': true}"
                                                << "ReplyVisibility.selfDeleted";
        QTest::newRow("delete") << "{'isDelete': '1'}"
                                << "ReplyVisibility.deleted";
        QTest::newRow("audit before hidden")
            << "{'isDelete': false, 'isAudit': true, 'isHidden': true}"
            << "ReplyVisibility.auditing";
        // isSelfDelete only refines isDelete. Without isDelete it has no effect, and the reply
        // stays visible.
        QTest::newRow("self delete alone") << "{'isSelfDelete': true}"
                                           << "ReplyVisibility.visible";
        QTest::newRow("number 1") << "{'isHidden': 1}"
                                  << "ReplyVisibility.hidden";
        QTest::newRow("text TRUE") << "{'isHidden': 'TRUE'}"
                                   << "ReplyVisibility.hidden";
        QTest::newRow("number 0") << "{'isHidden': 0}"
                                  << "ReplyVisibility.visible";
        QTest::newRow("text 0") << "{'isHidden': '0'}"
                                << "ReplyVisibility.visible";
        QTest::newRow("text yes") << "{'isHidden': 'yes'}"
                                  << "ReplyVisibility.visible";
    }
    void visibility()
    {
        QFETCH(QString, flags);
        QFETCH(QString, expected);
        QCOMPARE(ReplyVisibility::fromJson(parse(flags)).toString(), expected);
    }

    // Names are matched without regard to case but are not trimmed, so ' pc' is unknown. Null and
    // numbers also give unknown, not an error.
    void client_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case iphone") << "'iphone'"
                                           << "PostClient.iphone";
        QTest::newRow("android") << "'Android'"
                                 << "PostClient.android";
        QTest::newRow("pc after a blank") << "' pc'"
                                          << "PostClient.unknown";
        QTest::newRow("missing") << "null"
                                 << "PostClient.unknown";
        QTest::newRow("number") << "3"
                                << "PostClient.unknown";
    }
    void client()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(PostClient::fromRaw(parse(raw)).toString(), expected);
    }

    // A quote counts only when it is an object with a pid member; anything else is treated as no
    // quote.
    void quotes_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("quotePids"); // outer to inner, "-" when no quote
        QTest::newRow("no quote") << "{}"
                                  << "-";
        QTest::newRow("null") << "{'quote': null}"
                              << "-";
        QTest::newRow("text") << "{'quote': '101'}"
                              << "-";
        QTest::newRow("list") << "{'quote': [{'pid': '1'}]}"
                              << "-";
        QTest::newRow("object without pid") << "{'quote': {'content': 'x', 'author': {}}}"
                                            << "-";
        // The member pid exists, so there is a quote, though its pid is empty. That is why "-" and
        // an empty text mean different things in this table.
        QTest::newRow("pid null gives empty pid") << "{'quote': {'pid': null, 'author': {}}}"
                                                  << "";
        // The pid may be a number or text at each level. The innermost object has no pid, so the
        // chain ends after 101 and 102.
        QTest::newRow("quote in a quote") << "{'quote': {'pid': 101, 'author': {},\n"
                                             "                              'quote': {'pid': "
                                             "'102', 'author': {}, 'quote': {'x': 1}}}}"
                                          << "101,102";
    }
    void quotes()
    {
        QFETCH(QString, extra);
        QFETCH(QString, quotePids);
        const auto floor = SingleReplyFloor::fromJson(reply(extra));
        if (quotePids == QLatin1String("-")) {
            QVERIFY(!floor.quote);
            return;
        }
        // QVERIFY leaves the function when it fails, so the lines below do not dereference a
        // missing quote.
        QVERIFY(floor.quote);
        QStringList pids{floor.quote->pid};
        for (auto inner = floor.quote->quote; inner; inner = inner->quote) {
            pids << inner->pid;
        }
        QCOMPARE(pids.join(QLatin1Char(',')), quotePids);
    }

    // A quote is read by the same lenient rules as a reply: 1 and '1' are true, and the numeric
    // puid 123 becomes text. The HTML content is kept unchanged, and createdAt is in milliseconds.
    void quoteFields()
    {
        const auto floor = SingleReplyFloor::fromJson(reply(
            "{'quote': {'pid': '7', 'content': '<p>原话</p>', 'isStarter': 1, 'isHidden': '1',\n"
            "                          'createdAt': 1000, 'author': {'puname': '楼主', 'puid': "
            "123}}}"));
        QVERIFY(floor.quote);
        QCOMPARE(floor.quote->content, QStringLiteral("<p>原话</p>"));
        QVERIFY(floor.quote->isStarter);
        QCOMPARE(floor.quote->visibility, ReplyVisibility::hidden);
        QCOMPARE(floor.quote->meta.author.puid, QStringLiteral("123"));
        QCOMPARE(floor.quote->meta.createdAt.toMSecsSinceEpoch(), 1000);
    }

    // With 100,000 nested quotes, code that calls itself once per level could exhaust the stack.
    // This concerns the reading and also the destruction of the chain, which happens when the
    // function ends.
    void deepQuoteChainNeedsNoRecursion()
    {
        constexpr int depth = 100'000;
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "{\"pid\": \"1\", \"author\": {}, \"quote\": ";
        }
        // Ends the innermost quote with null; the closing braces then match the objects opened in
        // the loop, one for each level.
        text += "null";
        text.append(std::size_t(depth), '}');
        const Json map = Json::parse(text);
        auto quote = ReplyQuote::fromJson(map);
        // Starts at 1 for the outermost quote; the loop adds the 99,999 inside it.
        int levels = 1;
        for (auto inner = quote.quote; inner; inner = inner->quote) {
            ++levels;
        }
        QCOMPARE(levels, depth);
    }

    // Each row breaks one requirement. The author must be an object, also inside a quote that has
    // a pid, and the time must lie within the accepted range.
    void readerFaults_data()
    {
        QTest::addColumn<QString>("map");
        QTest::newRow("author missing") << "{'pid': '1'}";
        QTest::newRow("author not an object") << "{'pid': '1', 'author': 'x'}";
        QTest::newRow("quote without author")
            << "{'pid': '1', 'author': {}, 'quote': {'pid': '2'}}";
        QTest::newRow("time out of range")
            << "{'pid': '1', 'author': {}, 'createdAt': 9000000000000000}";
    }
    void readerFaults()
    {
        QFETCH(QString, map);
        // Parsed before the check, because the check accepts any std::exception and would
        // otherwise also pass on a typing error in the fixture.
        const Json value = parse(map);
        QVERIFY_THROWS_EXCEPTION(std::exception, SingleReplyFloor::fromJson(value));
    }

    void replyFieldsAndVideo()
    {
        // Mixes the accepted forms: '5' is read as 5, 2.9 is cut to 2 and 'true' is a flag. The
        // video address is blank and counts as absent, while the cover address is trimmed.
        const auto floor = SingleReplyFloor::fromJson(
            reply("{'count': '5', 'replyNum': 2.9, 'isStarter': 'true', 'content': '<p>hi</p>',\n"
                  "                      'createdAtFormat': '05-01 12:00', 'location': '上海', "
                  "'client': 'PC',\n"
                  "                      'video': '  ', 'videoCover': ' http://img/c.png '}"));
        QCOMPARE(floor.pid, QStringLiteral("100"));
        QCOMPARE(floor.count, 5);
        QCOMPARE(floor.replyNum, 2);
        QVERIFY(floor.isStarter);
        QCOMPARE(floor.meta.author.puname, QStringLiteral("观众"));
        QCOMPARE(floor.meta.location, QStringLiteral("上海"));
        QCOMPARE(floor.meta.client, PostClient::pc);
        QCOMPARE(floor.resolvedReplyVideoUrl(), std::nullopt);
        QCOMPARE(floor.resolvedReplyVideoCover(), QStringLiteral("http://img/c.png"));
        // The cover alone is enough for an inline video. The second reply has a blank video and an
        // empty cover, so it has none.
        QVERIFY(floor.hasInlineVideo());

        const auto blank = SingleReplyFloor::fromJson(reply("{'video': ' ', 'videoCover': ''}"));
        QVERIFY(!blank.hasInlineVideo());
    }

    // The base reply has no createdAt. The time is then the epoch in local time, not an invalid
    // QDateTime, so callers cannot detect a missing time with isValid().
    void missingTimeIsTheEpoch()
    {
        const auto floor = SingleReplyFloor::fromJson(reply());
        QCOMPARE(floor.meta.createdAt.toMSecsSinceEpoch(), 0);
        QCOMPARE(floor.meta.createdAt.timeSpec(), Qt::LocalTime);
    }

    void mainPost()
    {
        const auto thread = ThreadMain::fromJson(
            parse("{'tid': 4567, 'title': '标题', 'replies': '41', 'recommend': 3, 'read': '900',\n"
                  "                'hasVideo': false, 'video': ' http://v/1.mp4 ', 'content': "
                  "'<p>正文</p>',\n"
                  "                'author': {'puid': '12345678', 'isAdmin': '1'}}"));
        QCOMPARE(thread.tid, QStringLiteral("4567"));
        QCOMPARE(thread.replies, 41);
        QCOMPARE(thread.read, 900);
        // hasVideo is false in the input, yet the address that remains after trimming makes this a
        // video thread.
        QVERIFY(thread.isVideoThread());
        QCOMPARE(thread.resolvedVideoUrl(), QStringLiteral("http://v/1.mp4"));
        QVERIFY(!thread.hasVote);
        // The author is required for the main post as well.
        QVERIFY_THROWS_EXCEPTION(std::exception, ThreadMain::fromJson(parse("{'tid': '1'}")));
    }

    // A vote is an element whose data-type attribute is exactly "vote", whatever the element. The
    // attribute name may be in any case. These texts go straight to detectVote() and not through
    // parse(), so the single quotes are ordinary HTML quotes.
    void voteDetection_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("expected");
        QTest::newRow("poll span")
            << "<p>投票</p><span data-type='vote' data-vote-id='9'></span>" << true;
        QTest::newRow("any element") << "<div DATA-TYPE='vote'></div>" << true;
        QTest::newRow("on the body") << "<body data-type='vote'><p>x</p></body>" << true;
        QTest::newRow("votes") << "<span data-type='votes'></span>" << false;
        QTest::newRow("other attribute") << "<span data-kind='vote'></span>" << false;
        // The same characters as plain text are not an attribute, so a simple search for
        // data-type="vote" would give a wrong answer here.
        QTest::newRow("plain text") << "<p>data-type=\"vote\"</p>" << false;
        QTest::newRow("empty") << "" << false;
    }
    void voteDetection()
    {
        QFETCH(QString, html);
        QFETCH(bool, expected);
        QCOMPARE(ThreadMain::detectVote(html), expected);
    }

    // A missing list is an empty page and a missing nextPage is 0, but data itself is required. A
    // list of the wrong type or with an element that is not an object fails as a whole, without
    // returning the good part.
    void subReplyPage_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("replies"); // -1 for a failure
        QTest::addColumn<int>("nextPage");
        QTest::newRow("no list") << "{'data': {'nextPage': '3'}}" << 0 << 3;
        QTest::newRow("two replies")
            << "{'data': {'list': [{'pid': '1', 'author': {}}, {'pid': '2', 'author': {}}]}}" << 2
            << 0;
        QTest::newRow("data missing") << "{'code': 200}" << -1 << 0;
        QTest::newRow("list not a list") << "{'data': {'list': {}}}" << -1 << 0;
        QTest::newRow("element not an object") << "{'data': {'list': [1]}}" << -1 << 0;
    }
    void subReplyPage()
    {
        QFETCH(QString, body);
        QFETCH(int, replies);
        QFETCH(int, nextPage);
        const Json map = parse(body);
        // Failure rows stop here; their nextPage column is a filler and is not compared.
        if (replies < 0) {
            QVERIFY_THROWS_EXCEPTION(std::exception, ThreadReplyPage::fromJson(map));
            return;
        }
        const auto page = ThreadReplyPage::fromJson(map);
        QCOMPARE(page.replies.size(), replies);
        QCOMPARE(page.nextPage, nextPage);
    }
};

QTEST_GUILESS_MAIN(TestThreadRecords)
#include "test_thread_records.moc"
