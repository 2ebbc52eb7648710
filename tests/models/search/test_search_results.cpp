/*
 * Reads a forum's search answer from JSON, queries its properties and writes it back. kHit and
 * page() supply a complete answer; the tests remove or change one part and expect either a
 * JsonFormatException or a particular reading. Numbers the forum sends as text stay text in the
 * fields and are parsed by methods such as replies() and page(), so odd text there gives a default
 * and no exception. Writing is checked by the order of the keys and by reading the result again.
 * The last test covers the sort orders and does not touch JSON.
 */
#include "models/search/search_results.h"
#include "models/search/thread_search_sort.h"
#include "models/strict_json_reading.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// JSON written with single quotes, which stand for double quotes.
Json parse(const char* text)
{
    // Every single quote is replaced, so the text cannot contain an apostrophe. toStdString()
    // returns UTF-8, so the Chinese text reaches the parser intact.
    QString json = QString::fromUtf8(text);
    json.replace(QLatin1Char('\''), QLatin1Char('"'));
    return Json::parse(json.toStdString());
}

// A hit with every key, in the forum's order.
const char* const kHit =
    "{'id': '600123', 'score': 4.5, 'scorePersonCount': 12, 'show': 1, 'moduleScore': '0',"
    " 'schemaDesc': null, 'reason': 0, 'reasonDesc': null, 'highLightValue': null,"
    " 'addTimeDisplay': '3小时前', 'lastPostTime': '2024-05-01 12:00', 'replies': '56',"
    " 'lights': '7', 'recNum': '9', 'puid': '21345678', 'username': '观众甲', 'header': '',"
    " 'title': '<em>雨</em>夜', 'content': '第一段<br>第二段', 'isMovie': '0', 'movie': false,"
    " 'img': null, 'badge': [{'name': '热门', 'color': '#ff6600'}], 'pic': false, 'isPic': '0',"
    " 'picture': '', 'link': '/600123.html', 'schema': 'vizu://bbs/thread/600123',"
    " 'isNews': '0', 'basicScore': null, 'ctrScore': '0.1', 'opensearchFinalScore': 2,"
    " 'finalScore': null, 'textRelevanceScore': '1.0', 'ctrModelScore': '0.0', 'ctr': null,"
    " 'hotComment': null, 'hotCommentSchema': null, 'listens': 0, 'podcastInfo': null,"
    " 'attrValue': null, 'rec': '0', 'display_type': 'thread', 'itemid': '600123',"
    " 'itemType': 'thread', 'extra': null, 'high_light': null, 'wikiId': null,"
    " 'wikiCategoryId': null, 'addtime': '1714536000', 'fid': '788', 'forum_name': '影视区'}";

// Builds an answer around the given hits. The count is JSON source and not a number, so metaData()
// can also pass a text, null or 10.0.
Json page(const Json& hits, const char* count = "57")
{
    Json json = parse("{'query': {'q': '雨', 'topicId': '788', 'sortby': 'general', 'page': '2'},"
                      " 'searchRes': {'type': 'thread', 'moreTitle': null, 'hasNextPage': 1}}");
    // These keys are added behind type and hasNextPage, whereas toJson() writes count first:
    // reading goes by name and not by position.
    json["searchRes"]["count"] = Json::parse(count);
    json["searchRes"]["totalPage"] = 3;
    json["searchRes"]["data"] = hits;
    return json;
}

// Depends on Json keeping the order of insertion. With sorted keys the query would begin with page
// instead of q, and the order tests would fail.
QStringList keysOf(const Json& json)
{
    QStringList keys;
    for (const auto& item : json.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    return keys;
}

} // namespace

