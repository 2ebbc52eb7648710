/*
 * Pins down how loosely typed JSON values become bool, integer, text, map and time. The scalar
 * readers are lenient: a value they cannot use gives a fallback and no exception. parseMap() and
 * the time reader are strict and throw, the first on a wrong type and the second on a time out of
 * range. The nullable variants keep JSON null apart from a value that is present but unreadable.
 */
#include "models/model_parsing.h"

#include <QTest>

using namespace model_parsing;

class TestModelParsing final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where a rule decides the result, the fallback is set to the opposite of the expected value,
    // so returning the fallback by mistake fails the row. In the last three rows the fallback
    // itself is the expected result.
    void parseBoolRules_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << false << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("text TRUE") << "\"TRUE\"" << false << true;
        QTest::newRow("text 1") << "\"1\"" << false << true;
        // Text is compared without trimming but ignoring case, so "TRUE" is true and " 1" is
        // false. Text that is not recognised means false, not the fallback.
        QTest::newRow("text 1 with blank") << "\" 1\"" << true << false;
        QTest::newRow("text true with blank") << "\" true\"" << true << false;
        QTest::newRow("text yes") << "\"yes\"" << true << false;
        QTest::newRow("text 0") << "\"0\"" << true << false;
        QTest::newRow("number 2") << "2" << false << true;
        QTest::newRow("number 0") << "0" << true << false;
        QTest::newRow("number 0.0") << "0.0" << true << false;
        // Any number other than zero is true. Converting to an integer first would turn -0.5 into
        // 0 and give false.
        QTest::newRow("number -0.5") << "-0.5" << false << true;
        QTest::newRow("null gives fallback") << "null" << true << true;
        QTest::newRow("list gives fallback") << "[1]" << true << true;
        QTest::newRow("map gives fallback") << "{}" << false << false;
    }
    void parseBoolRules()
    {
        QFETCH(QString, json);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QCOMPARE(parseBool(json::parse(json.toUtf8()), fallback), expected);
    }

    // The function below passes -1 as the fallback, so -1 in a row means "not readable". Text may
    // have blanks around it, a sign and a 0x prefix, but no fraction.
    void parseIntRules_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << "42" << qint64(42);
        QTest::newRow("text 42") << "\"42\"" << qint64(42);
        QTest::newRow("text -7") << "\"-7\"" << qint64(-7);
        QTest::newRow("text +7 with blanks") << "\" +7 \"" << qint64(7);
        QTest::newRow("text hex") << "\"0x1F\"" << qint64(31);
        QTest::newRow("text negative hex") << "\"-0xff\"" << qint64(-255);
        QTest::newRow("text 4.5 gives fallback") << "\"4.5\"" << qint64(-1);
        QTest::newRow("text empty gives fallback") << "\"\"" << qint64(-1);
        QTest::newRow("text sign only gives fallback") << "\"-\"" << qint64(-1);
        // One above the qint64 maximum. Text that overflows gives the fallback, whereas the number
        // 1e300 further down is clamped to the maximum.
        QTest::newRow("text overflow gives fallback") << "\"9223372036854775808\"" << qint64(-1);
        // The lowest value must be readable although its magnitude, 9223372036854775808, does not
        // fit in a positive qint64. Reading the digits first and negating afterwards in qint64
        // would lose it.
        QTest::newRow("text min") << "\"-9223372036854775808\""
                                  << std::numeric_limits<qint64>::min();
        // Real numbers are cut toward zero: 4.9 gives 4 and -4.9 gives -4, not -5.
        QTest::newRow("number 4.9") << "4.9" << qint64(4);
        QTest::newRow("number -4.9") << "-4.9" << qint64(-4);
        QTest::newRow("huge number clamps") << "1e300" << std::numeric_limits<qint64>::max();
        QTest::newRow("true gives fallback") << "true" << qint64(-1);
        QTest::newRow("null gives fallback") << "null" << qint64(-1);
        QTest::newRow("list gives fallback") << "[1]" << qint64(-1);
    }
    void parseIntRules()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        QCOMPARE(parseInt(json::parse(json.toUtf8()), -1), expected);
    }

    // Only null gives an empty optional here. Unreadable text and a bool give 0, so a caller
    // cannot tell "abc" from a real 0.
    void parseNullableIntRules()
    {
        QCOMPARE(parseNullableInt(Json("abc")), std::optional<qint64>(0));
        QCOMPARE(parseNullableInt(Json()), std::nullopt);
        QCOMPARE(parseNullableInt(Json("12")), std::optional<qint64>(12));
        QCOMPARE(parseNullableInt(Json(true)), std::optional<qint64>(0));
    }

    void parseStringRules_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null gives empty") << "null"
                                          << "";
        QTest::newRow("number 0") << "0"
                                  << "0";
        QTest::newRow("integer 12") << "12"
                                    << "12";
        // The fraction stays visible: 12.0 becomes "12.0" and not "12", so an id sent as a real
        // number differs from the same id sent as an integer.
        QTest::newRow("fraction 12.0") << "12.0"
                                       << "12.0";
        QTest::newRow("fraction 0.5") << "0.5"
                                      << "0.5";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("text kept untrimmed") << "\" 你好 \""
                                             << " 你好 ";
        QTest::newRow("empty text") << "\"\""
                                    << "";
        // The unsigned 64-bit maximum, which would turn negative if it passed through qint64.
        QTest::newRow("big unsigned") << "18446744073709551615"
                                      << "18446744073709551615";
    }
    void parseStringRules()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(parseString(json::parse(json.toUtf8())), expected);
    }

    void parseStringFallbackAndNullable()
    {
        QCOMPARE(parseString(Json(), QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(parseNullableString(Json()), std::nullopt);
        QCOMPARE(parseNullableString(Json(7)), std::optional<QString>(QStringLiteral("7")));
    }

    void parseMapRules()
    {
        const Json map = json::parse("{\"b\":1,\"a\":2}");
        // Comparing addresses shows that the map is returned by reference and not copied. The
        // caller's object must therefore outlive the result.
        QCOMPARE(&parseMap(map), &map);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseMap(Json::array()));
        // Text that happens to contain JSON is still text; it is not parsed a second time.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseMap(Json("{}")));
        try {
            parseMap(Json(1));
        } catch (const std::invalid_argument& e) {
            QVERIFY(QByteArray(e.what()).contains("Expected a JSON object map."));
        }
    }

    // Milliseconds may arrive as text, and null means 0, the epoch. The result is in local time,
    // which changes how it is shown but not the instant, so the tests compare milliseconds since
    // the epoch. A value beyond the accepted range throws.
    void parseDateTimeRules()
    {
        const QDateTime time = parseDateTimeFromMilliseconds(Json("1700000000000"));
        QCOMPARE(time.toMSecsSinceEpoch(), qint64(1700000000000));
        QCOMPARE(time.timeSpec(), Qt::LocalTime);
        QCOMPARE(parseDateTimeFromMilliseconds(Json()).toMSecsSinceEpoch(), qint64(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 parseDateTimeFromMilliseconds(Json(8'640'000'000'000'001)));
    }
};

QTEST_APPLESS_MAIN(TestModelParsing)
#include "test_model_parsing.moc"
