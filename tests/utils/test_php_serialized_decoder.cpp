/*
 * Feeds PHP serialized text to a decoder and checks the resulting JSON or the refusal. Small rows
 * go through decodeMap, which also takes the result of encode again, so accepted values are
 * checked in both directions. Two helpers build input too long to write out. Further tests pin the
 * size limit to the byte, bound the CPU time of large input, and check that map keys keep the
 * order of the text.
 */
#include "support/thread_cpu_time.h"
#include "utils/php_serialized_decoder.h"

#include <QTest>

namespace {

// Wraps N; in the given number of one-element arrays. Depth 2 gives
// a:1:{s:1:"k";a:1:{s:1:"k";N;}}.
QByteArray nestedArrays(int depth)
{
    QByteArray text;
    for (int level = 0; level < depth; ++level) {
        text += "a:1:{s:1:\"k\";";
    }
    text += "N;";
    for (int level = 0; level < depth; ++level) {
        text += '}';
    }
    return text;
}

// The count is written as given and not compared with the body, so the caller must pass the true
// number of entries to get well-formed text.
QByteArray attributeMap(const QByteArray& body, int count)
{
    return "a:" + QByteArray::number(count) + ":{" + body + '}';
}

} // namespace

class TestPhpSerializedDecoder final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each input decodes to the JSON text given ("*": any value), or is refused ("").
    void decodeMap_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("forum attributes")
            << QByteArray(R"(a:2:{s:12:"audit_status";i:1;s:4:"from";s:3:"web";})")
            << QByteArray(R"({"audit_status":1,"from":"web"})");
        QTest::newRow("empty array") << QByteArray("a:0:{}") << QByteArray("{}");
        // String lengths count bytes: two characters of three UTF-8 bytes each make s:6.
        QTest::newRow("multi-byte string")
            << QByteArray("a:1:{s:1:\"t\";s:6:\"\xe5\x89\xa7\xe9\x80\x8f\";}")
            << QByteArray("{\"t\":\"\xe5\x89\xa7\xe9\x80\x8f\"}");
        // Holds the smallest and largest signed 64-bit integers, and a double that must stay one:
        // -1.5E+3 comes out as -1500.0, not -1500.
        QTest::newRow("scalars")
            << QByteArray(R"(a:6:{s:1:"a";i:-9223372036854775808;s:1:"b";i:9223372036854775807;)"
                          R"(s:1:"c";d:-1.5E+3;s:1:"d";b:1;s:1:"e";b:0;s:1:"f";N;})")
            << QByteArray(R"({"a":-9223372036854775808,"b":9223372036854775807,"c":-1500.0,)"
                          R"("d":true,"e":false,"f":null})");
        // Keys 0 and 1 in order turn the array into a JSON list. The inner array has the lone key
        // 7 and becomes a map with the key "7"; an empty array becomes {}.
        QTest::newRow("nested list and map")
            << QByteArray(R"(a:1:{s:1:"n";a:2:{i:0;a:1:{i:7;s:0:"";}i:1;a:0:{}}})")
            << QByteArray(R"({"n":[{"7":""},{}]})");
        // Only the arrays count towards the depth: 32 of them around N; are read, and one more is
        // refused.
        QTest::newRow("32 levels") << nestedArrays(32) << QByteArray("*");
        // Refusals.
        QTest::newRow("depth 33") << nestedArrays(33) << QByteArray();
        QTest::newRow("object") << QByteArray(R"(a:1:{s:1:"o";O:8:"stdClass":0:{}})")
                                << QByteArray();
        QTest::newRow("custom") << QByteArray(R"(a:1:{s:1:"o";C:3:"Foo":0:{}})") << QByteArray();
        QTest::newRow("reference r")
            << QByteArray(R"(a:2:{s:1:"a";i:1;s:1:"b";r:2;})") << QByteArray();
        QTest::newRow("reference R")
            << QByteArray(R"(a:2:{s:1:"a";i:1;s:1:"b";R:2;})") << QByteArray();
        QTest::newRow("enum") << QByteArray(R"(a:1:{s:1:"e";E:7:"Suit:Up";})") << QByteArray();
        // Five bytes from the opening quote take in abc"; and leave } where the closing quote
        // should be.
        QTest::newRow("length too long")
            << QByteArray(R"(a:1:{s:1:"k";s:5:"abc";})") << QByteArray();
        // After two bytes the decoder stands at c instead of the closing quote.
        QTest::newRow("length too short")
            << QByteArray(R"(a:1:{s:1:"k";s:2:"abc";})") << QByteArray();
        // The length itself fits a signed 64-bit integer, but a single byte of content follows, so
        // it has to be held against the input that is left.
        QTest::newRow("length 2^62")
            << QByteArray(R"(a:1:{s:1:"k";s:4611686018427387904:"a";})") << QByteArray();
        QTest::newRow("count beyond the input")
            << QByteArray(R"(a:3:{s:1:"k";N;})") << QByteArray();
        QTest::newRow("a million elements") << QByteArray("a:1000000:{}") << QByteArray();
        QTest::newRow("count too small") << QByteArray(R"(a:0:{s:1:"k";N;})") << QByteArray();
        QTest::newRow("trailing bytes") << QByteArray(R"(a:1:{s:1:"k";N;}x)") << QByteArray();
        // The top-level map takes string keys only, while the nested arrays in the rows above may
        // have integer keys.
        QTest::newRow("integer key at the top")
            << QByteArray(R"(a:1:{i:0;s:1:"v";})") << QByteArray();
        QTest::newRow("top level an integer") << QByteArray("i:0;") << QByteArray();
        QTest::newRow("top level a string") << QByteArray(R"(s:1:"1";)") << QByteArray();
        // One more than the largest integer accepted in the scalars row.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"(a:1:{s:1:"k";i:9223372036854775808;})") << QByteArray();
        QTest::newRow("integer with plus") << QByteArray(R"(a:1:{s:1:"k";i:+1;})") << QByteArray();
        QTest::newRow("boolean 2") << QByteArray(R"(a:1:{s:1:"k";b:2;})") << QByteArray();
        QTest::newRow("double INF") << QByteArray(R"(a:1:{s:1:"k";d:INF;})") << QByteArray();
        // The largest finite double is about 1.8 * 10^308, so this would turn into infinity, which
        // JSON cannot express.
        QTest::newRow("double 1e400") << QByteArray(R"(a:1:{s:1:"k";d:1e400;})") << QByteArray();
        // Both entries are the same, yet the repeated key alone is ground for refusal; neither
        // value wins.
        QTest::newRow("key twice") << QByteArray(R"(a:2:{s:1:"k";N;s:1:"k";N;})") << QByteArray();
        QTest::newRow("not UTF-8") << QByteArray("a:1:{s:1:\"k\";s:1:\"\xff\";}") << QByteArray();
        QTest::newRow("key a double") << QByteArray(R"(a:1:{d:1.5;N;})") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("cut short") << QByteArray("a:1:{s:1:\"k\";i:1") << QByteArray();
        // 25 bytes of frame and 65512 of content make 65537.
        QTest::newRow("64 KB plus one")
            << attributeMap("s:1:\"k\";s:65512:\"" + QByteArray(65512, 'x') + "\";", 1)
            << QByteArray();
    }

    void decodeMap()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // An empty expectation stands for refusal. That is unambiguous because even an empty map
        // dumps as {}.
        const bool accepted = !expected.isEmpty();
        try {
            const Json value = PhpSerializedDecoder::decodeMap(input);
            QVERIFY2(accepted, "refusal expected");
            if (expected != "*") {
                QCOMPARE(json::dump(value), expected);
            }
            // Written back, the value reads the same.
            QVERIFY(PhpSerializedDecoder::decodeMap(PhpSerializedDecoder::encode(value)) == value);
        } catch (const PhpSerializedFormatException& refusal) {
            // Only the decoder's own exception counts as a refusal; another type would escape this
            // handler and fail the test.
            QVERIFY2(!accepted, refusal.what());
        }
    }

    void sizeLimitIsExact()
    {
        const QByteArray head = "a:1:{s:1:\"k\";s:";
        // 65536 bytes in all: the string fills what the frame leaves.
        const int frame = int(head.size()) + 5 + 2 + 3;
        const QByteArray exact = head + QByteArray::number(65536 - frame) + ":\"" +
                                 QByteArray(65536 - frame, 'x') + "\";}";
        QCOMPARE(exact.size(), 65536);
        QCOMPARE(PhpSerializedDecoder::decodeMap(exact).size(), std::size_t(1));
        QVERIFY_THROWS_EXCEPTION(PhpSerializedFormatException,
                                 PhpSerializedDecoder::decodeMap(QByteArray(exact + ' ')));
    }

    // The largest inputs the decoder sees are read or refused quickly.
    void largeInputsStayFast_data()
    {
        QTest::addColumn<QByteArray>("input");
        QByteArray keys;
        const int count = 4000;
        for (int i = 0; i < count; ++i) {
            // The inner number() gives the digits of the key and its size their count: 42 becomes
            // s:2:"42";N;. All 4000 entries take about 50 KB, so the text stays under the size
            // limit.
            keys += "s:" + QByteArray::number(QByteArray::number(i).size()) + ":\"" +
                    QByteArray::number(i) + "\";N;";
        }
        QTest::newRow("thousands of keys") << attributeMap(keys, count);
        // 10922 letters grow to nine bytes each, 98298 in all, and are cut to 65536. The arrays
        // are never closed, so there are over 7000 levels of openers.
        QTest::newRow("nested arrays to the size cap")
            << QByteArray(65536 / 6, 'a').replace("a", "a:1:{i:0;").left(65536);
        QTest::newRow("a hundred thousand levels") << nestedArrays(100000);
        QTest::newRow("declared length 2^62")
            << QByteArray("a:1:{s:1:\"k\";s:4611686018427387904:\"") + QByteArray(60000, 'x');
    }

    void largeInputsStayFast()
    {
        QFETCH(QByteArray, input);
        ThreadCpuTimer timer;
        timer.start();
        try {
            // Value or refusal, either will do here; what is judged is the time taken to get
            // there.
            PhpSerializedDecoder::decode(input);
        } catch (const PhpSerializedFormatException&) {
        }
        // Generous for the sanitizers; a quadratic pass over these takes seconds.
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    }

    void keepsKeyOrderOfLargeMaps()
    {
        QByteArray keys;
        for (int i = 0; i < 500; ++i) {
            // Keys run down from 499 to 0 while values run up from 0, so key "499" has value 0 and
            // key "0" has 499. A map that sorted its keys would start with "0".
            keys += "s:" + QByteArray::number(QByteArray::number(499 - i).size()) + ":\"" +
                    QByteArray::number(499 - i) + "\";i:" + QByteArray::number(i) + ';';
        }
        const Json value = PhpSerializedDecoder::decodeMap(attributeMap(keys, 500));
        QCOMPARE(value.begin().key(), std::string("499"));
        QCOMPARE(value.at("0").get<int>(), 499);
    }
};

QTEST_GUILESS_MAIN(TestPhpSerializedDecoder)
#include "test_php_serialized_decoder.moc"
