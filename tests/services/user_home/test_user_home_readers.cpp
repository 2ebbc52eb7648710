/*
 * Checks the readers behind the user home page: finding the script that assigns the page data,
 * turning that data into a UserHome, and reading a page of replies with their PHP-serialized
 * attributes. The page tests start from one JSON fixture, change a single key, wrap the result in
 * HTML and parse it again. The tables hold expected values as text, and fieldText() brings the
 * differently typed fields into that form. No server is involved, since the readers are called
 * directly on text.
 */
#include "models/strict_json_reading.h"
#include "services/user_home/user_home_service.h"
#include "support/hostile_json.h"
#include "support/thread_cpu_time.h"
#include "utils/html/html_parser.h"
#include "utils/php_serialized_decoder.h"

#include <QFile>
#include <QTest>

namespace {

// Parses the resource anew on each call, so a test may change its copy without affecting the next
// row.
Json fixtureRoot()
{
    QFile file(QStringLiteral(":/test-user-home/user_page_data.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        // Ends the whole run, because the page tests would have nothing to work on without the
        // fixture.
        qFatal("user page fixture missing");
    }
    return json::parse(file.readAll());
}

// Puts an unrelated script in front of the payload, so the search always has one to pass over.
QString pageWith(const QByteArray& payload)
{
    return QStringLiteral("<html><head><script>var a = 1;</script></head><body><script>") +
           QString::fromUtf8(payload) + QStringLiteral("</script></body></html>");
}

QString fieldText(const UserHome& home, const QString& field)
{
    if (field == QLatin1String("followStatus")) {
        return toText(home.followStatus);
    }
    if (field == QLatin1String("gender")) {
        return toText(home.gender);
    }
    if (field == QLatin1String("beFollowStatus")) {
        return home.beFollowStatus ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (field == QLatin1String("isSelf")) {
        return home.isSelf ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (field == QLatin1String("reputation")) {
        return QString::number(home.reputation);
    }
    if (field == QLatin1String("beLightCount")) {
        return QString::number(home.beLightCount);
    }
    if (field == QLatin1String("root")) {
        // Joins five values into one string, so that one comparison covers them all:
        // "1234567890123 in last prod post" is the euid, signed in, no next page, the env and the
        // tab key.
        return home.euid + QLatin1Char(' ') + (home.isLogin ? u"in" : u"out") + QLatin1Char(' ') +
               (home.nextPage ? u"more" : u"last") + QLatin1Char(' ') + home.env +
               QLatin1Char(' ') + home.tabKey;
    }
    // No row expects this text, so a misspelt field name shows up as a failed comparison.
    return QStringLiteral("?");
}

// A reply of the forum's shape with the given attributes (none: the key left out).
Json replyItem(const std::optional<QByteArray>& attr)
{
    Json reply =
        json::parse(R"({"pid":1,"tid":2,"aid":null,"puid":3,"euid":null,"username":"u",)"
                    R"("header":"https://img.vizu.test/a.png","via":0,"content":"c","quote":0,)"
                    R"("quoteInfo":null,"createTime":1700000000,"updateInfo":"","attr":"a:0:{}",)"
                    R"("score":0,"videoInfo":null,"lightCount":0,"unlightCount":0,"picInfos":[],)"
                    R"("title":"t","formatTime":"1小时前","topicId":788})");
    // The attribute goes in as a JSON string value and is escaped when dumped, so the rows can
    // write its quotes as they are. Without a value the default in the literal above is removed
    // too.
    if (attr) {
        reply["attr"] = attr->toStdString();
    } else {
        reply.erase("attr");
    }
    return reply;
}

QByteArray repliesAnswer(const Json& reply)
{
    // maxTime is a number here, while the reader returns it as the text "987". The explicit array
    // keeps the single reply a list.
    Json root = {{"data", {{"maxTime", 987}, {"replyWithQuoteDtoList", Json::array({reply})}}}};
    return json::dump(root);
}

} // namespace

class TestUserHomeReaders final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The script that assigns the page's data, or none ("").
    void scriptExtraction_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("payload");
        // The blanks around the assignment and the final semicolon are no part of the payload,
        // which must be bare JSON.
        QTest::newRow("with the final ;")
            << pageWith(" window.$$data = {\"a\":1}; ") << QStringLiteral("{\"a\":1}");
        QTest::newRow("without it")
            << pageWith("window.$$data={\"a\":1}") << QStringLiteral("{\"a\":1}");
        // The first script mentions window.$$data but assigns nothing, so the search must go on to
        // the next one instead of giving up.
        QTest::newRow("a script without = passed over")
            << QStringLiteral("<script>window.$$data.ready(true)</script>") +
                   pageWith("window.$$data = {\"b\":2};")
            << QStringLiteral("{\"b\":2}");
        // Only blanks may stand before the assignment. Behind another statement it is not found,
        // and the empty payload means an exception is expected.
        QTest::newRow("assignment not at the start")
            << pageWith("var x = 1; window.$$data = {};") << QString();
        // The text stands in a paragraph, and only script elements are looked at.
        QTest::newRow("none") << QStringLiteral("<p>window.$$data = {}</p>") << QString();
        QString comments;
        // 5000 comments that look like the assignment, each followed by a harmless script. None
        // may be taken for the data, and the time limit in scriptExtraction() catches work that
        // grows much faster than the page.
        for (int i = 0; i < 5000; ++i) {
            comments += QStringLiteral("<!-- window.$$data = {} --><script>var s") +
                        QString::number(i) + QStringLiteral(" = 0;</script>");
        }
        QTest::newRow("thousands of comments and scripts before it")
            << comments + pageWith("window.$$data = {\"c\":3};") << QStringLiteral("{\"c\":3}");
    }

    void scriptExtraction()
    {
        QFETCH(QString, html);
        QFETCH(QString, payload);
        // Measures CPU time of this thread and not wall time, so a busy machine does not fail the
        // test. Both the HTML parsing and the search fall within the limit.
        ThreadCpuTimer timer;
        timer.start();
        const auto document = parseHtmlDocument(html);
        try {
            const QString found =
                UserHomeService::getAuthorDataFromScripts(document->elementsByTagName(u"script"));
            QCOMPARE(found, payload);
        } catch (const UserPageFormatException& failure) {
            // Only rows without a payload may throw. A row that expects an exception but gets a
            // text fails in the comparison above instead.
            QVERIFY(payload.isEmpty());
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("window.$$data not found in <script>"));
        }
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // One key of the fixture replaced ("" removes it); the field read, or "fail".
    void readingRules_data()
    {
        // A key starting with "/" belongs to the root object, and other keys belong to
        // cardInfoData. An empty key leaves the fixture as it is.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as given") << QString() << QByteArray() << "followStatus"
                                  << "FollowStatus.following";
        QTest::newRow("root keys override the card's") << QString() << QByteArray() << "root"
                                                       << "1234567890123 in last prod post";
        // Only -1 gives notFollowed. 0, 1 and a missing key all give self, so an absent follow
        // status is no error, unlike an absent be_follow_status below.
        QTest::newRow("follow -1") << "follow_status" << QByteArray("-1") << "followStatus"
                                   << "FollowStatus.notFollowed";
        QTest::newRow("follow 0") << "follow_status" << QByteArray("0") << "followStatus"
                                  << "FollowStatus.self";
        QTest::newRow("follow 1") << "follow_status" << QByteArray("1") << "followStatus"
                                  << "FollowStatus.self";
        QTest::newRow("follow missing") << "follow_status" << QByteArray() << "followStatus"
                                        << "FollowStatus.self";
        QTest::newRow("gender 0") << "gender" << QByteArray("0") << "gender"
                                  << "Gender.female";
        QTest::newRow("gender 1") << "gender" << QByteArray("1") << "gender"
                                  << "Gender.male";
        QTest::newRow("gender 2") << "gender" << QByteArray("2") << "gender"
                                  << "Gender.unknown";
        // Here -1 means false and 0 already means true, so the number must not be read as a plain
        // truth value. A missing key or a text fails the page.
        QTest::newRow("be_follow -1") << "be_follow_status" << QByteArray("-1") << "beFollowStatus"
                                      << "false";
        QTest::newRow("be_follow 0") << "be_follow_status" << QByteArray("0") << "beFollowStatus"
                                     << "true";
        QTest::newRow("be_follow missing") << "be_follow_status" << QByteArray() << "beFollowStatus"
                                           << "fail";
        QTest::newRow("be_follow as text")
            << "be_follow_status" << QByteArray("\"1\"") << "beFollowStatus"
            << "fail";
        QTest::newRow("is_self 1") << "is_self" << QByteArray("1") << "isSelf"
                                   << "true";
        // Only the number 1 counts as self. The text "1" and the value true give false, and
        // neither of them fails the page.
        QTest::newRow("is_self \"1\"") << "is_self" << QByteArray("\"1\"") << "isSelf"
                                       << "false";
        QTest::newRow("is_self true") << "is_self" << QByteArray("true") << "isSelf"
                                      << "false";
        // The reputation is read from the value member of an object and may be negative. A bare
        // number, or a fraction such as 3.5, fails the page and is not rounded.
        QTest::newRow("reputation value")
            << "reputation" << QByteArray("{\"value\":-3}") << "reputation"
            << "-3";
        QTest::newRow("reputation value a fraction")
            << "reputation" << QByteArray("{\"value\":3.5}") << "reputation"
            << "fail";
        QTest::newRow("reputation a number") << "reputation" << QByteArray("5") << "reputation"
                                             << "fail";
        // The field named here is not reached, since the parse must already fail. The rows below
        // that expect "fail" work the same way.
        QTest::newRow("nickname missing") << "nickname" << QByteArray() << "root"
                                          << "fail";
        QTest::newRow("count as text") << "be_light_count" << QByteArray("\"15\"") << "beLightCount"
                                       << "fail";
        // 2^63 - 1 is the largest value of a signed 64-bit integer and must come through exactly,
        // which a detour through a double would not allow.
        QTest::newRow("count at 2^63 - 1")
            << "be_light_count" << QByteArray("9223372036854775807") << "beLightCount"
            << "9223372036854775807";
        // 18446744073709551616 is 2^64. It must be refused, neither wrapped round nor cut to the
        // largest value.
        QTest::newRow("count beyond 64 bits")
            << "be_light_count" << QByteArray("18446744073709551616") << "beLightCount"
            << "fail";
        QTest::newRow("root isLogin as text") << "/isLogin" << QByteArray("\"true\"") << "root"
                                              << "fail";
        QTest::newRow("root euid missing") << "/euid" << QByteArray() << "root"
                                           << "fail";
        QTest::newRow("card not an object") << "/cardInfoData" << QByteArray("[]") << "root"
                                            << "fail";
    }

    void readingRules()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        Json root = fixtureRoot();
        if (!key.isEmpty()) {
            const bool atRoot = key.startsWith(QLatin1Char('/'));
            // Has to be a reference, so that the change reaches the root that is dumped below:
            // "/isLogin" changes isLogin in the root, "gender" changes gender in the card.
            Json& target = atRoot ? root : root["cardInfoData"];
            const std::string name = (atRoot ? key.mid(1) : key).toStdString();
            if (value.isEmpty()) {
                target.erase(name);
            } else {
                target[name] = json::parse(value);
            }
        }
        const QString html = pageWith("window.$$data = " + json::dump(root) + ';');
        try {
            const UserHome home = UserHomeService::parseUserPage(html);
            QCOMPARE(fieldText(home, field), expected);
            // These checks hold for all rows that can be read: changing one key must leave the
            // other fields alone, and the page itself brings no threads or replies.
            QVERIFY(home.threads.isEmpty() && home.replies.isEmpty());
            QCOMPARE(home.nickname, QStringLiteral("夜行者"));
            QCOMPARE(home.bbsUserLevelPercent, 0.42);
            QVERIFY(!home.birth);
            QCOMPARE(home.bbsFavoriteCount, std::optional<qint64>(9));
        } catch (const JsonFormatException&) {
            // fieldText() does not return "fail", so a row that expects a failure cannot pass by
            // being read. Exceptions of other types are not caught and fail the test.
            QCOMPARE(QStringLiteral("fail"), expected);
        }
    }

