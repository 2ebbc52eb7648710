/*
 * Drives the light, unlight and gift-total actions of a thread page's replies against a fake
 * forum, and checks the state they leave. A test seeds the forum's state and the local light
 * records, opens the model over the three replies, taps a callback the model hands out, and waits
 * until the pending flag drops. Then it compares the model's count, its messages, the requests the
 * server saw and the record in the database. The services reach the model through an AppContext of
 * plain pointers, so the fixture must keep them alive longer than the model.
 */
#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "data/local/app_database.h"
#include "platform/in_memory_secure_store.h"
#include "services/thread/reply_light_action_service.h"
#include "services/thread/reply_light_record_service.h"
#include "services/thread/thread_gift_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/fake_thread_action_routes.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "viewModels/thread/thread_reply_interactions_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kTid = u"5101"_s;
// The sign-in cookie "u=1" makes the puid 1.
const QString kPuid = u"1"_s;
// The owner the light records are kept under. It has to match what the model derives from the
// signed-in puid, or records seeded by a test would not show up as lighted.
const QString kActor = u"puid:1"_s;
// The slash makes this id fail a digits check, although it starts with a real thread id.
const QString kOddPid = u"5101/4"_s;

// Runs a card's callback the way the card does: from a copy, as it may replace the callback.
void tap(const std::function<void()>& callback)
{
    const std::function<void()> copy = callback;
    QVERIFY(copy);
    copy();
}

// Index 0 gives "5101" + "00" + "1", so "5101001"; index 2 gives "5101003".
QString pidOf(int index)
{
    return kTid + u"00"_s + QString::number(index + 1);
}

// The replies of the page: 3, 0 and 2 lights.
SingleReplyFloor replyOf(int index)
{
    // The index must stay within 0 to 2, the bounds of this array. The author puids start at
    // 10250001 and so differ from kPuid: by its own data, no reply looks like the user's.
    static const int lights[] = {3, 0, 2};
    SingleReplyFloor reply;
    reply.pid = pidOf(index);
    reply.count = lights[index];
    reply.meta.author.puid = QString::number(10250001 + index);
    return reply;
}

} // namespace

