#include "network/api_config.h"

#include <QTest>

class TestApiConfig final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ApiConfig::setEndpoints(ForumEndpoints::production());
        ApiConfig::setApiVersionOverride(std::nullopt);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gateway default version") << ApiConfig::apiPath(QStringLiteral("topics/788"))
                                                 << "https://api.vizu.com/1/8.0.68/topics/788";
        QTest::newRow("gateway version 3")
            << ApiConfig::apiPath(QStringLiteral("bbsintapi/vote/v1/getVoteInfo"),
                                  QStringLiteral("3"))
            << "https://api.vizu.com/3/8.0.68/bbsintapi/vote/v1/getVoteInfo";
        QTest::newRow("one leading slash dropped")
            << ApiConfig::apiPath(QStringLiteral("/topics/788"))
            << "https://api.vizu.com/1/8.0.68/topics/788";
        QTest::newRow("only one slash dropped")
            << ApiConfig::apiPath(QStringLiteral("//x")) << "https://api.vizu.com/1/8.0.68//x";
        QTest::newRow("lite")
            << ApiConfig::liteApiPath(QStringLiteral("bbsallapi/hcoin/v1/getToReceiveList"))
            << "https://lite-api.vizu.com/3/8.0.68/bbsallapi/hcoin/v1/getToReceiveList";
        QTest::newRow("games")
            << ApiConfig::gamesApiPath(QStringLiteral("bplapi/inmail/msg/v2/getSchema"))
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
        ApiConfig::setApiVersionOverride(QStringLiteral("  9.1.0 "));
        QCOMPARE(ApiConfig::apiVersion(), QStringLiteral("9.1.0"));
        QCOMPARE(ApiConfig::liteApiPath(QStringLiteral("a")),
                 QStringLiteral("https://lite-api.vizu.com/3/9.1.0/a"));
        ApiConfig::setApiVersionOverride(QStringLiteral("   "));
        QCOMPARE(ApiConfig::apiVersion(), QStringLiteral("8.0.68"));
        ApiConfig::setApiVersionOverride(QStringLiteral("2"));
        ApiConfig::setApiVersionOverride(std::nullopt);
        QCOMPARE(ApiConfig::apiVersion(), QStringLiteral("8.0.68"));
    }

    void testEndpointsChangeHostsAndScheme()
    {
        ApiConfig::setEndpoints(
            ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"), QUrl()));
        QCOMPARE(ApiConfig::gamesApiPath(QStringLiteral("p")),
                 QStringLiteral("http://games-api.vizu.test/1/8.0.68/p"));
    }
};

QTEST_APPLESS_MAIN(TestApiConfig)
#include "test_api_config.moc"
