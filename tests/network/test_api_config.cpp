/*
 * Checks how ApiConfig puts an address together: scheme and host from the endpoints, then a
 * gateway version, the app version and the path. The table rows call the builders while the data
 * is made, and addresses() only compares the results. The other tests change the app version or
 * the endpoints and read the effect back through the same builders.
 */
#include "network/api_config.h"

#include <QTest>

class TestApiConfig final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addresses_data()
    {
        const ApiConfig config(ForumEndpoints::production());
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gateway default version") << config.apiPath(QStringLiteral("topics/788"))
                                                 << "https://api.vizu.com/1/8.0.68/topics/788";
        QTest::newRow("gateway version 3")
            << config.apiPath(QStringLiteral("bbsintapi/vote/v1/getVoteInfo"), QStringLiteral("3"))
            << "https://api.vizu.com/3/8.0.68/bbsintapi/vote/v1/getVoteInfo";
        QTest::newRow("one leading slash dropped") << config.apiPath(QStringLiteral("/topics/788"))
                                                   << "https://api.vizu.com/1/8.0.68/topics/788";
        // "//x" loses one slash and keeps the other, which then follows the separator and gives
        // "8.0.68//x".
        QTest::newRow("only one slash dropped")
            << config.apiPath(QStringLiteral("//x")) << "https://api.vizu.com/1/8.0.68//x";
        // With no version passed, the lite builder puts 3 where the other two put 1.
        QTest::newRow("lite")
            << config.liteApiPath(QStringLiteral("bbsallapi/hcoin/v1/getToReceiveList"))
            << "https://lite-api.vizu.com/3/8.0.68/bbsallapi/hcoin/v1/getToReceiveList";
        QTest::newRow("games")
            << config.gamesApiPath(QStringLiteral("bplapi/inmail/msg/v2/getSchema"))
            << "https://games-api.vizu.com/1/8.0.68/bplapi/inmail/msg/v2/getSchema";
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(address, expected);
    }

    void versionOverride()
    {
        ApiConfig config(ForumEndpoints::production());
        config.setApiVersionOverride(QStringLiteral("  9.1.0 "));
        QCOMPARE(config.apiVersion(), QStringLiteral("9.1.0"));
        QCOMPARE(config.liteApiPath(QStringLiteral("a")),
                 QStringLiteral("https://lite-api.vizu.com/3/9.1.0/a"));
        // A blank override is trimmed to nothing and brings the default back, so it does not leave
        // an empty path segment.
        config.setApiVersionOverride(QStringLiteral("   "));
        QCOMPARE(config.apiVersion(), QStringLiteral("8.0.68"));
        // Set first so that std::nullopt has an override to remove; otherwise the check would pass
        // without any clearing.
        config.setApiVersionOverride(QStringLiteral("2"));
        config.setApiVersionOverride(std::nullopt);
        QCOMPARE(config.apiVersion(), QStringLiteral("8.0.68"));
    }

    void testEndpointsChangeHostsAndScheme()
    {
        const ApiConfig config(
            ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"), QUrl()));
        QCOMPARE(config.gamesApiPath(QStringLiteral("p")),
                 QStringLiteral("http://games-api.vizu.test/1/8.0.68/p"));
    }

    void eachConfigKeepsItsOwnOverride()
    {
        ApiConfig first(ForumEndpoints::production());
        // Built before the first one is changed, so an override kept in shared state would show up
        // in its address.
        const ApiConfig second(ForumEndpoints::production());
        first.setApiVersionOverride(QStringLiteral("9.1.0"));
        QCOMPARE(second.apiPath(QStringLiteral("t")),
                 QStringLiteral("https://api.vizu.com/1/8.0.68/t"));
    }
};

QTEST_APPLESS_MAIN(TestApiConfig)
#include "test_api_config.moc"