class TestSearchResults final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsPage()
    {
        const SearchResults results =
            SearchResults::fromJson(page(Json::array({parse(kHit), parse(kHit)})));
        QCOMPARE(results.query.q, u"雨"_s);
        QCOMPARE(results.currentPage(), 2);
        QCOMPARE(results.searchRes.count, 57);
        QCOMPARE(results.searchRes.totalPage, 3);
        QCOMPARE(results.searchRes.hasNextPage, 1);
        // moreTitle is null in the answer and moreSchema is not there at all; both read as no
        // value.
        QVERIFY(!results.searchRes.moreTitle);
        QVERIFY(!results.searchRes.moreSchema);
        QCOMPARE(results.searchRes.data.size(), 2);

        const SingleResult& hit = results.searchRes.data.first();
        QCOMPARE(hit.id, u"600123"_s);
        QCOMPARE(hit.score, 4.5);
        // The JSON holds the integer 2, which is accepted where a fraction could stand.
        QCOMPARE(hit.opensearchFinalScore, 2.0);
        QCOMPARE(hit.title, u"<em>雨</em>夜"_s);
        QCOMPARE(hit.content, std::optional<QString>(u"第一段<br>第二段"_s));
        QCOMPARE(hit.ctrScore, std::optional<QString>(u"0.1"_s));
        QVERIFY(!hit.img);
        QCOMPARE(hit.badge->size(), 1);
        QCOMPARE(hit.badge->first(), (ResultBadge{u"热门"_s, u"#ff6600"_s}));
        QCOMPARE(hit.displayType, u"thread"_s);
        QCOMPARE(hit.forumName, u"影视区"_s);
        QCOMPARE(hit.replies(), 56);
        QCOMPARE(hit.lights(), 7);
        QCOMPARE(hit.recommends(), 9);
        // addtime is a text holding seconds, not milliseconds, since the epoch.
        QCOMPARE(hit.postTime(), QDateTime::fromSecsSinceEpoch(1714536000));
        QVERIFY(hit.fidCorrect());
        QCOMPARE(hit.openableTid(), std::optional<QString>(u"600123"_s));
    }

    // Each row changes a single key of a complete hit, so a failure can only come from that key.
    // The value is JSON source: 56 is a number, and a text needs its own quotes.
    void hitMembers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // JSON, or empty to leave the key out
        QTest::addColumn<bool>("valid");
        QTest::newRow("content missing") << "content"
                                         << "" << true;
        QTest::newRow("badge missing") << "badge"
                                       << "" << true;
        QTest::newRow("badge null") << "badge"
                                    << "null" << true;
        QTest::newRow("badge empty") << "badge"
                                     << "[]" << true;
        QTest::newRow("badge an object") << "badge"
                                         << "{}" << false;
        QTest::newRow("badge without color") << "badge"
                                             << "[{\"name\": \"热门\"}]" << false;
        QTest::newRow("title missing") << "title"
                                       << "" << false;
        QTest::newRow("id as number") << "id"
                                      << "600123" << false;
        QTest::newRow("replies as number") << "replies"
                                           << "56" << false;
        // A fraction is accepted for a whole number and cut to 3, but the next row shows that a
        // text is not.
        QTest::newRow("listens 3.7") << "listens"
                                     << "3.7" << true;
        QTest::newRow("listens as text") << "listens"
                                         << "\"3\"" << false;
        QTest::newRow("score as text") << "score"
                                       << "\"4.5\"" << false;
        // The type must match: 0 is not taken as false.
        QTest::newRow("movie as 0") << "movie"
                                    << "0" << false;
        QTest::newRow("pic null") << "pic"
                                  << "null" << false;
        QTest::newRow("forum_name missing") << "forum_name"
                                            << "" << false;
        // kHit has null here, so null is accepted, but a number is not turned into text.
        QTest::newRow("wikiId as number") << "wikiId"
                                          << "5" << false;
    }
    void hitMembers()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        Json hit = parse(kHit);
        if (value.isEmpty()) {
            hit.erase(key.toStdString());
        } else {
            hit[key.toStdString()] = Json::parse(value.toStdString());
        }
        // Returns early because reading such a hit again below would throw outside the check.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, SingleResult::fromJson(hit));
            return;
        }
        const SingleResult result = SingleResult::fromJson(hit);
        if (key == u"content"_s) {
            QVERIFY(!result.content);
        } else if (key == u"badge"_s) {
            // A missing key and null both give no value, while an empty array gives an empty list.
            // The two have to stay distinct.
            QCOMPARE(result.badge.has_value(), value == u"[]"_s);
        } else if (key == u"listens"_s) {
            QCOMPARE(result.listens, 3);
        }
    }

    void metaData_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("expected"); // -1 for a failure
        QTest::newRow("integer") << "57" << 57;
        // Written with a decimal point but whole in value, so it is read as 10.
        QTest::newRow("10.0") << "10.0" << 10;
        QTest::newRow("as text") << "\"10\"" << -1;
        QTest::newRow("null") << "null" << -1;
    }
    void metaData()
    {
        QFETCH(QString, count);
        QFETCH(int, expected);
        // The bytes are a temporary that lives until the end of this statement. That is long
        // enough, since page() parses them before it returns.
        const Json json = page(Json::array(), count.toUtf8().constData());
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, SearchResults::fromJson(json));
        } else {
            QCOMPARE(SearchResults::fromJson(json).searchRes.count, expected);
        }
    }

    void missingParts_data()
    {
        QTest::addColumn<QString>("path"); // "<object>/<key>" to remove
        QTest::newRow("query") << "/query";
        QTest::newRow("searchRes") << "/searchRes";
        QTest::newRow("query page") << "/query/page";
        QTest::newRow("data") << "/searchRes/data";
        QTest::newRow("type") << "/searchRes/type";
    }
    void missingParts()
    {
        QFETCH(QString, path);
        Json json = page(Json::array());
        const Json::json_pointer pointer(path.toStdString());
        // For /query the parent pointer is empty and means the whole document; for /query/page it
        // is /query, from which page is erased. One line thus serves both levels.
        json[pointer.parent_pointer()].erase(pointer.back());
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, SearchResults::fromJson(json));
    }

    // Text that is no whole number counts as 0 for the counters, but as 1 for the page. A page of
    // 0 also becomes 1.
    void numbersFromTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("page");
        QTest::newRow("decimal") << "12" << qint64(12) << 12;
        QTest::newRow("spaces around") << " 3 " << qint64(3) << 3;
        QTest::newRow("empty") << "" << qint64(0) << 1;
        QTest::newRow("letters") << "abc" << qint64(0) << 1;
        // Not cut to 2, unlike the JSON number 3.7 for listens, which reads as 3.
        QTest::newRow("fraction") << "2.5" << qint64(0) << 1;
        QTest::newRow("zero") << "0" << qint64(0) << 1;
    }
    void numbersFromTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QFETCH(int, page);
        SingleResult hit = SingleResult::fromJson(parse(kHit));
        // Changed after reading, so the counters have to be worked out from the current text and
        // not remembered from fromJson().
        hit.repliesText = text;
        hit.lightsText = text;
        hit.recNum = text;
        QCOMPARE(hit.replies(), number);
        QCOMPARE(hit.lights(), number);
        QCOMPARE(hit.recommends(), number);
        QueryInfo query;
        query.pageText = text;
        QCOMPARE(query.page(), page);
    }

    void propertiesOfOddTexts()
    {
        SingleResult hit = SingleResult::fromJson(parse(kHit));
        hit.addtime = u"soon"_s;
        QCOMPARE(hit.postTime(), QDateTime::fromMSecsSinceEpoch(0));
        // The seconds fit into 64 bits, but a thousand times as many milliseconds do not. The
        // epoch is expected here, not a time that has wrapped round.
        hit.addtime = u"99999999999999999"_s;
        QCOMPARE(hit.postTime(), QDateTime::fromMSecsSinceEpoch(0));
        // A readable number is not enough: 788 in kHit is correct and 34 is not.
        hit.fid = u"34"_s;
        QVERIFY(!hit.fidCorrect());
        hit.fid = u"x"_s;
        QVERIFY(!hit.fidCorrect());
        // Spaces around the id are dropped, but the two ids below, with a letter or with path
        // characters, yield no thread to open.
        hit.id = u" 42 "_s;
        QCOMPARE(hit.openableTid(), std::optional<QString>(u"42"_s));
        hit.id = u"42a"_s;
        QVERIFY(!hit.openableTid());
        hit.id = u"../1"_s;
        QVERIFY(!hit.openableTid());
    }

    void writesKeysInOrder()
    {
        const Json hit = parse(kHit);
        const SingleResult result = SingleResult::fromJson(hit);
        const Json written = result.toJson();
        // Members without a value are written as null instead of being left out; otherwise the
        // keys would not match those of the hit.
        QCOMPARE(keysOf(written), keysOf(hit));
        // Comparing the two lists cannot notice a key that is absent from both kHit and toJson(),
        // but the number can.
        QCOMPARE(keysOf(written).size(), 52);
        QVERIFY(written["badge"] == hit["badge"]);
        QVERIFY(written["reasonDesc"].is_null());
        QCOMPARE(SingleResult::fromJson(written), result);

        const SearchResults results = SearchResults::fromJson(page(Json::array({hit})));
        const Json all = results.toJson();
        QCOMPARE(keysOf(all), (QStringList{u"query"_s, u"searchRes"_s}));
        QCOMPARE(keysOf(all["query"]), (QStringList{u"q"_s, u"topicId"_s, u"sortby"_s, u"page"_s}));
        // moreSchema appears although page() does not supply it, so an absent value still gets its
        // key. Reading that back must give an equal object.
        QCOMPARE(keysOf(all["searchRes"]),
                 (QStringList{u"count"_s, u"totalPage"_s, u"type"_s, u"moreTitle"_s,
                              u"moreSchema"_s, u"hasNextPage"_s, u"data"_s}));
        QCOMPARE(SearchResults::fromJson(all), results);
    }

    void sortValues()
    {
        QStringList values;
        QStringList labels;
        for (const ThreadSearchSort sort : allThreadSearchSorts()) {
            values.append(queryValue(sort));
            labels.append(threadSearchSortLabel(sort));
        }
        // Whole lists are compared, so adding, dropping or moving a sort order fails here, not
        // only a changed text.
        QCOMPARE(values, (QStringList{u"general"_s, u"createtime"_s, u"createtimeasc"_s,
                                      u"replytime"_s, u"light"_s, u"reply"_s}));
        QCOMPARE(labels,
                 (QStringList{u"综合"_s, u"发布时间最新"_s, u"发布时间最早"_s, u"回复时间"_s,
                              u"亮回复数最多（近一月）"_s, u"回复数最多（近一月）"_s}));
    }
};

QTEST_GUILESS_MAIN(TestSearchResults)
#include "test_search_results.moc"
