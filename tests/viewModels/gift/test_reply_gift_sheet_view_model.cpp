#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "platform/in_memory_secure_store.h"
#include "services/thread/thread_gift_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "viewModels/gift/reply_gift_sheet_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kTid = u"600001"_s;
const QString kPid = u"6000010001"_s;
const QString kMe = u"12345678"_s;
const QString kAuthor = u"87654321"_s;
const QString kApiHost = u"api.vizu.test"_s;
const QString kHcoinPath = u"/1/8.0.68/bbsallapi/hcoin/v1/getHcoin"_s;
const QString kGivePath = u"/1/8.0.68/bbsallapi/gift/v1/giveGift"_s;

} // namespace

class TestReplyGiftSheetViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeGiftState> m_state;
    std::unique_ptr<ThreadGiftService> m_service;
    std::unique_ptr<AuthSessionManager> m_session;
    CurrentUserIdentityResolver m_resolver;
    std::unique_ptr<CurrentUserIdentityController> m_identity;
    std::unique_ptr<AppContext> m_context;

    int requests(const QString& path) const
    {
        return int(m_forum.server().findRequests(kApiHost, path).size());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_state = registerFakeGiftRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<ThreadGiftService>(m_forum.client());
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        m_identity = std::make_unique<CurrentUserIdentityController>();
        m_identity->update(m_session.get(), nullptr, &m_resolver);
        AuthCookieEntry cookie;
        cookie.name = u"u"_s;
        cookie.value = kMe + u"|x"_s;
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
        m_context = std::make_unique<AppContext>();
        m_context->provideValue(m_service.get(), u"ThreadGiftService"_s);
        m_context->provideNotifying(m_identity.get(), u"CurrentUserIdentityController"_s);
    }

    void cleanup()
    {
        m_context.reset();
        m_identity.reset();
        m_session.reset();
        m_service.reset();
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed out") << false << kAuthor << kPid << u"请先登录后再送礼"_s;
        QTest::newRow("author without a puid")
            << true << u" "_s << kPid << u"目标用户信息异常，暂时无法送礼"_s;
        QTest::newRow("pid that is not digits")
            << true << kAuthor << u"6000010001/1"_s << u"礼物信息无效，请刷新后重试。"_s;
    }
    void refusedBeforeSending()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, author);
        QFETCH(QString, pid);
        QFETCH(QString, message);
        if (!signedIn) {
            runTask(m_session->clearLoginCookies());
        }
        SingleReplyFloor reply;
        reply.pid = pid;
        reply.meta.author.puid = author;
        ReplyGiftSheetViewModel model(*m_context, kTid, reply);
        QSignalSpy status(&model, &ReplyGiftSheetViewModel::statusRequested);
        runTask(model.giveGift({u"1"_s, QString()}));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().at(0).toString(), message);
        QVERIFY(status.first().at(1).toBool());
        QVERIFY(!model.isBusy());
        QCOMPARE(requests(kGivePath), 0);
        // No balance after a refusal.
        QCOMPARE(requests(kHcoinPath), 0);
    }

    void balanceBeforeTheSheet()
    {
        SingleReplyFloor reply;
        reply.pid = kPid;
        reply.meta.author.puid = kAuthor;
        ReplyGiftSheetViewModel model(*m_context, kTid, reply);
        QVERIFY(model.isAvailable());
        QVERIFY(!runTask(model.loadGifts()));
        QCOMPARE(model.gifts().size(), 4);
        QCOMPARE(model.balanceText(), u"--"_s);
        runTask(model.loadBalance());
        QCOMPARE(model.balanceText(), u"120"_s);
        QCOMPARE(model.initialMessage(), QString());

        AppContext empty;
        ReplyGiftSheetViewModel without(empty, kTid, reply);
        QVERIFY(!without.isAvailable());
    }
};

QTEST_MAIN(TestReplyGiftSheetViewModel)
#include "test_reply_gift_sheet_view_model.moc"