// Qt Test runs init and cleanup around each test function and also around each data row, so the
// eight rows of lightOutcomes start from fresh services and a fresh database.
class TestThreadReplyInteractionsViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeThreadActionState> m_actions;
    std::shared_ptr<FakeGiftState> m_gifts;
    QTemporaryDir m_dir;
    // Raised before use, so the first run opens lights-1.sqlite and the next lights-2.sqlite. The
    // directory is shared by the whole run; the number keeps the records of one test out of the
    // next.
    int m_databaseIndex = 0;
    std::unique_ptr<AuthSessionManager> m_session;
    CurrentUserIdentityResolver m_resolver;
    std::unique_ptr<CurrentUserIdentityController> m_identity;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<ReplyLightActionService> m_lights;
    std::unique_ptr<ReplyLightRecordService> m_records;
    std::unique_ptr<ThreadGiftService> m_giftService;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<ThreadReplyInteractionsViewModel> m_model;
    // Filled by the connection made in open(), in the order the model asked for the messages.
    QStringList m_messages;

    void signIn()
    {
        AuthCookieEntry cookie;
        cookie.name = u"u"_s;
        cookie.value = kPuid;
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
    }

    // The view model of the page, tracking its three replies.
    ThreadReplyInteractionsViewModel& open()
    {
        // Takes the context as it stands, so init must have provided the services first. A test
        // that needs a record or a signed-out session prepares it before calling this.
        m_model = std::make_unique<ThreadReplyInteractionsViewModel>(*m_context, kTid);
        connect(m_model.get(), &ThreadReplyInteractionsViewModel::messageRequested, this,
                [this](const QString& message) { m_messages.append(message); });
        // The model learns which replies to look up here; the signal is connected beforehand so
        // that no message is missed.
        m_model->trackReplies({pidOf(0), pidOf(1), pidOf(2)});
        return *m_model;
    }

    int lightRequests() const
    {
        int count = 0;
        for (const FakeHttpRequest& request :
             m_forum.server().findRequests(m_forum.endpoints().apiGatewayHost)) {
            // The test on the path adds 1 or 0, so other calls to the same gateway host are left
            // out of the count.
            count += request.path.contains(u"bbslightapi"_s);
        }
        return count;
    }

    // Asks the record service and not the model, so it also works once the model is gone. The
    // result holds the pid itself or is empty.
    QSet<QString> recorded(const QString& pid) const
    {
        return runTask(m_records->findThreadLightedPids(kActor, {pid}, kTid));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_forum.start());
    }

    void init()
    {
        // The fake routes are registered after this reset, and their state objects are new for
        // each run.
        m_forum.reset();
        m_actions =
            registerFakeThreadActionRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_gifts = registerFakeGiftRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        m_identity = std::make_unique<CurrentUserIdentityController>();
        // Bound to the session before the sign-in, so the identity is already following the
        // session when the cookie arrives.
        m_identity->update(m_session.get(), nullptr, &m_resolver);
        signIn();
        m_database = std::make_unique<AppDatabase>(
            m_dir.filePath(u"lights-%1.sqlite"_s.arg(++m_databaseIndex)));
        m_lights = std::make_unique<ReplyLightActionService>(m_forum.client());
        m_records = std::make_unique<ReplyLightRecordService>(m_database->replyLightRecordDao());
        m_giftService = std::make_unique<ThreadGiftService>(m_forum.client());
        m_context = std::make_unique<AppContext>();
        // The context gets raw pointers while the fixture's unique_ptrs keep ownership; cleanup
        // therefore drops the context before the services.
        m_context->provideValue(m_lights.get(), u"ReplyLightActionService"_s);
        m_context->provideValue(m_records.get(), u"ReplyLightRecordService"_s);
        m_context->provideValue(m_giftService.get(), u"ThreadGiftService"_s);
        m_context->provideNotifying(m_identity.get(), u"CurrentUserIdentityController"_s);
        m_messages.clear();
    }

    void cleanup()
    {
        // A test that stopped halfway may have left its gate shut, and the wait below would then
        // run into its timeout.
        if (m_actions->lightGate) {
            m_actions->lightGate->release();
        }
        // Answers and records still on their way land first.
        QTRY_VERIFY(!m_model || m_model->pendingLightPids().isEmpty());
        // Taken down in the reverse order of init: the model first, then the context it was built
        // from, the services, the database under the records, and last the session the identity
        // follows.
        m_model.reset();
        m_context.reset();
        m_giftService.reset();
        m_records.reset();
        m_lights.reset();
        m_database.reset();
        m_identity.reset();
        m_session.reset();
    }

    void lightOutcomes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("unlight");
        // What the local record and the forum know before the tap.
        QTest::addColumn<bool>("recordedBefore");
        QTest::addColumn<bool>("forumLit");
        QTest::addColumn<bool>("forumUnlit");
        QTest::addColumn<bool>("ownReply");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("recordedAfter");

        // The plain case: 3 lights become 4 and a record is written.
        QTest::newRow("light") << 0 << false << false << false << false << false << true << 4
                               << QString() << true;
        // A refusal still teaches the model something: the forum has the light already, so the
        // reply turns lit and is recorded, but the count stays at 3 because the shown number
        // includes it.
        QTest::newRow("light refused as already lit")
            << 0 << false << false << true << false << false << true << 3
            << u"你已经点亮过这个回帖了"_s << true;
        // With unlight false and a record present, the tap on the light button takes the light
        // back, 3 to 2.
        QTest::newRow("cancel a recorded light")
            << 0 << false << true << true << false << false << false << 2 << QString() << false;
        // Taking back a light stops at zero, while the unlight row further down goes from 0 to -1.
        // The two paths must not share one lower limit.
        QTest::newRow("cancel at zero stays zero")
            << 1 << false << true << true << false << false << false << 0 << QString() << false;
        // The local record was out of date. The refusal removes it and leaves the count at 3,
        // since nothing changed on the forum.
        QTest::newRow("cancel what the forum has not lit")
            << 0 << false << true << false << false << false << false << 3 << u"请先点亮后再操作"_s
            << false;
        QTest::newRow("unlight below zero")
            << 1 << true << false << false << false << false << false << -1 << QString() << false;
        // Although refused, the unlight clears the recorded light; the count stays at 2.
        QTest::newRow("unlight twice") << 2 << true << true << false << true << false << false << 2
                                       << u"你已经点灭过这个回帖了"_s << false;
        // The model cannot tell from the reply that it is the user's own, so the refusal comes
        // from the forum.
        QTest::newRow("own reply refused") << 0 << false << false << false << false << true << false
                                           << 3 << u"不能点亮自己的回帖"_s << false;
    }

    void lightOutcomes()
    {
        QFETCH(int, index);
        QFETCH(bool, unlight);
        QFETCH(bool, recordedBefore);
        QFETCH(bool, forumLit);
        QFETCH(bool, forumUnlit);
        QFETCH(bool, ownReply);
        QFETCH(bool, lit);
        QFETCH(int, count);
        QFETCH(QString, message);
        QFETCH(bool, recordedAfter);

        const SingleReplyFloor reply = replyOf(index);
        const QString& pid = reply.pid;
        // The form the fake forum keys its lights by, for example "1|5101|5101001".
        const QString key = kPuid + u'|' + kTid + u'|' + pid;
        if (recordedBefore) {
            runTask(m_records->markLighted(kActor, pid, kTid));
        }
        if (forumLit) {
            m_actions->litReplies.insert(key);
        }
        if (forumUnlit) {
            m_actions->unlitReplies.insert(key);
        }
        if (ownReply) {
            m_actions->replyAuthors.insert(pid, kPuid);
        }
        ThreadReplyInteractionsViewModel& lights = open();
        // A recorded light has to be known to the model before the tap, or the tap would light the
        // reply instead of cancelling.
        QTRY_COMPARE(lights.isLighted(pid), recordedBefore);

        tap(unlight ? lights.unlightTapFor(reply) : lights.lightTapFor(reply));
        QVERIFY(lights.isLightPending(pid));
        // While an answer is awaited the model offers neither callback, so a card drawn now has
        // nothing to tap.
        QVERIFY(!lights.lightTapFor(reply) && !lights.unlightTapFor(reply));
        QTRY_VERIFY(!lights.isLightPending(pid));

        QCOMPARE(lights.isLighted(pid), lit);
        QCOMPARE(lights.effectiveLightCount(reply), count);
        QVERIFY(lights.lightTapFor(reply));
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
        // Holds for the refused rows too: the forum was asked once and the refusal came from its
        // answer.
        QCOMPARE(lightRequests(), 1);
        QCOMPARE(recorded(pid).contains(pid), recordedAfter);
    }

    void signedOutSendsNothing()
    {
        runTask(m_session->clearLoginCookies());
        ThreadReplyInteractionsViewModel& lights = open();
        tap(lights.lightTapFor(replyOf(0)));
        // value() gives an empty string past the end of the list, so a missing message fails the
        // comparison and does not stop the program.
        QCOMPARE(m_messages.value(0), u"请先登录后再点亮"_s);
        tap(lights.unlightTapFor(replyOf(0)));
        QCOMPARE(m_messages.value(1), u"请先登录后再点灭"_s);
        QVERIFY(!lights.isLightPending(pidOf(0)));
        QCOMPARE(lightRequests(), 0);
    }

    void idsThatAreNotDigitsSendNothing()
    {
        ThreadReplyInteractionsViewModel& lights = open();
        // A reply id from the forum that is not all digits.
        SingleReplyFloor odd = replyOf(0);
        odd.pid = kOddPid;
        tap(lights.lightTapFor(odd));
        QCOMPARE(m_messages.value(0), u"点亮失败，请稍后重试。"_s);
        tap(lights.giftTotalRefreshTapFor(odd));
        QCOMPARE(m_messages.value(1), u"参数异常，暂时无法加载收到的礼物。"_s);
        QVERIFY(!lights.isLightPending(kOddPid) && !lights.isGiftTotalRefreshing(kOddPid));
        QCOMPARE(lightRequests(), 0);
        // Wider than the count above: the gateway host saw no request of whatever path.
        QVERIFY(m_forum.server().findRequests(m_forum.endpoints().apiGatewayHost).isEmpty());
    }

    void twoQuickTapsSendOneRequest()
    {
        ThreadReplyInteractionsViewModel& lights = open();
        // Holds back the forum's answer so that both taps fall within the pending time.
        m_actions->lightGate = std::make_shared<FakeAnswerGate>();
        // The chip's callback as the first tap found it, tapped twice.
        const std::function<void()> chip = lights.lightTapFor(replyOf(0));
        chip();
        chip();
        QTRY_COMPARE(lightRequests(), 1);
        m_actions->lightGate->release();
        QTRY_VERIFY(!lights.isLightPending(pidOf(0)));
        // 3 + 1 = 4: the second tap neither added a light nor took the first one back.
        QCOMPARE(lights.effectiveLightCount(replyOf(0)), 4);
        QCOMPARE(lightRequests(), 1);
    }

    void giftTotalRefresh()
    {
        ThreadReplyInteractionsViewModel& gifts = open();
        const SingleReplyFloor reply = replyOf(2);
        const QString& pid = reply.pid;
        m_gifts->addReceivedGifts(kTid, pid, 3);
        // The forum already holds 3 gifts, but the total stays a placeholder until a refresh asks
        // for it.
        QCOMPARE(gifts.giftTotalText(pid), u"--"_s);

        tap(gifts.giftTotalRefreshTapFor(reply));
        QVERIFY(gifts.isGiftTotalRefreshing(pid));
        QTRY_VERIFY(!gifts.isGiftTotalRefreshing(pid));
        QCOMPARE(gifts.giftTotalText(pid), u"3"_s);

        // A refused list keeps the total and says why.
        m_gifts->refusedDetailPages.insert(1);
        tap(gifts.giftTotalRefreshTapFor(reply));
        QTRY_VERIFY(!gifts.isGiftTotalRefreshing(pid));
        QCOMPARE(gifts.giftTotalText(pid), u"3"_s);
        // The list has exactly one entry, so the successful refresh before it said nothing.
        QCOMPARE(m_messages, QStringList{u"收到的礼物暂时无法查看"_s});

        m_gifts->refusedDetailPages.clear();
        // A negative total from the forum is shown as 0.
        m_gifts->reportedTotals.insert(kTid + u'|' + pid, -5);
        tap(gifts.giftTotalRefreshTapFor(reply));
        QTRY_VERIFY(!gifts.isGiftTotalRefreshing(pid));
        QCOMPARE(gifts.giftTotalText(pid), u"0"_s);
    }

    void chainSheetLookupReadsTheRecord()
    {
        runTask(m_records->markLighted(kActor, pidOf(1), kTid));
        const auto lookup = open().lightedPidsLookup();
        // Both ids are asked for and just the recorded one comes back.
        QCOMPARE(runTask(lookup({pidOf(0), pidOf(1)})), QSet<QString>{pidOf(1)});
    }

    void recordWrittenAfterTheModelIsGone()
    {
        ThreadReplyInteractionsViewModel& lights = open();
        m_actions->lightGate = std::make_shared<FakeAnswerGate>();
        tap(lights.lightTapFor(replyOf(0)));
        // The request must have reached the forum before the model goes, so that the answer
        // arrives with no model left.
        QTRY_COMPARE(lightRequests(), 1);

        m_model.reset();
        m_actions->lightGate->release();
        // The record is written by work that outlives the model, so the wait polls the database
        // itself; cleanup has no model to wait on here.
        QTRY_VERIFY(recorded(pidOf(0)).contains(pidOf(0)));
    }
};

QTEST_MAIN(TestThreadReplyInteractionsViewModel)
#include "test_thread_reply_interactions_view_model.moc"
