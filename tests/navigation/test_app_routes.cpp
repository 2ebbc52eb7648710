/*
 * Checks the text that AppRoutes builds for locations and the values it parses back out of route
 * parameters. Two data tables feed two small comparing slots: each row calls AppRoutes while the
 * table is filled, turns the outcome into a QString, and stores it beside the expected text.
 * Optional results pass through the text helpers, so a refusal and a location fit the same column.
 * One further slot checks the warnings that go with refused arguments.
 */
#include "navigation/app_routes.h"

#include <QTest>

namespace {

// Stands for an empty optional in the tables. It differs from an empty string, so a builder that
// returned empty text instead of refusing would still fail its row.
const QString none = QStringLiteral("<none>");

QString text(const std::optional<QString>& value)
{
    return value.value_or(none);
}

// The identity's own text carries kind and id together, as in "euid:77", so one comparison catches
// a right number filed under the wrong kind.
QString text(const std::optional<AuthorIdentity>& identity)
{
    return identity ? identity->toString() : none;
}

// Decoding as UTF-8 matters for the row with the Chinese title, whose expected percent codes are
// the UTF-8 bytes.
QString s(const char* value)
{
    return QString::fromUtf8(value);
}

} // namespace

class TestAppRoutes final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The builders run here, during table setup, and the slot below only compares finished
    // strings. A warning logged by a refused row therefore appears before the first row is run.
    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");

        // Padding around ids must not reach the location: " 9 " becomes targetPid=9, just as the
        // tid " 123 " in the row below becomes /thread/123.
        ThreadDetailLocationOptions page3;
        page3.page = 3;
        page3.targetPid = s(" 9 ");
        // Page 0 and a target of spaces both drop out of the query, while the padded euid survives
        // trimmed. The expected query therefore holds onlyEuid and nothing else.
        ThreadDetailLocationOptions blanks;
        blanks.page = 0;
        blanks.targetPid = s("  ");
        blanks.onlyEuid = s(" 1234567890123 ");
        blanks.onlyPuid = s("");
        // Each filter is well formed by itself; the pair is what makes the builder refuse.
        ThreadDetailLocationOptions both;
        both.onlyEuid = s("1234567890123");
        both.onlyPuid = s("12345678");

        QTest::newRow("thread, page 1")
            << text(AppRoutes::threadDetailLocation(s("123"))) << s("/thread/123");
        QTest::newRow("thread, page and target")
            << text(AppRoutes::threadDetailLocation(s(" 123 "), page3))
            << s("/thread/123?page=3&targetPid=9");
        QTest::newRow("thread, blanks left out")
            << text(AppRoutes::threadDetailLocation(s("123"), blanks))
            << s("/thread/123?onlyEuid=1234567890123");
        QTest::newRow("thread, both authors")
            << text(AppRoutes::threadDetailLocation(s("123"), both)) << none;
        // The slash and the question mark must be escaped as %2F and %3F. Left raw, "1/2?x" would
        // read as two path segments followed by a query.
        QTest::newRow("thread, one encoded segment")
            << text(AppRoutes::threadDetailLocation(s("1/2?x"))) << s("/thread/1%2F2%3Fx");
        QTest::newRow("thread path")
            << AppRoutes::threadDetailPathForTid(s(" 42 ")) << s("/thread/42");

        QTest::newRow("user, puid")
            << text(AppRoutes::userHomeLocation(std::nullopt, {std::nullopt, s("12345678")}))
            << s("/user/12345678?idType=puid");
        // With a typed id the digit count is not consulted: "42" is accepted as an euid, although
        // the raw id "12" is refused in invalidArgumentsAreLogged.
        QTest::newRow("user, typed euid of any length")
            << text(AppRoutes::userHomeLocation(std::nullopt, {s(" 42 "), std::nullopt}))
            << s("/user/42?idType=euid");
        // A typed id of spaces counts as absent, so the raw id decides. Its seven digits are
        // inferred to be a puid.
        QTest::newRow("user, blank typed id and raw puid")
            << text(AppRoutes::userHomeLocation(s("1234567"), {s(" "), std::nullopt}))
            << s("/user/1234567?idType=puid");
        QTest::newRow("user, raw euid") << text(AppRoutes::userHomeLocation(s("1234567890123")))
                                        << s("/user/1234567890123?idType=euid");
        QTest::newRow("user, both ids")
            << text(AppRoutes::userHomeLocation(std::nullopt, {s("1234567890123"), s("12345678")}))
            << none;
        // Inference from length has a gap: 7 and 8 digits give a puid and 13 give an euid, but 10
        // give neither, so no location is built.
        QTest::newRow("user, raw ten digits")
            << text(AppRoutes::userHomeLocation(s("1234567890"))) << none;
        QTest::newRow("user, nothing") << text(AppRoutes::userHomeLocation(std::nullopt)) << none;

        // Reply is the default tab and adds no query, which matches the tab parser's fallback for
        // unknown or absent values.
        QTest::newRow("messages, reply")
            << AppRoutes::messagesLocation(MentionTab::reply) << s("/messages");
        QTest::newRow("messages, light")
            << AppRoutes::messagesLocation(MentionTab::light) << s("/messages?tab=light");
        QTest::newRow("messages, private")
            << AppRoutes::messagesLocation(MentionTab::privateMessage)
            << s("/messages?tab=private");
        // The title is trimmed before encoding. "&", "=" and "+" must be escaped, since "&" would
        // otherwise start a new parameter and many readers take "+" for a space. The blank avatar
        // leaves its key out.
        QTest::newRow("conversation, encoded title")
            << AppRoutes::privateMessageDetailLocation(5, s(" 你好 a&b=c+d "), s(" "))
            << s("/messages/5?title=%E4%BD%A0%E5%A5%BD%20a%26b%3Dc%2Bd");
        // The avatar address has a query of its own, so its "?" and "=" are escaped to keep it a
        // single value.
        QTest::newRow("conversation, title and avatar")
            << AppRoutes::privateMessageDetailLocation(5, s("t"), s("https://x.test/a.png?s=1"))
            << s("/messages/5?title=t&avatar=https%3A%2F%2Fx.test%2Fa.png%3Fs%3D1");
        QTest::newRow("edit thread")
            << AppRoutes::editThreadLocation(s(" 77 ")) << s("/compose/thread/edit/77");
    }

    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // Each expected warning has to be announced before the call that logs it. An announced message
    // that never arrives fails the test, so this checks that the warning is emitted as well as its
    // exact wording.
    void invalidArgumentsAreLogged()
    {
        ThreadDetailLocationOptions both;
        both.onlyEuid = s("1234567890123");
        both.onlyPuid = s("12345678");
        QTest::ignoreMessage(QtWarningMsg, "Failed to build the thread location: onlyEuid and "
                                           "onlyPuid are mutually exclusive.");
        QCOMPARE(AppRoutes::threadDetailLocation(s("1"), both), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, "Failed to build the user home location: User home "
                                           "identity must be a valid euid or puid.");
        QCOMPARE(AppRoutes::userHomeLocation(s("12")), std::nullopt);
    }

    // As in builders_data, the parsing happens while rows are added. The lambdas turn numbers and
    // tabs into text so that all parsers can share one pair of columns.
    void parsers_data()
    {
        QTest::addColumn<QString>("parsed");
        QTest::addColumn<QString>("expected");
        const auto page = [](const std::optional<QString>& value) {
            return QString::number(AppRoutes::parseThreadPage(value));
        };
        // Unlike the page parser, which falls back to 1, this one reports failure as an empty
        // optional, shown here as none.
        const auto positive = [](const std::optional<QString>& value) {
            const auto number = AppRoutes::parsePositiveInt(value);
            return number ? QString::number(*number) : none;
        };
        QTest::newRow("page 3") << page(s("3")) << s("3");
        QTest::newRow("page with blanks") << page(s(" 4 ")) << s("4");
        QTest::newRow("page 0") << page(s("0")) << s("1");
        QTest::newRow("page negative") << page(s("-2")) << s("1");
        QTest::newRow("page not a number") << page(s("abc")) << s("1");
        // 99999999999 does not fit a 32-bit int; the expected result is page 1, not a wrapped or
        // clamped number.
        QTest::newRow("page too large") << page(s("99999999999")) << s("1");
        QTest::newRow("page absent") << page(std::nullopt) << s("1");
        QTest::newRow("positive 5") << positive(s("5")) << s("5");
        QTest::newRow("positive 0") << positive(s("0")) << none;
        // The whole text has to be a number: the leading 5 in "5a" is not enough.
        QTest::newRow("positive text") << positive(s("5a")) << none;
        QTest::newRow("positive absent") << positive(std::nullopt) << none;

        QTest::newRow("author, euid only")
            << text(AppRoutes::parseThreadAuthorIdentity(s(" 77 "), s(" "))) << s("euid:77");
        QTest::newRow("author, puid only")
            << text(AppRoutes::parseThreadAuthorIdentity(std::nullopt, s("12345678")))
            << s("puid:12345678");
        QTest::newRow("author, both")
            << text(AppRoutes::parseThreadAuthorIdentity(s("1"), s("2"))) << none;

        QTest::newRow("user, 8 digits inferred")
            << text(AppRoutes::parseUserHomeIdentity(s("12345678"))) << s("puid:12345678");
        QTest::newRow("user, 10 digits inferred")
            << text(AppRoutes::parseUserHomeIdentity(s("1234567890"))) << none;
        // The same ten digits that inference refuses one row earlier pass once the type is named,
        // and the type itself may be padded.
        QTest::newRow("user, 10 digits typed euid")
            << text(AppRoutes::parseUserHomeIdentity(s("1234567890"), s(" euid ")))
            << s("euid:1234567890");
        QTest::newRow("user, typed puid")
            << text(AppRoutes::parseUserHomeIdentity(s(" 42 "), s("puid"))) << s("puid:42");
        QTest::newRow("user, empty type infers")
            << text(AppRoutes::parseUserHomeIdentity(s("1234567890123"), s("")))
            << s("euid:1234567890123");
        // An unknown type refuses the identity and does not fall back to inference, which would
        // have taken these eight digits as a puid.
        QTest::newRow("user, other type")
            << text(AppRoutes::parseUserHomeIdentity(s("12345678"), s("uid"))) << none;
        QTest::newRow("user, blank id")
            << text(AppRoutes::parseUserHomeIdentity(s(" "), s("euid"))) << none;

        // Parsing and then building shows the chosen tab as a location. Reply, unknown and absent
        // all come out as /messages, so these rows can't tell them apart.
        const auto tab = [](const std::optional<QString>& value) {
            return AppRoutes::messagesLocation(AppRoutes::parseMessagesTab(value));
        };
        QTest::newRow("tab light") << tab(s(" light ")) << s("/messages?tab=light");
        QTest::newRow("tab private") << tab(s("private")) << s("/messages?tab=private");
        QTest::newRow("tab reply") << tab(s("reply")) << s("/messages");
        // Tab names are case-sensitive: "Light" is treated as unknown and lands on the default
        // tab.
        QTest::newRow("tab unknown") << tab(s("Light")) << s("/messages");
        QTest::newRow("tab absent") << tab(std::nullopt) << s("/messages");
    }

    void parsers()
    {
        QFETCH(QString, parsed);
        QFETCH(QString, expected);
        QCOMPARE(parsed, expected);
    }
};

QTEST_GUILESS_MAIN(TestAppRoutes)
#include "test_app_routes.moc"