    void deepValueBeforeTheCardFails()
    {
        // The card would come after the deep value. The type of the exception is left open,
        // because the refusal may come from the JSON layer and not from the reader.
        const QString html =
            pageWith("window.$$data = " + objectWithDeepMember(R"("cardInfoData":{})") + ';');
        QVERIFY_THROWS_EXCEPTION(std::exception, UserHomeService::parseUserPage(html));
    }

    void copyWithReplacesOnlyTheGivenLists()
    {
        UserHome home = UserHomeService::parseUserPage(
            pageWith("window.$$data = " + json::dump(fixtureRoot())));
        UserHomeThreadTitle thread;
        thread.tid = 5;
        // Names only the threads, so the fields left out keep their values.
        home = home.copyWith({.threads = QList<UserHomeThreadTitle>{thread}});
        // An empty list is given for the recommended threads alone. The thread put in by the step
        // before must still be there.
        const UserHome copy = home.copyWith({.recommendThreads = QList<UserHomeThreadTitle>{}});
        QCOMPARE(copy.threads.size(), 1);
        QCOMPARE(copy.nickname, home.nickname);
        QCOMPARE(toText(DisplayStatus::recommends), QStringLiteral("DisplayStatus.recommends"));
        QCOMPARE(toText(ThreadListType::post), QStringLiteral("ThreadListType.post"));
    }

