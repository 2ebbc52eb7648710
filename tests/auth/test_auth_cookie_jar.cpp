/*
 * Checks the cookie jar from input to output: entries go in through fromCookies,
 * fromPersistedValue or fromHeader, are tidied and sorted, and come out as a Cookie header or as
 * the text to store. A jar holds either structured entries or one raw header string, and the
 * stored-form tests settle which of the two a given text becomes. The current time is passed in as
 * an argument, so expiry is judged against one fixed moment and not the machine's clock.
 */
#include "auth/auth_cookie_jar.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Copies its arguments into the fields untouched, so trimming, lower-casing and expiry conversion
// are left to the code under test. The defaults put no restriction on the cookie, so a test spells
// out just the one it is about.
AuthCookieEntry entry(const QString& name, const QString& value,
                      std::optional<QString> domain = std::nullopt,
                      const QString& path = QStringLiteral("/"), bool secure = false,
                      std::optional<qint64> expires = std::nullopt)
{
    AuthCookieEntry e;
    e.name = name;
    e.value = value;
    e.domain = std::move(domain);
    e.path = path;
    e.isSecure = secure;
    e.expiresDateMs = expires;
    return e;
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// In seconds this instant is 1'700'000'000, so the expiry rows can express it in either unit.
const QDateTime now = at(1'700'000'000'000);

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after. The class has no fields, so no test can affect another.
class TestAuthCookieJar final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalisesAndKeepsTheLastEntryPerKey()
    {
        // Entries share a key when name, domain and path agree after tidying. The first and the
        // last both come down to a, forum.example and /, so the last one's value 3 replaces 1. The
        // entry with a blank name is dropped, which leaves two of the four.
        const AuthCookieJar jar = AuthCookieJar::fromCookies({
            entry(QStringLiteral(" a "), QStringLiteral(" 1 "), QStringLiteral(" .Forum.Example ")),
            entry(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("   "),
                  QStringLiteral("x")),
            entry(QStringLiteral("  "), QStringLiteral("dropped")),
            entry(QStringLiteral("a"), QStringLiteral("3"), QStringLiteral("forum.example"),
                  QStringLiteral("/"), false, 5),
        });
        QCOMPARE(jar.entries().size(), 2);
        // Absent domains sort first.
        QCOMPARE(jar.entries().at(0).name, QStringLiteral("b"));
        // A domain of nothing but blanks means no domain at all, not an empty one that could match
        // no host.
        QCOMPARE(jar.entries().at(0).domain, std::nullopt);
        QCOMPARE(jar.entries().at(0).path, QStringLiteral("/x"));
        QCOMPARE(jar.entries().at(1).value, QStringLiteral("3"));
        QCOMPARE(jar.entries().at(1).domain, QStringLiteral("forum.example"));
        // A small positive expiry is read as seconds, so 5 becomes 5000 ms. That is still below
        // 100'000'000'000, the smallest value read as milliseconds, so it is raised to that floor.
        QCOMPARE(jar.entries().at(1).expiresDateMs, 100'000'000'000);
        QVERIFY(AuthCookieJar::fromCookies({entry(QStringLiteral(" "), QString())}).isEmpty());
    }

    void expiry_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("expectedMs");
        QTest::addColumn<bool>("expiredNow");
        // Converted to milliseconds this is exactly now, and a cookie is still valid in the
        // instant it expires.
        QTest::newRow("seconds") << qint64(1'700'000'000) << qint64(1'700'000'000'000) << false;
        // The last value taken as seconds. One more, as in the next row, is taken as milliseconds
        // and stays as it is.
        QTest::newRow("largest seconds")
            << qint64(99'999'999'999) << qint64(99'999'999'999'000) << false;
        QTest::newRow("milliseconds") << qint64(100'000'000'000) << qint64(100'000'000'000) << true;
        // 1'900 seconds would be 1'900'000 ms, which the next load would take for seconds again,
        // so the floor is stored instead. The cookie is long expired either way.
        QTest::newRow("tiny seconds") << qint64(1'900) << qint64(100'000'000'000) << true;
        // Zero and negative values are not scaled or raised to the floor; they stay as given and
        // count as expired.
        QTest::newRow("zero") << qint64(0) << qint64(0) << true;
        QTest::newRow("negative") << qint64(-5) << qint64(-5) << true;
        QTest::newRow("one ms before")
            << qint64(1'699'999'999'999) << qint64(1'699'999'999'999) << true;
    }

    void expiry()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, expectedMs);
        QFETCH(bool, expiredNow);
        const AuthCookieJar jar =
            AuthCookieJar::fromCookies({entry(QStringLiteral("a"), QStringLiteral("1"),
                                              std::nullopt, QStringLiteral("/"), false, stored)});
        // An expired entry stays in the jar; it is left out when a header is built, which the last
        // check below shows.
        QCOMPARE(jar.entries().first().expiresDateMs, expectedMs);
        QCOMPARE(jar.entries().first().isExpiredAt(now), expiredNow);
        QCOMPARE(jar.buildAllCookiesHeader(now).isEmpty(), expiredNow);
    }

    void savedJarsReadBackUnchanged()
    {
        // An expiry in tiny seconds once grew a thousandfold with each save until the cookie
        // was valid again.
        AuthCookieJar jar = AuthCookieJar::fromPersistedValue(
            QStringLiteral("[{\"name\":\"u\",\"value\":\"1\",\"expiresDateMs\":1900}]"));
        // Without the floor the value would go 1'900'000, then 1'900'000'000, then
        // 1'900'000'000'000 over successive loads, and the last of these lies after now. Several
        // rounds are needed because a single one would not reach a valid date.
        for (int save = 0; save < 4; ++save) {
            const AuthCookieJar again = AuthCookieJar::fromPersistedValue(jar.toPersistenceValue());
            // Equality after the first load means the stored form is already settled: reading it
            // again must change nothing.
            QCOMPARE(again, jar);
            jar = again;
        }
        QVERIFY(jar.entries().first().isExpiredAt(now));
    }

    void expiresExactlyNowIsStillValid()
    {
        // The entry is asked directly, without a jar, so the expiry is compared as the exact
        // millisecond given here.
        QVERIFY(!entry(QStringLiteral("a"), QString(), std::nullopt, QStringLiteral("/"), false,
                       now.toMSecsSinceEpoch())
                     .isExpiredAt(now));
    }

    void matching_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("matches");
        // A null string stands for no domain, since the table column can't hold an optional;
        // matching() turns it back into one.
        const QString any;
        QTest::newRow("no domain matches any host")
            << any << "/" << false << "http://elsewhere.example/x" << true;
        QTest::newRow("same host") << "b.example"
                                   << "/" << false << "http://b.example/" << true;
        QTest::newRow("sub-host") << "b.example"
                                  << "/" << false << "http://x.b.example/" << true;
        // The host must equal the domain or end in a dot followed by it. xb.example ends in
        // b.example but has no dot before it, so it is a different site.
        QTest::newRow("suffix without dot") << "b.example"
                                            << "/" << false << "http://xb.example/" << false;
        QTest::newRow("leading dot and case") << " .B.Example"
                                              << "/" << false << "http://X.B.EXAMPLE/" << true;
        QTest::newRow("secure over http") << any << "/" << true << "http://b.example/" << false;
        QTest::newRow("secure over https") << any << "/" << true << "HTTPS://b.example/" << true;
        QTest::newRow("path equal") << any << "/bbs" << false << "http://b.example/bbs" << true;
        QTest::newRow("path below") << any << "/bbs" << false << "http://b.example/bbs/1" << true;
        // The path test is a plain string prefix, with no need for a slash after it, so /bbs
        // covers /bbsx too. The host test above is stricter.
        QTest::newRow("plain prefix") << any << "/bbs" << false << "http://b.example/bbsx" << true;
        QTest::newRow("other path") << any << "/bbs" << false << "http://b.example/b" << false;
        // A URL without a path counts as having the path /; otherwise a cookie for / would miss
        // the bare host.
        QTest::newRow("empty URL path") << any << "/" << false << "http://b.example" << true;
    }

    void matching()
    {
        QFETCH(QString, domain);
        QFETCH(QString, path);
        QFETCH(bool, secure);
        QFETCH(QString, url);
        QFETCH(bool, matches);
        const AuthCookieEntry e =
            entry(QStringLiteral("a"), QStringLiteral("1"),
                  domain.isNull() ? std::nullopt : std::optional<QString>(domain), path, secure);
        // This entry has not been through a jar, so matches() has to cope with the untidied domain
        // by itself, as in the row with the leading blank and dot. The header check below then
        // takes the tidied copy and must agree.
        QCOMPARE(e.matches(QUrl(url), now), matches);
        const AuthCookieJar jar = AuthCookieJar::fromCookies({e});
        QCOMPARE(jar.buildCookieHeaderForUri(QUrl(url), now),
                 matches ? QStringLiteral("a=1") : QString());
    }

    void expiredEntryDoesNotMatch()
    {
        QVERIFY(!entry(QStringLiteral("a"), QString(), std::nullopt, QStringLiteral("/"), false, 1)
                     .matches(QUrl(QStringLiteral("http://b.example/")), now));
    }

    void headerForUrlOrdersByPathThenDomain()
    {
        const AuthCookieJar jar = AuthCookieJar::fromCookies({
            entry(QStringLiteral("short"), QStringLiteral("1"), QStringLiteral("example"),
                  QStringLiteral("/a")),
            entry(QStringLiteral("wide"), QStringLiteral("2"), QStringLiteral("example"),
                  QStringLiteral("/a/b")),
            entry(QStringLiteral("narrow"), QStringLiteral("3"), QStringLiteral("x.example"),
                  QStringLiteral("/a/b")),
            entry(QStringLiteral("empty"), QString(), QStringLiteral("x.example"),
                  QStringLiteral("/a")),
        });
        // For one URL the longer path goes first, and among equal paths the longer domain: /a/b
        // puts narrow (x.example) before wide (example), then /a does the same with empty and
        // short. A cookie with an empty value is still sent, as its name and an equals sign.
        QCOMPARE(jar.buildCookieHeaderForUri(QUrl(QStringLiteral("http://x.example/a/b/c")), now),
                 QStringLiteral("narrow=3; wide=2; empty=; short=1"));
        // The all-cookies header keeps jar order: domain, then the longer path, then the name.
        QCOMPARE(jar.buildAllCookiesHeader(now),
                 QStringLiteral("wide=2; short=1; narrow=3; empty="));
        // None of these cookies is secure, so excluding secure ones must leave the header the
        // same.
        QCOMPARE(jar.buildAllCookiesHeader(now, AuthCookieJar::SecureCookies::Exclude),
                 jar.buildAllCookiesHeader(now));
    }

    void allCookiesHeaderCanLeaveOutSecureCookies()
    {
        const AuthCookieJar jar =
            AuthCookieJar::fromCookies({entry(QStringLiteral("s"), QStringLiteral("1"),
                                              std::nullopt, QStringLiteral("/"), true),
                                        entry(QStringLiteral("p"), QStringLiteral("2"))});
        // Domain and path are equal here, so the name decides and p comes before s although it was
        // added second. Secure cookies are included unless the caller asks otherwise.
        QCOMPARE(jar.buildAllCookiesHeader(now), QStringLiteral("p=2; s=1"));
        QCOMPARE(jar.buildAllCookiesHeader(now, AuthCookieJar::SecureCookies::Exclude),
                 QStringLiteral("p=2"));
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("allCookiesHeader");
        QTest::addColumn<bool>("raw");
        // List items that are not objects, or have no name, are skipped without spoiling the rest,
        // so only u survives.
        QTest::newRow("versioned object")
            << "{\"schemaVersion\":1,\"cookies\":[{\"name\":\"u\",\"value\":\"1\",\"domain\":\"."
               "Vizu.com\","
               "\"path\":\"\",\"isSecure\":\"yes\",\"isHttpOnly\":true,\"expiresDateMs\":null},7,"
               "{\"value\":\"no name\"}]}"
            << "u=1" << false;
        // A missing value reads as empty, while a value of the wrong type, as in a later row,
        // turns the whole text into a raw header.
        QTest::newRow("bare array") << "[{\"name\":\"a\",\"value\":\"1\"},{\"name\":\"b\"}]"
                                    << "a=1; b=" << false;
        // The header can't show how the fraction was treated; storedEntryIsNormalised checks the
        // exact number.
        QTest::newRow("fractional expiry truncated")
            << "[{\"name\":\"a\",\"value\":\"1\",\"expiresDateMs\":1700000000.9}]"
            << "a=1" << false;
        // An empty list is a valid structured jar with no cookies, so it is not raw. The objects
        // below have no cookies list and are kept as raw text, character for character.
        QTest::newRow("empty array") << "[]"
                                     << "" << false;
        QTest::newRow("empty object is raw") << "{}"
                                             << "{}" << true;
        QTest::newRow("object with only a version is raw") << "{\"schemaVersion\":1}"
                                                           << "{\"schemaVersion\":1}" << true;
        QTest::newRow("number value makes it raw") << "[{\"name\":\"a\",\"value\":5}]"
                                                   << "[{\"name\":\"a\",\"value\":5}]" << true;
        QTest::newRow("cookies not a list is raw") << "{\"cookies\":\"a=1\"}"
                                                   << "{\"cookies\":\"a=1\"}" << true;
        QTest::newRow("bare header") << "  a=1; b=2 "
                                     << "a=1; b=2" << true;
        QTest::newRow("blank") << "   "
                               << "" << false;
    }

    void storedForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, allCookiesHeader);
        QFETCH(bool, raw);
        const AuthCookieJar jar = AuthCookieJar::fromPersistedValue(stored);
        QCOMPARE(jar.buildAllCookiesHeader(now), allCookiesHeader);
        QCOMPARE(jar.rawHeader().has_value(), raw);
        // The two forms exclude each other: a jar with entries has no raw header.
        QVERIFY(!jar.hasEntries() || !raw);
        QCOMPARE(jar.isEmpty(), allCookiesHeader.isEmpty());
    }

    void storedEntryIsNormalised()
    {
        const AuthCookieJar jar = AuthCookieJar::fromPersistedValue(
            QStringLiteral("{\"cookies\":[{\"name\":\" u \",\"value\":\" 1 \",\"domain\":\" "
                           ".Vizu.com\",\"path\":\"bbs\",\"isSecure\":true,\"isHttpOnly\":1,"
                           "\"expiresDateMs\":1700000000.9}]}"));
        QCOMPARE(jar.entries().size(), 1);
        const AuthCookieEntry& e = jar.entries().first();
        QCOMPARE(e.name, QStringLiteral("u"));
        QCOMPARE(e.value, QStringLiteral("1"));
        QCOMPARE(e.domain, QStringLiteral("vizu.com"));
        QCOMPARE(e.path, QStringLiteral("/bbs"));
        QVERIFY(e.isSecure);
        // Flags must be real JSON booleans; the number 1 does not count as true.
        QVERIFY(!e.isHttpOnly);
        // The fraction is cut off before seconds become milliseconds. Scaling first would give
        // 1'700'000'000'900.
        QCOMPARE(e.expiresDateMs, 1'700'000'000'000);
        QCOMPARE(AuthCookieJar::fromPersistedValue(std::nullopt), AuthCookieJar());
    }

    void persistenceValueRoundTrips()
    {
        // An empty jar has no stored form, so there is no text to write for it.
        QCOMPARE(AuthCookieJar().toPersistenceValue(), std::nullopt);
        // The text is compared character by character, so the field order, the explicit nulls and
        // the lack of spaces are part of the stored format.
        QCOMPARE(AuthCookieJar::fromCookies({entry(QStringLiteral("a"), QStringLiteral("1"))})
                     .toPersistenceValue(),
                 QStringLiteral("{\"schemaVersion\":1,\"cookies\":[{\"name\":\"a\",\"value\":"
                                "\"1\",\"domain\":null,\"path\":\"/\",\"isSecure\":false,"
                                "\"isHttpOnly\":false,\"expiresDateMs\":null}]}"));
        const AuthCookieJar jar = AuthCookieJar::fromCookies(
            {entry(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("vizu.com"),
                   QStringLiteral("/x"), true, 1'700'000'000)});
        // The seconds given above were converted when the jar was built, so the text already holds
        // milliseconds and reads back equal.
        QCOMPARE(AuthCookieJar::fromPersistedValue(jar.toPersistenceValue()), jar);
        QCOMPARE(AuthCookieJar::fromHeader(QStringLiteral(" a=1 ")).toPersistenceValue(),
                 QStringLiteral("a=1"));
    }

    void rawHeaderJar()
    {
        const AuthCookieJar jar = AuthCookieJar::fromPersistedValue(QStringLiteral("a=1; b=2"));
        QCOMPARE(jar.buildAllCookiesHeader(now), QStringLiteral("a=1; b=2"));
        // A raw header says nothing about domain, path or the Secure flag, so the jar can't match
        // it to a URL and gives nothing, even over https.
        QCOMPARE(jar.buildCookieHeaderForUri(QUrl(QStringLiteral("https://bbs.vizu.com/")), now),
                 QString());
        QVERIFY(jar.containsCookieNamed(QStringLiteral("a")));
        QVERIFY(jar.containsCookieNamed(QStringLiteral(" b ")));
        QVERIFY(!jar.containsCookieNamed(QStringLiteral("c")));
        // A part without an equals sign is not a cookie, so c is not found although the text
        // contains it.
        QVERIFY(!AuthCookieJar::fromHeader(QStringLiteral("=1; c"))
                     .containsCookieNamed(QStringLiteral("c")));
        QVERIFY(AuthCookieJar::fromHeader(QStringLiteral("   ")).isEmpty());
    }

    void containsCookieNamedInEntries()
    {
        const AuthCookieJar jar =
            AuthCookieJar::fromCookies({entry(QStringLiteral("Us"), QStringLiteral("1"))});
        QVERIFY(jar.containsCookieNamed(QStringLiteral("Us")));
        QVERIFY(!jar.containsCookieNamed(QStringLiteral("us")));
        // A blank name is trimmed to nothing and finds nothing. Names are otherwise compared with
        // their letter case, unlike domains.
        QVERIFY(!jar.containsCookieNamed(QStringLiteral("  ")));
    }
};

// Runs without a GUI application. The moc file has to be included after the class, since a
// Q_OBJECT class declared in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestAuthCookieJar)
#include "test_auth_cookie_jar.moc"
