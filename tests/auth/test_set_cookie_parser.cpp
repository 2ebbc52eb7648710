/*
 * Checks the cookie line parser from raw bytes to a computed expiry. One group of tests parses
 * whole lines and looks at the fields, or at the empty result for lines that must be refused.
 * Another gives the parsed cookie a fixed current time and compares the moment it expires, and the
 * last one feeds date texts straight to the date parser. The table tests pair a _data() slot with
 * the slot of the same name, which runs once per row. No state is shared between tests.
 */
#include "auth/set_cookie_parser.h"

#include <QTest>
#include <QTimeZone>

#include <limits>
#include <optional>

// Lets QTest carry the optional through a data column, since columns are stored as QVariant
// values.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestSetCookieParser final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attributes()
    {
        // The line exercises the tidying as well as the fields: the spaces around "token" and
        // after "a=b" go, the second equals sign stays in the value, and ".Vizu.COM" becomes
        // "vizu.com".
        const auto cookie = SetCookie::parse(
            "token = a=b ; Domain=.Vizu.COM; Path=/bbs; Max-Age=60; Secure; HttpOnly; "
            "Expires=Wed, 21 Oct 2015 07:28:00 GMT; SameSite=Lax");
        QVERIFY(cookie);
        QCOMPARE(cookie->name, QStringLiteral("token"));
        QCOMPARE(cookie->value, QStringLiteral("a=b"));
        QCOMPARE(cookie->domain, QStringLiteral("vizu.com"));
        QCOMPARE(cookie->path, QStringLiteral("/bbs"));
        QCOMPARE(cookie->maxAgeSeconds, 60);
        QVERIFY(cookie->isSecure);
        QVERIFY(cookie->isHttpOnly);
        QCOMPARE(cookie->expires, QDateTime(QDate(2015, 10, 21), QTime(7, 28), QTimeZone::utc()));
    }

    void rejectedLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no equals sign") << QByteArray("token; Path=/");
        QTest::newRow("empty name") << QByteArray(" =1; Path=/");
        // A line break inside the line refuses the whole cookie rather than cutting the value at
        // "1".
        QTest::newRow("control character") << QByteArray("a=1\r\nInjected: yes");
        QTest::newRow("empty line") << QByteArray();
        QTest::newRow("domain with two leading dots") << QByteArray("a=1; Domain=..vizu.com");
    }

    void rejectedLines()
    {
        QFETCH(QByteArray, line);
        QVERIFY(!SetCookie::parse(line));
    }

    void ignoredAttributes()
    {
        // A bad attribute costs only itself: the cookie survives, and the field stays unset as if
        // the attribute had not been sent. An empty value after "a=" is accepted too.
        const auto cookie = SetCookie::parse("a=; Path=relative; Domain=; Max-Age=soon; "
                                             "Expires=never");
        QVERIFY(cookie);
        QCOMPARE(cookie->value, QString());
        QCOMPARE(cookie->path, std::nullopt);
        QCOMPARE(cookie->domain, std::nullopt);
        QCOMPARE(cookie->maxAgeSeconds, std::nullopt);
        QCOMPARE(cookie->expires, std::nullopt);
        // A negative age is a real value and must stay apart from an unreadable one, because
        // expiry treats it as a deletion.
        QCOMPARE(SetCookie::parse("a=1; Max-Age=-1")->maxAgeSeconds, -1);
    }

    void expiry_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<qint64>>("expiresAtMs");
        // Must equal the time passed in expiry(), or the rows based on Max-Age no longer match.
        const qint64 now = 1'700'000'000'000;
        const qint64 date =
            QDateTime(QDate(2037, 10, 21), QTime(7, 28), QTimeZone::utc()).toMSecsSinceEpoch();
        QTest::newRow("session cookie") << QByteArray("a=1") << std::optional<qint64>();
        QTest::newRow("max age") << QByteArray("a=1; Max-Age=60")
                                 << std::optional<qint64>(now + 60'000);
        QTest::newRow("expires") << QByteArray("a=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT")
                                 << std::optional<qint64>(date);
        QTest::newRow("max age wins")
            << QByteArray("a=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT; Max-Age=5")
            << std::optional<qint64>(now + 5000);
        // Deletion is reported as 0, the epoch, and not as the current time, so it is in the past
        // for any later clock.
        QTest::newRow("zero age deletes")
            << QByteArray("a=1; Max-Age=0") << std::optional<qint64>(0);
        QTest::newRow("negative age deletes")
            << QByteArray("a=1; Max-Age=-1; Expires=Wed, 21 Oct 2037 07:28:00 GMT")
            << std::optional<qint64>(0);
        // The age does not fit in 64 bits, so the result is the last whole second after now that
        // does: 1700000000000 + 9223370336854775000 = 9223372036854775000, which is 807 ms below
        // the maximum.
        QTest::newRow("huge age is capped")
            << QByteArray("a=1; Max-Age=99999999999999999999")
            << std::optional<qint64>(now +
                                     (std::numeric_limits<qint64>::max() - now) / 1000 * 1000);
    }

    void expiry()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<qint64>, expiresAtMs);
        QCOMPARE(SetCookie::parse(line)->expiresAtMs(1'700'000'000'000), expiresAtMs);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime date(QDate(2015, 10, 21), QTime(7, 28, 5), QTimeZone::utc());
        QTest::newRow("rfc 1123") << "Wed, 21 Oct 2015 07:28:05 GMT" << date;
        QTest::newRow("dashes, two-digit year") << "Wednesday, 21-Oct-15 07:28:05 GMT" << date;
        QTest::newRow("asctime") << "Wed Oct 21 07:28:05 2015" << date;
        QTest::newRow("no time") << "Wed, 21 Oct 2015" << QDateTime();
        QTest::newRow("day out of range") << "Wed, 32 Oct 2015 07:28:05 GMT" << QDateTime();
        QTest::newRow("hour out of range") << "Wed, 21 Oct 2015 24:28:05 GMT" << QDateTime();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // An unreadable date gives no value, which is mapped to a null QDateTime so that good and
        // bad rows share one column type.
        QCOMPARE(SetCookie::parseCookieDate(text).value_or(QDateTime()), expected);
    }
};

QTEST_GUILESS_MAIN(TestSetCookieParser)
#include "test_set_cookie_parser.moc"
