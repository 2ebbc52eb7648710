/*
 * Checks how one thread-list row is read from JSON and written back. Apart from the non-object
 * check, each test parses the same complete row, alters a few members where it needs to, and hands
 * the result to SingleThreadTitle::fromJson, so a failure points at the altered member. Required
 * members must be present with a fitting JSON type, or JsonFormatException is thrown; four
 * optional ones may also be absent or null. The tests share constants only, so their order does
 * not matter.
 */
#include "models/strict_json_reading.h"
#include "models/thread_list/single_thread_title.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// JSON written with single quotes, which stand for double quotes.
Json parse(const char* text)
{
    // The replacement touches each single quote in the text, so a value in these literals cannot
    // contain an apostrophe.
    QString json = QString::fromUtf8(text);
    json.replace(QLatin1Char('\''), QLatin1Char('"'));
    return Json::parse(json.toStdString());
}

// Holds all eighteen members the row knows, plus "unknown", which the reader has to skip without
// an error. The expected values in the tests below are copied from here, so a change to this row
// has to be repeated there.
const char* const kIntegerRow =
    "{'fid': 4875, 'is_gif': 1, 'replys': 56, 'user_name': '观众甲', 'cover_height': 720,"
    " 'title': '[剧透]第三季结局讨论', 'type': 0, 'tid': 600123, 'light_replys': 4,"
    " 'puid': 21345678, 'cover_width': 1280, 'image_count': 3, 'zoneId': 253,"
    " 'recommends': 9, 'time': '10分钟前', 'threadType': 'video', 'contentType': 2,"
    " 'isPinned': true, 'unknown': [1, 2]}";

// Drives rejectsRow_data: each of these eleven keys gives three test rows. zoneId and contentType
// are integers too, but are left out because a row without them is still accepted.
const QStringList kRequiredIntegers{
    QStringLiteral("fid"),          QStringLiteral("is_gif"),     QStringLiteral("replys"),
    QStringLiteral("cover_height"), QStringLiteral("type"),       QStringLiteral("tid"),
    QStringLiteral("light_replys"), QStringLiteral("puid"),       QStringLiteral("cover_width"),
    QStringLiteral("image_count"),  QStringLiteral("recommends"),
};
const QStringList kRequiredTexts{QStringLiteral("user_name"), QStringLiteral("title"),
                                 QStringLiteral("time")};

} // namespace

