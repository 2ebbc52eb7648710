/*
 * Reads mention and private message answers from JSON, writes the records back and compares the
 * result, so reading rules and kept keys are checked along one path. A kind ("light", "reply",
 * "list" or "detail") selects both the fixture and the reader. The result is wrapped under "data"
 * again, so one JSON pointer finds the same value in the answer and in what was written. The
 * table-driven slots alter a fixture, compare whole items or feed raw bodies, and the last slot
 * checks values computed from the records.
 */
#include "models/mention/mention_light.h"
#include "models/mention/mention_page.h"
#include "models/mention/mention_reply.h"
#include "models/private_message/private_message_detail.h"
#include "models/private_message/private_message_list.h"
#include "models/strict_json_lists.h"
#include "services/private_message/private_message_service_helper.h"
#include "support/hostile_json.h"

#include <QFile>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The files come from Qt resources, which must be built into the test program. An unknown kind
// yields an empty name from value(), so opening fails and qFatal ends the whole run rather than
// one row.
Json fixture(const QString& kind)
{
    const QHash<QString, QString> files{{QStringLiteral("light"), QStringLiteral("light_page")},
                                        {QStringLiteral("reply"), QStringLiteral("reply_page")},
                                        {QStringLiteral("list"), QStringLiteral("pm_list")},
                                        {QStringLiteral("detail"), QStringLiteral("pm_detail")}};
    QFile file(QStringLiteral(":/test-messages/") + files.value(kind) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture");
    }
    return json::parse(file.readAll());
}

// Writes the keys by hand under their names in the answer: the record's oldList goes out as
// "hisList", otherwise pointers such as /data/hisList would find nothing in the result.
template <typename T>
Json writtenPage(const MentionPage<T>& page)
{
    Json data = Json::object();
    data["pageStr"] = json::toStd(page.pageStr);
    data["hasNextPage"] = page.hasNextPage;
    data["newList"] = strict_json_reading::writeList(page.newList);
    data["hisList"] = strict_json_reading::writeList(page.oldList);
    return Json{{"data", data}};
}

// Reads a whole answer's body with the reader of its kind and writes the records back under
// "data" the way they were read.
Json readAndWrite(const QString& kind, const QByteArray& body)
{
    if (kind == QLatin1String("light")) {
        return writtenPage(MentionPage<MentionLight>::fromBody(body));
    }
    if (kind == QLatin1String("reply")) {
        return writtenPage(MentionPage<MentionReply>::fromBody(body));
    }
    // The private message records are read from the value under "data", so it is taken out first,
    // while the mention readers above receive the whole body.
    const Json data = private_message_service_helper::readData(body, QStringLiteral("invalid"));
    if (kind == QLatin1String("list")) {
        return Json{{"data", PrivateMessageList::fromJson(data).toJson()}};
    }
    // Reached for whatever kind was not matched above, so a new kind needs its own branch before
    // this line.
    return Json{{"data", PrivateMessageDetail::fromJson(data).toJson()}};
}

} // namespace

