/*
 * Checks how a user identity of kind puid or euid is derived from bare text, from a pair of typed
 * values or from an Author record, and how Author is read from JSON. An identity is a kind plus
 * trimmed text that is not blank. Bare text is sorted by its length, while typed values keep the
 * kind they came with. Input that fits no identity gives an empty optional, but the direct
 * factories and the JSON reader throw.
 */
#include "models/author_identity.h"

#include <QTest>

namespace {

// A null pointer means absent, while "  " stays a present but blank text. fromTyped() is tested
// with both.
std::optional<QString> opt(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class TestAuthorIdentity final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After trimming, the digit count decides: 7 to 9 digits give a puid and 13 or more a euid.
    // The lengths tested on either side of these ranges, 6, 10 and 12, give nothing. Results are
    // written as kind:value, with an empty text for no identity.
    void inferRules_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("6 digits") << "123456"
                                  << "";
        QTest::newRow("7 digits") << "1234567"
                                  << "puid:1234567";
        QTest::newRow("9 digits") << "123456789"
                                  << "puid:123456789";
        QTest::newRow("10 digits") << "1234567890"
                                   << "";
        QTest::newRow("12 digits") << "123456789012"
                                   << "";
        QTest::newRow("13 digits") << "1234567890123"
                                   << "euid:1234567890123";
        // This number is above the maximum of qint64, so the digits have to be handled as text.
        QTest::newRow("20 digits") << "12345678901234567890"
                                   << "euid:12345678901234567890";
        QTest::newRow("blanks around") << "  12345678 "
                                       << "puid:12345678";
        QTest::newRow("letter inside") << "1234a678"
                                       << "";
        QTest::newRow("sign") << "-12345678"
                              << "";
        // These are digits in Unicode, and QChar::isDigit() accepts them, but only ASCII 0 to 9
        // count here.
        QTest::newRow("full-width digits") << "１２３４５６７８"
                                           << "";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void inferRules()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const auto identity = AuthorIdentity::infer(input);
        QCOMPARE(identity ? identity->toString() : QString(), expected);
    }

    void inferAbsent() { QCOMPARE(AuthorIdentity::infer(std::nullopt), std::nullopt); }

    // The euid comes first and the puid second, and exactly one may be non-blank. Two values are
    // ambiguous and give nothing, just as none does. The length rules do not apply: "7" is a valid
    // euid because its kind is given.
    void fromTypedRules()
    {
        QCOMPARE(AuthorIdentity::fromTyped(opt("  "), opt(" 42 ")),
                 AuthorIdentity::puid(QStringLiteral("42")));
        QCOMPARE(AuthorIdentity::fromTyped(opt("7"), opt(nullptr)),
                 AuthorIdentity::euid(QStringLiteral("7")));
        QCOMPARE(AuthorIdentity::fromTyped(opt("7"), opt("8")), std::nullopt);
        QCOMPARE(AuthorIdentity::fromTyped(opt(nullptr), opt(nullptr)), std::nullopt);
    }

    // A blank value throws rather than making an empty identity; otherwise the factories trim.
    void blankFactoryFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AuthorIdentity::puid(QStringLiteral(" ")));
        QCOMPARE(AuthorIdentity::euid(QStringLiteral(" 9 ")).value(), QStringLiteral("9"));
    }

    // The euid wins as soon as the author has one, and the puid is used only without it.
    // identityOfKind() still reaches the puid when both are set.
    void preferredIdentityRules()
    {
        Author author;
        author.puid = QStringLiteral("12345678");
        QCOMPARE(preferredIdentity(author), AuthorIdentity::puid(QStringLiteral("12345678")));
        author.euid = QStringLiteral("1234567890123");
        QCOMPARE(preferredIdentity(author), AuthorIdentity::euid(QStringLiteral("1234567890123")));
        QCOMPARE(identityOfKind(author, AuthorIdentityKind::puid),
                 AuthorIdentity::puid(QStringLiteral("12345678")));
        QCOMPARE(preferredIdentity(Author{}), std::nullopt);
    }

    // The service value may be a JSON number, and it is stored as text so that it compares with an
    // identity. The kind counts too: the same digits as a euid do not match, since this author has
    // only a puid.
    void numericPuidMatches()
    {
        const Author author =
            Author::forReply(json::parse("{\"puid\":12345678,\"puname\":\"甲\"}"));
        QCOMPARE(author.puid, QStringLiteral("12345678"));
        QVERIFY(AuthorIdentity::puid(QStringLiteral("12345678")).matchesAuthor(author));
        QVERIFY(!AuthorIdentity::euid(QStringLiteral("12345678")).matchesAuthor(author));
    }

    // Names and adminsInfo keep their blanks, unlike identities. With an empty object the texts
    // are empty, while adminsInfo is absent.
    void readAuthor()
    {
        const Author author = Author::forThread(
            json::parse("{\"puid\":\"1\",\"puname\":\" 名字 \",\"euid\":\"2\","
                        "\"header\":\"https://img.example/a.png\",\"adminsInfo\":\" x \","
                        "\"isAdmin\":\"1\",\"url\":\"https://u.example/1\"}"));
        QCOMPARE(author.puname, QStringLiteral(" 名字 "));
        QCOMPARE(author.header, QUrl(QStringLiteral("https://img.example/a.png")));
        QCOMPARE(author.adminsInfo, std::optional<QString>(QStringLiteral(" x ")));

        const Author empty = Author::forReply(Json::object());
        QVERIFY(empty.puid.isEmpty() && empty.header.isEmpty() && !empty.adminsInfo);
    }

    void malformedAuthorFails_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("bad header") << "{\"header\":\"http://[::1\"}";
        QTest::newRow("bad url") << "{\"url\":\"http://[::1\"}";
        QTest::newRow("adminsInfo not text") << "{\"adminsInfo\":1}";
    }
    void malformedAuthorFails()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 Author::forReply(json::parse(json.toUtf8())));
    }
};

QTEST_APPLESS_MAIN(TestAuthorIdentity)
#include "test_author_identity.moc"
