/*
 * Checks the text rules and the JSON wrapper that other code builds on. Most JSON tests send text
 * through parse, which throws on bad input, and tryParse, which returns a discarded value, and
 * expect both to agree. Dumping a parsed value shows that key order and number form survive. Large
 * and deep inputs pin down that work does not grow quadratically, that nesting is limited when
 * parsing, and that values built deeper than that can still be written and destroyed.
 */
#include "support/thread_cpu_time.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <QTest>

class TestTextAndJson final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trimmedStripsSpacesAndBom()
    {
        QCOMPARE(text::trimmed(QString::fromUtf8("\xEF\xBB\xBF a\u3000\t\n")), QStringLiteral("a"));
        QCOMPARE(text::trimmed(QStringLiteral("\u00A0\u2028b c\u202F")), QStringLiteral("b c"));
        // A text of blanks and a byte order mark trims to nothing, which is reported as absent and
        // not as an empty string.
        QCOMPARE(text::trimOrAbsent(QStringLiteral(" \uFEFF ")), std::nullopt);
        QCOMPARE(text::trimOrAbsent(std::optional<QString>()), std::nullopt);
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("expected");
        QTest::newRow("digits") << "0123" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("sign") << "+1" << false;
        // The slash comes directly before 0 in ASCII, so it would slip through a lower bound that
        // is one too low.
        QTest::newRow("slash") << "1/2" << false;
        // Unicode classes these as digits too, so a general digit test would accept them; only 0
        // to 9 may pass.
        QTest::newRow("arabic-indic") << "١٢" << false;
    }
    void digitsOnly()
    {
        QFETCH(QString, input);
        QFETCH(bool, expected);
        QCOMPARE(text::isDigitsOnly(input), expected);
    }

    void textForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "12"
                                 << "12";
        QTest::newRow("negative") << "-3"
                                  << "-3";
        // A number written with a fraction stays a double and keeps its .0, so 12 and 12.0 have
        // different text forms.
        QTest::newRow("whole fraction") << "12.0"
                                        << "12.0";
        QTest::newRow("fraction") << "1.25"
                                  << "1.25";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        // A string yields its bare content, without the quotes that a JSON dump would add.
        QTest::newRow("text") << "\"中文\""
                              << "中文";
    }
    void textForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(json::textForm(json::parse(json.toUtf8())), expected);
    }

    void keyOrderSurvivesRoundTrip()
    {
        // The keys are out of alphabetical order and the text has no blanks, because the dump is
        // compared with it byte for byte.
        const QByteArray source = "{\"z\":1,\"a\":{\"y\":2.0,\"b\":\"文\"},\"m\":[true,null]}";
        QCOMPARE(json::dump(json::parse(source)), source);
    }

    void repeatedKeysKeepTheirPlaceAndTakeTheLastValue_data()
    {
        QTest::addColumn<int>("members");
        // Small objects and objects with an index of their keys.
        QTest::newRow("few members") << 3;
        QTest::newRow("one short of the index") << 31;
        QTest::newRow("just indexed") << 32;
        QTest::newRow("many members") << 300;
    }
    void repeatedKeysKeepTheirPlaceAndTakeTheLastValue()
    {
        QFETCH(int, members);
        QByteArray text = "{";
        for (int i = 0; i < members; ++i) {
            text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
        }
        // With three members the text reads
        // {"k0":0,"k1":1,"k2":2,"k0":"last","k1":[1,{"a":1,"a":2}]}. The size must stay 3 with k0
        // still first, and the inner object keeps a single a with the value 2.
        text += "\"k0\":\"last\",\"k1\":[1,{\"a\":1,\"a\":2}]}";
        for (const Json& value : {json::parse(text), json::tryParse(text)}) {
            QCOMPARE(int(value.size()), members);
            QVERIFY(value.begin().key() == "k0");
            QVERIFY(value["k0"] == Json("last"));
            QCOMPARE(json::dump(value["k1"]), QByteArray("[1,{\"a\":2}]"));
            // Looks up the last member by key, to show that the repeats have not upset how the
            // others are found.
            QVERIFY(value[std::string("k") + std::to_string(members - 1)] == Json(members - 1));
        }
    }

    void wideObjectsParseWhole()
    {
        // Far too slow for a parser that searches the members before each new key.
        constexpr int members = 200'000;
        QByteArray text = "{";
        for (int i = 0; i < members; ++i) {
            text += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
        }
        text += '}';
        const Json value = json::parse(text);
        QCOMPARE(int(value.size()), members);
        // Stepping back from the end gives the last member, which shows that the order held over
        // the whole width.
        QVERIFY((--value.end()).key() == std::to_string(members - 1));
        QCOMPARE(json::tryParse(text).size(), value.size());
    }

    void keysAfterDeepValuesCostNoCopies()
    {
        // 500 nested objects, each with keys after its inner object: growing each object's
        // member list must not copy the inner objects (time quadratic in the text).
        constexpr int depth = 500;
        QByteArray tail;
        // These thirty keys follow the inner object in each level, so the member list has to grow
        // while it already holds everything nested below.
        for (int k = 0; k < 30; ++k) {
            tail += ",\"after" + QByteArray::number(k) + "\":" + QByteArray::number(k);
        }
        QByteArray text;
        for (int i = 0; i < depth; ++i) {
            text += "{\"a\":1,\"b\":2,\"c\":3,\"inner\":";
        }
        text += "{\"level\":" + QByteArray::number(depth) + "}";
        // Closes the levels from the inside out, adding the late keys to each one before its
        // brace.
        for (int i = 0; i < depth; ++i) {
            text += tail + "}";
        }
        ThreadCpuTimer timer;
        timer.start();
        const Json value = json::parse(text);
        // Generous for loaded sanitizer runs (about 0.1 s alone); copying the inner objects
        // copies some 17 million values.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        const Json* inner = &value;
        for (int i = 0; i < depth; ++i) {
            // Three leading keys, inner and the thirty late ones make 34.
            QCOMPARE(int(inner->size()), 34);
            QVERIFY((*inner)["after29"] == Json(29));
            // Moves a pointer down instead of copying, which would duplicate everything below at
            // each level.
            inner = &(*inner)["inner"];
        }
        QVERIFY((*inner)["level"] == Json(depth));
    }

    void malformedTextFailsAsBefore_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("cut short") << QByteArray("{\"a\":[1,2");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("bad escape") << QByteArray("[\"\\q\"]");
        // Correct JSON grammar, but the value lies beyond the largest double, about 1.8 * 10^308.
        // It has to surface as a parse error like the broken texts, not as infinity or another
        // exception type.
        QTest::newRow("number beyond a double") << QByteArray("{\"count\":1e400}");
        QTest::newRow("negative number beyond a double") << QByteArray("[0,-1e999]");
    }
    void malformedTextFailsAsBefore()
    {
        QFETCH(QByteArray, text);
        QVERIFY(json::tryParse(text).is_discarded());
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, json::parse(text));
    }

    void nestingDepthIsBounded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // Taken from the wrapper itself, so the rows at and past the limit move along when it
        // changes.
        const int limit = json::maxDepth;
        QTest::newRow("lists at the limit")
            << QByteArray(limit, '[') + QByteArray(limit, ']') << true;
        QTest::newRow("lists past the limit")
            << QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']') << false;
        QTest::newRow("maps past the limit")
            << QByteArray("{\"a\":").repeated(limit + 1) + '1' + QByteArray(limit + 1, '}')
            << false;
        // The text is well formed and goes on after the deep value, so the refusal must hold even
        // though a normal key follows.
        QTest::newRow("deep value then a key") << QByteArray("{\"a\":") + QByteArray(20'000, '[') +
                                                      QByteArray(20'000, ']') + ",\"b\":1}"
                                               << false;
        // The string starts with an escaped quote. A depth count that took it for the end of the
        // string would go on to count 20,000 brackets that are mere text.
        QTest::newRow("brackets inside strings")
            << QByteArray("[\"\\\"") + QByteArray(20'000, '[') + "\"]" << true;
    }
    void nestingDepthIsBounded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QCOMPARE(!json::tryParse(text).is_discarded(), accepted);
        if (accepted) {
            // The accepted rows are written without blanks, so their dump must equal the input
            // exactly.
            QCOMPARE(json::dump(json::parse(text)), text);
        } else {
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, json::parse(text));
        }
    }

    void deepValuesDumpAndDieWithoutRecursion()
    {
        // Far deeper than the parser allows, so the values are built by hand.
        constexpr int depth = 100'000;
        Json lists = Json::array();
        Json maps = Json::object();
        Json* list = &lists;
        Json* map = &maps;
        // Starts at 1 because the outermost list and map already exist, which gives exactly
        // 100,000 levels of each. Both pointers follow the innermost container; the outer ones are
        // not changed again, so the pointers stay valid.
        for (int i = 1; i < depth; ++i) {
            list->push_back(Json::array());
            list = &list->back();
            map = &((*map)["k"] = Json::object());
        }
        (*map)["k"] = 1.0;
        QCOMPARE(json::dump(lists), QByteArray(depth, '[') + QByteArray(depth, ']'));
        // The text form of a map is its JSON. Both values are destroyed when the method returns,
        // where one nested call per level could exhaust the stack.
        QCOMPARE(json::textForm(maps), QString::fromLatin1(QByteArray("{\"k\":").repeated(depth) +
                                                           "1.0" + QByteArray(depth, '}')));
    }

    void memberOfNonMapIsNull()
    {
        // Asking a list for a member gives null instead of an error, the same answer as for a key
        // that a map lacks.
        QVERIFY(json::member(Json::array(), "a").is_null());
        QVERIFY(json::member(json::parse("{\"a\":1}"), "b").is_null());
        QCOMPARE(json::member(json::parse("{\"a\":1}"), "a").get<int>(), 1);
        QVERIFY(json::tryParse("{broken").is_discarded());
    }
};

QTEST_APPLESS_MAIN(TestTextAndJson)
#include "test_text_and_json.moc"