class TestSingleThreadTitle final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsRowWithIntegers()
    {
        const SingleThreadTitle row = SingleThreadTitle::fromJson(parse(kIntegerRow));
        QCOMPARE(row.fid, 4875);
        QCOMPARE(row.isGif, 1);
        QCOMPARE(row.replys, 56);
        QCOMPARE(row.userName, QStringLiteral("观众甲"));
        QCOMPARE(row.coverHeight, 720);
        QCOMPARE(row.title, QStringLiteral("[剧透]第三季结局讨论"));
        QCOMPARE(row.type, 0);
        QCOMPARE(row.tid, 600123);
        QCOMPARE(row.lightReplys, 4);
        QCOMPARE(row.puid, 21345678);
        QCOMPARE(row.coverWidth, 1280);
        QCOMPARE(row.imageCount, 3);
        QCOMPARE(row.zoneId, std::optional<qint64>(253));
        QCOMPARE(row.recommends, 9);
        QCOMPARE(row.time, QStringLiteral("10分钟前"));
        QCOMPARE(row.threadType, std::optional<QString>(QStringLiteral("video")));
        QCOMPARE(row.contentType, std::optional<qint64>(2));
        QCOMPARE(row.isPinned, std::optional<bool>(true));
        QCOMPARE(row.openableTid(), std::optional<QString>(QStringLiteral("600123")));
    }

    void readsRowWithRealNumbers()
    {
        Json json = parse(kIntegerRow);
        // Real numbers are accepted for integer members and cut toward zero. 3.7 gives 3 and 1.9
        // gives 1, where rounding would give 4 and 2; -2.5 gives -2, where rounding down would
        // give -3.
        json["tid"] = 600123.0;
        json["replys"] = 3.7;
        json["puid"] = -2.5;
        json["zoneId"] = 253.0;
        json["contentType"] = 1.9;
        const SingleThreadTitle row = SingleThreadTitle::fromJson(json);
        QCOMPARE(row.tid, 600123);
        QCOMPARE(row.replys, 3);
        QCOMPARE(row.puid, -2);
        QCOMPARE(row.zoneId, std::optional<qint64>(253));
        QCOMPARE(row.contentType, std::optional<qint64>(1));
        QCOMPARE(row.openableTid(), std::optional<QString>(QStringLiteral("600123")));
    }

    void optionalMembersMayBeMissingOrNull_data()
    {
        QTest::addColumn<bool>("useNull");
        QTest::newRow("missing") << false;
        QTest::newRow("null") << true;
    }
    void optionalMembersMayBeMissingOrNull()
    {
        QFETCH(bool, useNull);
        Json json = parse(kIntegerRow);
        // Null keeps the key in the object while erase removes it. Both have to end as an empty
        // optional.
        for (const char* key : {"zoneId", "threadType", "contentType", "isPinned"}) {
            if (useNull) {
                json[key] = nullptr;
            } else {
                json.erase(key);
            }
        }
        const SingleThreadTitle row = SingleThreadTitle::fromJson(json);
        QVERIFY(!row.zoneId);
        QVERIFY(!row.threadType);
        QVERIFY(!row.contentType);
        QVERIFY(!row.isPinned);
        // pinned() turns the three-state isPinned into a plain yes or no, with an absent value
        // counting as no.
        QVERIFY(!row.pinned());
    }

    // Makes 49 rows: eleven integer keys and three text keys with three faults each, then seven
    // single cases. Each row spoils one member only, so the exception can have no other cause.
    void rejectsRow_data()
    {
        QTest::addColumn<QString>("key");
        // A JSON value, or empty to leave the key out.
        QTest::addColumn<QString>("value");
        for (const QString& key : kRequiredIntegers) {
            QTest::addRow("%s missing", qPrintable(key)) << key << QString();
            QTest::addRow("%s null", qPrintable(key)) << key << QStringLiteral("null");
            QTest::addRow("%s as text", qPrintable(key)) << key << QStringLiteral("\"12\"");
        }
        for (const QString& key : kRequiredTexts) {
            QTest::addRow("%s missing", qPrintable(key)) << key << QString();
            QTest::addRow("%s null", qPrintable(key)) << key << QStringLiteral("null");
            QTest::addRow("%s as number", qPrintable(key)) << key << QStringLiteral("12");
        }
        QTest::newRow("tid as boolean") << "tid"
                                        << "true";
        // 1e30 is a valid JSON number, but far above the 64-bit limit of about 9.2e18. It has to
        // be refused, since no integer can hold it.
        QTest::newRow("tid beyond 64 bits") << "tid"
                                            << "1e30";
        QTest::newRow("zoneId as text") << "zoneId"
                                        << "\"253\"";
        QTest::newRow("contentType as boolean") << "contentType"
                                                << "false";
        QTest::newRow("threadType as number") << "threadType"
                                              << "1";
        // The flag takes a JSON boolean and nothing that merely resembles one: neither 1 nor the
        // text "true" passes.
        QTest::newRow("isPinned as number") << "isPinned"
                                            << "1";
        QTest::newRow("isPinned as text") << "isPinned"
                                          << "\"true\"";
    }
    void rejectsRow()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json json = parse(kIntegerRow);
        if (value.isEmpty()) {
            json.erase(key.toStdString());
        } else {
            // The value is parsed as JSON of its own, so the inner quotes decide the type: "12"
            // with quotes becomes text, and 12 without them a number.
            json[key.toStdString()] = Json::parse(value.toStdString());
        }
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, SingleThreadTitle::fromJson(json));
    }

    void rejectsNonObject()
    {
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, SingleThreadTitle::fromJson(parse("[]")));
    }

    void writesEighteenKeysInOrder()
    {
        // One optional is left out and another set to null, to show that both are written as null
        // and that no key is dropped.
        Json json = parse(kIntegerRow);
        json.erase("zoneId");
        json["threadType"] = nullptr;
        const SingleThreadTitle row = SingleThreadTitle::fromJson(json);
        const Json written = row.toJson();
        QStringList keys;
        for (const auto& item : written.items()) {
            keys.append(QString::fromStdString(item.key()));
        }
        // Compares order as well as names. An object that sorts its keys would start with
        // contentType and fail here.
        QCOMPARE(keys,
                 (QStringList{u"fid"_s, u"is_gif"_s, u"replys"_s, u"user_name"_s, u"cover_height"_s,
                              u"title"_s, u"type"_s, u"tid"_s, u"light_replys"_s, u"puid"_s,
                              u"cover_width"_s, u"image_count"_s, u"zoneId"_s, u"recommends"_s,
                              u"time"_s, u"threadType"_s, u"contentType"_s, u"isPinned"_s}));
        QVERIFY(written["zoneId"].is_null());
        QVERIFY(written["threadType"].is_null());
        QVERIFY(written["tid"].is_number_integer());
        // Reading the output again must give an equal row, so the nulls written for empty
        // optionals have to be accepted as input.
        QCOMPARE(SingleThreadTitle::fromJson(written), row);
    }

    void negativeTidDoesNotOpen()
    {
        Json json = parse(kIntegerRow);
        // A negative tid is still read without an exception; only openableTid() refuses it, by
        // returning an empty optional.
        json["tid"] = -5;
        QVERIFY(!SingleThreadTitle::fromJson(json).openableTid());
    }
};

QTEST_GUILESS_MAIN(TestSingleThreadTitle)
#include "test_single_thread_title.moc"