class TestMessageRecords final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row changes one member of a fixture answer ("-" removes it) and reads it: the read
    // fails, or the written-back value at `check` (the changed member when empty) is `expected`.
    void rules_data()
    {
        // Qt Test stores a plain string literal as QString, which suits kind, pointer and check.
        // Cells of the two byte columns must be written as QByteArray, or the row no longer
        // matches its column type.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QByteArray>("expected");

        // Neither this word nor "-" is valid JSON, so they cannot be confused with a real value; a
        // JSON text would carry its own quotes.
        const QByteArray fails = "fails";
        const QString lightItem = QStringLiteral("/data/newList/0");
        QTest::newRow("light: fraction truncated") << "light" << lightItem + u"/recommendNum"_s
                                                   << QByteArray("12.9") << "" << QByteArray("12");
        // Dropping the fraction gives -12, where rounding down would give -13.
        QTest::newRow("light: negative fraction toward zero")
            << "light" << lightItem + u"/recommendNum"_s << QByteArray("-12.9") << ""
            << QByteArray("-12");
        QTest::newRow("light: digits as text")
            << "light" << lightItem + u"/recommendNum"_s << QByteArray("\"12\"") << "" << fails;
        // An optional number that is null and one that is missing are both expected back as null,
        // whereas the required lightNum fails in both cases.
        QTest::newRow("light: optional null") << "light" << lightItem + u"/recommendNum"_s
                                              << QByteArray("null") << "" << QByteArray("null");
        QTest::newRow("light: optional missing") << "light" << lightItem + u"/recommendNum"_s
                                                 << QByteArray("-") << "" << QByteArray("null");
        QTest::newRow("light: required missing")
            << "light" << lightItem + u"/lightNum"_s << QByteArray("-") << "" << fails;
        QTest::newRow("light: required null")
            << "light" << lightItem + u"/lightNum"_s << QByteArray("null") << "" << fails;
        QTest::newRow("light: text of another kind")
            << "light" << lightItem + u"/title"_s << QByteArray("5") << "" << fails;
        QTest::newRow("light: text untrimmed")
            << "light" << lightItem + u"/title"_s << QByteArray("\" 标题 \"") << ""
            << QByteArray("\" 标题 \"");
        // 2^63 is one more than a qint64 can hold and must fail instead of wrapping to a negative
        // id. The next row takes the largest qint64, which must come back digit for digit; a
        // detour through double would lose its last digits.
        QTest::newRow("light: 2^63")
            << "light" << lightItem + u"/id"_s << QByteArray("9223372036854775808") << "" << fails;
        QTest::newRow("light: largest id")
            << "light" << lightItem + u"/id"_s << QByteArray("9223372036854775807") << ""
            << QByteArray("9223372036854775807");
        QTest::newRow("light: post missing")
            << "light" << lightItem + u"/post"_s << QByteArray("-") << "" << fails;
        QTest::newRow("light: post's required missing")
            << "light" << lightItem + u"/post/isDelete"_s << QByteArray("-") << "" << fails;
        QTest::newRow("light: post's quote info missing")
            << "light" << lightItem + u"/post/quoteInfo"_s << QByteArray("-") << ""
            << QByteArray("null");
        // The operators list is required: missing and null both fail, unlike pics in the reply
        // rows, where both become an empty list.
        QTest::newRow("light: operators missing")
            << "light" << lightItem + u"/operators"_s << QByteArray("-") << "" << fails;
        QTest::newRow("light: operators null")
            << "light" << lightItem + u"/operators"_s << QByteArray("null") << "" << fails;
        QTest::newRow("light: an operator not an object")
            << "light" << lightItem + u"/operators/1"_s << QByteArray("\"路人\"") << "" << fails;
        QTest::newRow("light: an operator without name")
            << "light" << lightItem + u"/operators/0/username"_s << QByteArray("-") << "" << fails;
        // The bad item sits in the history list while the new items are untouched. The page must
        // still fail as a whole instead of dropping that item.
        QTest::newRow("light: one bad history item fails the page")
            << "light"
            << "/data/hisList/0/formatTime" << QByteArray("1") << "" << fails;

        const QString replyItem = QStringLiteral("/data/newList/0");
        // Leniency ends with missing and null, which give []. A list holding something other than
        // objects, or an object in place of the list, fails.
        QTest::newRow("reply: pics missing")
            << "reply" << replyItem + u"/pics"_s << QByteArray("-") << "" << QByteArray("[]");
        QTest::newRow("reply: pics null")
            << "reply" << replyItem + u"/pics"_s << QByteArray("null") << "" << QByteArray("[]");
        QTest::newRow("reply: a picture not an object")
            << "reply" << replyItem + u"/pics/1"_s << QByteArray("\"x.png\"") << "" << fails;
        QTest::newRow("reply: pics an object")
            << "reply" << replyItem + u"/pics"_s << QByteArray("{}") << "" << fails;
        QTest::newRow("reply: quoteContent missing")
            << "reply" << replyItem + u"/quoteContent"_s << QByteArray("-") << "" << fails;
        QTest::newRow("reply: auditStatus as text")
            << "reply" << replyItem + u"/auditStatus"_s << QByteArray("\"1\"") << "" << fails;
        // The page's own lists follow the same rule as pics: missing or null reads as empty, but a
        // text among the items fails the page.
        QTest::newRow("reply: newList missing")
            << "reply"
            << "/data/newList" << QByteArray("-") << "" << QByteArray("[]");
        QTest::newRow("reply: hisList null")
            << "reply"
            << "/data/hisList" << QByteArray("null") << "" << QByteArray("[]");
        QTest::newRow("reply: a text among the items")
            << "reply"
            << "/data/newList/1" << QByteArray("\"item\"") << "" << fails;
        QTest::newRow("reply: hasNextPage as text")
            << "reply"
            << "/data/hasNextPage" << QByteArray("\"true\"") << "" << fails;
        QTest::newRow("reply: pageStr as number")
            << "reply"
            << "/data/pageStr" << QByteArray("2") << "" << fails;
        QTest::newRow("reply: data missing") << "reply"
                                             << "/data" << QByteArray("-") << "" << fails;
        QTest::newRow("reply: data a list") << "reply"
                                            << "/data" << QByteArray("[]") << "" << fails;

        // Uses the check column, since the changed member is not the one of interest: with the
        // conversations nulled, the total of 2 from the fixture must still be there.
        QTest::newRow("list: dataList null keeps the page block")
            << "list"
            << "/data/dataList" << QByteArray("null") << "/data/page/total" << QByteArray("2");
        QTest::newRow("list: page missing") << "list"
                                            << "/data/page" << QByteArray("-") << "" << fails;
        QTest::newRow("list: sid fraction")
            << "list"
            << "/data/dataList/0/sid" << QByteArray("12.9") << "" << QByteArray("12");
        QTest::newRow("list: sid as text")
            << "list"
            << "/data/dataList/0/sid" << QByteArray("\"12\"") << "" << fails;
        // The end marker is read as a number, and true is not taken for 1.
        QTest::newRow("list: isEnd as boolean")
            << "list"
            << "/data/page/isEnd" << QByteArray("true") << "" << fails;
        QTest::newRow("list: certIconUrl missing")
            << "list"
            << "/data/dataList/0/certIconUrl" << QByteArray("-") << "" << QByteArray("null");
        QTest::newRow("list: data missing") << "list"
                                            << "/data" << QByteArray("-") << "" << fails;

        QTest::newRow("detail: pmDetailList missing")
            << "detail"
            << "/data/pmDetailList" << QByteArray("-") << "" << QByteArray("[]");
        // A message may come without a card. Once a card is present its redirection is required,
        // while its images may be missing and are then written as [].
        QTest::newRow("detail: cardPm null")
            << "detail"
            << "/data/pmDetailList/0/cardPm" << QByteArray("null") << "" << QByteArray("null");
        QTest::newRow("detail: card without images")
            << "detail"
            << "/data/pmDetailList/0/cardPm/images" << QByteArray("-") << "" << QByteArray("[]");
        QTest::newRow("detail: card without redirection")
            << "detail"
            << "/data/pmDetailList/0/cardPm/redirection" << QByteArray("-") << "" << fails;
        // The value is carried through without being interpreted: a list mixing number, text and
        // null has to come back unchanged.
        QTest::newRow("detail: videos kept as they came")
            << "detail"
            << "/data/pmDetailList/0/cardPm/videos" << QByteArray("{\"a\":[1,\"b\",null]}") << ""
            << QByteArray("{\"a\":[1,\"b\",null]}");
        QTest::newRow("detail: card image height as text")
            << "detail"
            << "/data/pmDetailList/0/cardPm/images/0/height" << QByteArray("\"300\"") << ""
            << fails;
        QTest::newRow("detail: loginPuid missing")
            << "detail"
            << "/data/loginPuid" << QByteArray("-") << "" << fails;
        // Truncated like the other whole numbers, so 1.5 becomes 1 and not 2.
        QTest::newRow("detail: interval fraction")
            << "detail"
            << "/data/interval" << QByteArray("1.5") << "" << QByteArray("1");
        QTest::newRow("detail: a message without pmid")
            << "detail"
            << "/data/pmDetailList/1/pmid" << QByteArray("-") << "" << fails;
    }

    void rules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, check);
        QFETCH(QByteArray, expected);

        // Loaded anew for each row, so a change made by one row cannot reach the next.
        Json answer = fixture(kind);
        // For /data/newList/0/title the parent pointer is /data/newList/0 and back() is "title".
        const Json::json_pointer at(pointer.toStdString());
        if (value == "-") {
            // Erasing by key works on object members; on a list element nlohmann's erase would
            // throw, so "-" suits only pointers that end in a member name.
            answer[at.parent_pointer()].erase(at.back());
        } else {
            // With a pointer, operator[] creates a member that does not exist. A mistyped name in
            // a row therefore adds a new member instead of raising an error.
            answer[at] = json::parse(value);
        }
        // The altered answer is turned back into bytes, so the reader does its own parsing and its
        // number handling is part of the check.
        const QByteArray body = json::dump(answer);
        if (expected == "fails") {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, readAndWrite(kind, body));
            return;
        }
        const Json written = readAndWrite(kind, body);
        const Json::json_pointer checked((check.isEmpty() ? pointer : check).toStdString());
        // A missing member falls back to null, so rows expecting "null" pass both when the key is
        // left out and when it is written as null. Comparing dumped text also tells 12 from 12.0.
        QCOMPARE(json::dump(written.value(checked, Json())), expected);
    }

    // A complete item is written back with the same keys in the same order.
    void roundTrip_data()
    {
        // Each pointer selects the part to compare, so keys elsewhere in the answer have no
        // influence on the row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("item");
        QTest::newRow("light") << "light"
                               << "/data/newList/0";
        QTest::newRow("reply") << "reply"
                               << "/data/newList/0";
        QTest::newRow("conversation") << "list"
                                      << "/data/dataList/0";
        QTest::newRow("message with card") << "detail"
                                           << "/data/pmDetailList/0";
        QTest::newRow("page block") << "detail"
                                    << "/data/page";
    }

    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, item);
        const Json answer = fixture(kind);
        const Json::json_pointer at(item.toStdString());
        const Json written = readAndWrite(kind, json::dump(answer));
        // Compared as text because key order shows only there. Unlike value() in rules(), at()
        // throws when the path is absent, so a lost item cannot pass as null.
        QCOMPARE(json::dumpToString(written.at(at)), json::dumpToString(answer.at(at)));
    }

    // Bodies that must fail as a whole, quickly, and without exhausting the stack.
    void hostileBodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        // Stops inside the open newList. A row using it has to add the items and then close the
        // list, the page and the outer object, as in ]}}.
        const QByteArray page = R"({"pageStr":"","hasNextPage":false,"newList":[)";
        QTest::newRow("deep value, then data") << "reply" << objectWithDeepMember(R"("data":{})");
        QTest::newRow("deep value inside data")
            << "list" << QByteArray(R"({"data":)") + objectWithDeepMember(R"("page":{})") + '}';
        // The largest double is about 1.8e308, so this number has no finite value.
        QTest::newRow("1e400") << "light"
                               << QByteArray(R"({"data":)") + page + R"({"id":1e400}]}})";
        // One past the largest unsigned 64-bit integer, so no integer type of that width holds it,
        // whereas the 2^63 row in rules_data() would still fit an unsigned one.
        QTest::newRow("2^64 in an id")
            << "list"
            << QByteArray(R"({"data":{"page":{"pageNum":18446744073709551616,"pageSize":10,)"
                          R"("total":0,"isEnd":1,"nextPage":1,"totalPage":1}}})");
        // The bytes 0xff and 0xfe never occur in valid UTF-8, though the JSON around them is well
        // formed.
        QTest::newRow("invalid UTF-8")
            << "reply" << QByteArray("{\"data\":{\"pageStr\":\"\xff\xfe\",\"hasNextPage\":false}}");
        QTest::newRow("not JSON") << "detail" << QByteArray("<html>502</html>");
        // The list contains an object with a "data" member, which the reader must not pick up: the
        // root itself has to be an object.
        QTest::newRow("root a list") << "detail" << QByteArray("[{\"data\":{}}]");
        // The repeated part ends in a comma, so one more empty object closes the list properly:
        // 100,001 items in valid JSON.
        QTest::newRow("many empty objects")
            << "reply"
            << QByteArray(R"({"data":)") + page + QByteArray("{},").repeated(100'000) + "{}]}}";
    }

    void hostileBodies()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        // Another exception type fails the row as well, so errors raised while parsing have to
        // arrive here as JsonFormatException.
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, readAndWrite(kind, body));
    }

    void derivedValues()
    {
        const MentionPage<MentionLight> light =
            MentionPage<MentionLight>::fromBody(json::dump(fixture(QStringLiteral("light"))));
        const MentionLight& item = light.newList.at(0);
        // Seconds become milliseconds. The factor is cast first because the product does not fit
        // into 32 bits.
        QCOMPARE(item.lastTime().toMSecsSinceEpoch(), qint64(1765001234) * 1000);
        QCOMPARE(item.operators.at(0).avatarUrl(),
                 std::optional(QUrl(QStringLiteral("https://img.vizu.com/a/3301.png"))));
        QVERIFY(!item.operators.at(1).avatarUrl());

        Json replyAnswer = fixture(QStringLiteral("reply"));
        // The text is replaced by a date in 1999 while the expected moment stays the same:
        // publishTime() must not be taken from this wording.
        replyAnswer["data"]["newList"][0]["publishTime"] = "1999-01-01";
        // Held by value because the page is a temporary; a reference into its list would dangle
        // after this statement.
        const MentionReply reply =
            MentionPage<MentionReply>::fromBody(json::dump(replyAnswer)).newList.at(0);
        QCOMPARE(reply.publishTime().toMSecsSinceEpoch(), qint64(1765002000) * 1000);
        QCOMPARE(reply.pics.at(1).url(),
                 std::optional(QUrl(QStringLiteral("https://pic.vizu.com/p/2.gif"))));

        Json farFuture = fixture(QStringLiteral("reply"));
        // Converting this many seconds to milliseconds would overflow a qint64, so the expected
        // result is an invalid time, not a wrapped one. The row above and this one together show
        // that publishTime() depends on updateTime.
        farFuture["data"]["newList"][0]["updateTime"] = std::numeric_limits<qint64>::max();
        QVERIFY(!MentionPage<MentionReply>::fromBody(json::dump(farFuture))
                     .newList.at(0)
                     .publishTime()
                     .isValid());

        // fromJson takes the value under "data", not the whole answer. The fixture is a temporary
        // that lives until the end of this statement, long enough for the read.
        const PrivateMessageList list =
            PrivateMessageList::fromJson(fixture(QStringLiteral("list"))["data"]);
        QCOMPARE(list.dataList.at(0).certIconUrl(),
                 std::optional(QUrl(QStringLiteral("https://img.vizu.com/cert.png"))));
        // The second conversation covers the other case: an address that yields no URL is reported
        // as an empty optional.
        QVERIFY(!list.dataList.at(1).certIconUrl());
        QVERIFY(!list.dataList.at(1).avatarUrl());
        QCOMPARE(list.dataList.at(0).lastMessageTime().toMSecsSinceEpoch(),
                 qint64(1765003000) * 1000);
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMessageRecords)
#include "test_message_records.moc"