    // The audit attribute as the forum writes it, and attributes the reply must refuse.
    void replyAttributes_data()
    {
        // auditStatus is the JSON text of the decoded entry. An empty one means that the reply has
        // to be refused.
        QTest::addColumn<QByteArray>("attr");
        QTest::addColumn<QByteArray>("auditStatus");
        // PHP's serialized form: an array with one pair, whose key is a string of 12 bytes and
        // whose value is the integer 0.
        QTest::newRow("held") << QByteArray(R"(a:1:{s:12:"audit_status";i:0;})") << QByteArray("0");
        QTest::newRow("visible") << QByteArray(R"(a:1:{s:12:"audit_status";i:1;})")
                                 << QByteArray("1");
        // The type survives the decoding: a serialized string gives a JSON string, so the expected
        // text has quotes where the row above has none.
        QTest::newRow("as text") << QByteArray(R"(a:1:{s:12:"audit_status";s:1:"1";})")
                                 << QByteArray("\"1\"");
        // The inner array has an integer key and is accepted, while the same kind of key at the
        // top level is refused further down. The entry after the nested array must still be found.
        QTest::newRow("nested") << QByteArray(
                                       R"(a:2:{s:3:"ext";a:1:{i:0;b:1;}s:12:"audit_status";i:1;})")
                                << QByteArray("1");
        // An empty array is a valid attribute. Looking up the absent key gives null, which differs
        // from a refusal.
        QTest::newRow("empty") << QByteArray("a:0:{}") << QByteArray("null");
        // A correct serialized value, but not an array, so it cannot become the attribute map.
        QTest::newRow("a number") << QByteArray("i:0;") << QByteArray();
        QTest::newRow("an integer key") << QByteArray(R"(a:1:{i:0;i:1;})") << QByteArray();
        QTest::newRow("an object") << QByteArray(R"(a:1:{s:1:"o";O:1:"A":0:{}})") << QByteArray();
        // A marker, not an attribute: replyAttributes() turns it into no value, and replyItem()
        // then leaves the key out.
        QTest::newRow("missing") << QByteArray("<missing>") << QByteArray();
    }

    void replyAttributes()
    {
        QFETCH(QByteArray, attr);
        QFETCH(QByteArray, auditStatus);
        try {
            // The comparison with the marker has to happen here, so that the text itself does not
            // end up in the reply.
            const UserHomeRepliesPage page = UserHomeService::parseRepliesPage(repliesAnswer(
                replyItem(attr == "<missing>" ? std::nullopt : std::optional<QByteArray>(attr))));
            QCOMPARE(json::dump(json::member(page.replies.at(0).attrMap, "audit_status")),
                     auditStatus);
            QCOMPARE(page.lastMaxTime, QStringLiteral("987"));
            // The writer keeps the text and never writes the decoded map.
            const Json written = page.replies.at(0).toJson();
            QCOMPARE(json::toQString(written.at("attr").get<std::string>()),
                     QString::fromUtf8(attr));
            QVERIFY(!written.contains("attrMap"));
        } catch (const std::runtime_error&) {
            // Passes only for rows that expect a refusal. The reverse case fails in the comparison
            // above, since dumped JSON is not empty.
            QVERIFY(auditStatus.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestUserHomeReaders)
#include "test_user_home_readers.moc"
