#include "demo_coins.h"
#include "services/thread/thread_gift_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/fake_passport_site.h"
#include "support/login_session_fixture.h"
#include "support/task_runner.h"

#include <QTest>

// Each demo account has coins of its own: what one receives shows in its balance and never in
// the other's, and nobody collects for another account.
class TestDemoCoins final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<LoginSessionFixture> m_login;
    std::unique_ptr<ThreadGiftService> m_service;

    // Signs in with this login cookie and reads the balance and the waiting items' ids.
    QPair<qint64, QStringList> coinsOf(const QString& cookie)
    {
        m_login->signIn(cookie);
        m_service = std::make_unique<ThreadGiftService>(m_forum.client());
        const auto balance = runTask(m_service->getHcoin(true));
        const auto items = runTask(m_service->getReceivableHcoinList());
        if (!balance.isSuccess() || !items.isSuccess()) {
            return {-1, {}};
        }
        QStringList ids;
        for (const HcoinReceivableItem& item : items.data()) {
            ids.append(item.id);
        }
        return {balance.data(), ids};
    }

    static QString puidOf(const QString& cookie) { return cookie.section(QLatin1Char('|'), 0, 0); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_login = std::make_unique<LoginSessionFixture>(m_forum.endpoints());
        m_forum.reset({.cookies = &m_login->session});
        fillDemoCoins(*registerFakeGiftRoutes(m_forum.server(), m_forum.endpoints().forumDomain));
    }

    void cleanup()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_service.reset();
        m_forum.reset();
        m_login.reset();
    }

    void eachAccountReceivesItsOwn()
    {
        const QString first = FakePassportSite::userCookieValue;
        const QString second = FakePassportSite::secondUserCookieValue;
        const QStringList waiting{QStringLiteral("r-1001"), QStringLiteral("r-1002"),
                                  QStringLiteral("r-1003")};
        QCOMPARE(coinsOf(first), qMakePair(qint64(120), waiting));
        QCOMPARE(coinsOf(second), qMakePair(qint64(36), QStringList{QStringLiteral("r-2001")}));

        // Collecting for the first account while the second is signed in is refused and moves
        // nothing; the other's item ids are not the second's to take either.
        QVERIFY(!runTask(m_service->receiveHcoin(waiting, puidOf(first))).isSuccess());
        QVERIFY(!runTask(m_service->receiveHcoin(waiting, puidOf(second))).isSuccess());
        QCOMPARE(coinsOf(first), qMakePair(qint64(120), waiting));

        QVERIFY(runTask(m_service->receiveHcoin(waiting, puidOf(first))).isSuccess());
        QCOMPARE(coinsOf(first), qMakePair(qint64(163), QStringList()));
        QCOMPARE(coinsOf(second), qMakePair(qint64(36), QStringList{QStringLiteral("r-2001")}));
        QVERIFY(runTask(m_service->receiveHcoin({QStringLiteral("r-2001")}, puidOf(second)))
                    .isSuccess());
        QCOMPARE(coinsOf(second), qMakePair(qint64(51), QStringList()));
        QCOMPARE(coinsOf(first), qMakePair(qint64(163), QStringList()));
    }
};

QTEST_MAIN(TestDemoCoins)
#include "test_demo_coins.moc"
