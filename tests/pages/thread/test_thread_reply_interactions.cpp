/*
 * Drives the like and gift-total actions on thread replies through a real page, against a fake
 * forum shared by the whole class. A test seeds the fake's state and the local light record, opens
 * the thread, taps a card's callback or its chip, then compares the card, the snack bar, the
 * requests received and the record. The forum's routes are registered once in initTestCase, and
 * init puts their shared state back before a test or data row. Seeding has to come before
 * openThread, because the record is what a freshly loaded card takes its lit state from. Where a
 * test needs to look at a request in flight, it puts a gate in the shared state before the tap and
 * releases it afterwards.
 */
#include "auth/current_user_identity_resolver.h"
#include "data/local/app_database.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_body.h"
#include "pages/thread/thread_reply_interactions.h"
#include "services/thread/reply_light_action_service.h"
#include "services/thread/reply_light_record_service.h"
#include "services/thread/thread_gift_service.h"
#include "services/thread/thread_reply_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_gift_routes.h"
#include "support/fake_thread_action_routes.h"
#include "support/thread_page_builder.h"
#include "support/ui/app_router_harness.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/reply_chain/thread_reply_sheet.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/reply_quote_view.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kTid = u"5101"_s;
// A separate thread id keeps the chain thread's routes and reply ids apart from those of the
// thread with known light counts.
const QString kChainTid = u"5102"_s;
// The harness's sign-in cookie "u=1" makes the puid 1.
const QString kPuid = u"1"_s;
// The account key under which the local record is written and read. It has to name the same
// account as kPuid, or recorded() would look under another account and find nothing.
const QString kActor = u"puid:1"_s;
// The slash is what makes this id invalid as a number; the rest is digits.
const QString kOddPid = u"5101/4"_s;

// Runs a card's callback the way the card does: from a copy, as it may replace the callback.
void tap(const std::function<void()>& callback)
{
    const std::function<void()> copy = callback;
    // QVERIFY returns from this helper and not from its caller, so an empty callback fails the
    // test while the calling slot still runs on to its next line.
    QVERIFY(copy);
    copy();
}

QString pidOf(int index)
{
    // Index 0 gives "5101001" and index 2 gives "5101003": the thread id, two zeros and a number
    // from 1, so the ids are all digits.
    return kTid + u"00"_s + QString::number(index + 1);
}

// Replies with 3, 0 and 2 lights.
FakeThread lightsThread()
{
    FakeThread t;
    t.tid = kTid;
    t.title = u"点亮测试"_s;
    t.author = {u"10250000"_s, u"1025000000000"_s, u"楼主"_s, QString()};
    t.content = u"<p>主楼</p>"_s;
    const int lights[] = {3, 0, 2};
    for (int i = 0; i < 3; ++i) {
        FakeThreadReply reply;
        reply.pid = pidOf(i);
        // The author ids 10250001 to 10250003 all differ from the signed-in puid 1, so a reply
        // counts as the user's own just where a test says so through replyAuthors.
        reply.author = {QString::number(10250001 + i), QString(), u"用户"_s + QString::number(i),
                        QString()};
        reply.content = u"<p>回复 %1</p>"_s.arg(i + 1);
        reply.lights = lights[i];
        t.replies.append(reply);
    }
    return t;
}

} // namespace

class TestThreadReplyInteractions final : public QObject {
    Q_OBJECT

private:
    // Shared with the fake routes. Tests change the object behind the pointer; pointing m_actions
    // at a new object would leave the routes with the old one.
    std::shared_ptr<FakeThreadActionState> m_actions;
    std::shared_ptr<FakeGiftState> m_gifts;
    QTemporaryDir m_dir;
    // Incremented before use, so the files are lights-1.sqlite, lights-2.sqlite and so on, and no
    // record from one test or data row is found by the next.
    int m_databaseIndex = 0;
    CurrentUserIdentityResolver m_resolver;

    // The services of the page over the harness's client, and a database of its own.
    struct Services {
        // Declared first and therefore destroyed last: the record service works through this
        // database's DAO and must be gone before it.
        std::unique_ptr<AppDatabase> database;
        std::unique_ptr<ReplyLightActionService> lights;
        std::unique_ptr<ReplyLightRecordService> records;
        std::unique_ptr<ThreadGiftService> gifts;
        std::unique_ptr<ThreadReplyService> replies;
    };

    // Builds the services, registers them in the harness's context and signs in unless told
    // otherwise. Call it before openThread, since the page gets its services from that context.
    // Returning the struct moves just the owning pointers, so the addresses given to the context
    // stay valid as long as the caller keeps the result.
    Services provide(AppRouterHarness& app, bool signedIn = true)
    {
        Services s;
        s.database = std::make_unique<AppDatabase>(
            m_dir.filePath(u"lights-%1.sqlite"_s.arg(++m_databaseIndex)));
        s.lights = std::make_unique<ReplyLightActionService>(*app.httpClient);
        s.records = std::make_unique<ReplyLightRecordService>(s.database->replyLightRecordDao());
        s.gifts = std::make_unique<ThreadGiftService>(*app.httpClient);
        s.replies = std::make_unique<ThreadReplyService>(*app.httpClient);
        app.context.provideValue(s.lights.get(), u"ReplyLightActionService"_s);
        app.context.provideValue(s.records.get(), u"ReplyLightRecordService"_s);
        app.context.provideValue(s.gifts.get(), u"ThreadGiftService"_s);
        app.context.provideValue(s.replies.get(), u"ThreadReplyService"_s);
        // The identity is tied to the session before the sign-in below, with no profile, so the
        // puid can come from the session alone.
        app.identity.update(app.session.get(), nullptr, &m_resolver);
        if (signedIn) {
            app.signIn();
        }
        return s;
    }

    // Opens the route and waits until the view model reports loaded and the body exists, as the
    // tests go straight to body(). Gives null when the page doesn't appear or loading doesn't
    // finish in time, so callers check the result first.
    static ThreadPage* openThread(AppRouterHarness& app, const QString& tid)
    {
        app.router->open(u"/thread/"_s + tid);
        auto* page = app.shownWidget<ThreadPage>(u"thread-page"_s);
        if (page && !QTest::qWaitFor([page] {
                return page->viewModel().state() == ThreadDetailState::loaded && page->body();
            })) {
            return nullptr;
        }
        return page;
    }

    // An empty string stands for both no host and no snack bar on show, which lets a data row with
    // an empty message mean that nothing was said.
    static QString snackMessage(QWidget* context)
    {
        SnackBarHost* host = SnackBarHost::of(context);
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // Counts the light calls since init cleared the request log. Other calls to the same gateway
    // host are left out by the path check, whose bool adds 0 or 1.
    int lightRequests(AppRouterHarness& app) const
    {
        int count = 0;
        for (const FakeHttpRequest& request :
             app.forum.findRequests(app.endpoints.apiGatewayHost)) {
            count += request.path.contains(u"bbslightapi"_s);
        }
        return count;
    }

    // Reads the database anew on each call, so it can be polled. One pid is asked for, so the set
    // either holds that pid or is empty.
    static QSet<QString> recorded(Services& s, const QString& pid, const QString& tid = kTid)
    {
        return runTask(s.records->findThreadLightedPids(kActor, {pid}, tid));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // With animations off, the tests can look at a sheet or a quote without waiting for a
        // transition to end.
        SheetHost::setAnimationsEnabled(false);
        ReplyQuoteView::setAnimationsEnabled(false);
        ThreadReplySheet::setAnimationsEnabled(false);
        const ForumEndpoints endpoints = webTestEndpoints();
        registerThreadRoutes(webTestForum(), endpoints.forumWebHost,
                             {ThreadPageBuilder(lightsThread()),
                              ThreadPageBuilder(generateReplyChainThread(kChainTid, 3))});
        // Registered once for the class, which is why init has to reset the contents of both
        // states between tests.
        m_actions = registerFakeThreadActionRoutes(webTestForum(), endpoints.forumDomain);
        m_gifts = registerFakeGiftRoutes(webTestForum(), endpoints.forumDomain);
    }

    void init()
    {
        // Requests are counted from zero in each test and data row. The assignment below replaces
        // the action state's contents in place, which also drops a gate and the lit and unlit sets
        // left by an earlier test.
        webTestForum().clearRequests();
        *m_actions = FakeThreadActionState();
        // Resets the gift fields that these tests change, one by one, and leaves the rest of the
        // gift state as registered.
        m_gifts->reportedTotals.clear();
        m_gifts->refusedDetailPages.clear();
        m_gifts->received.clear();
    }

    // A row sets what the local record and the forum believe before the tap, then what the card
    // and the record must say after it. The two can disagree, and the rows show that the forum's
    // answer wins. Counts start from lightsThread: 3, 0 and 2 for index 0, 1 and 2.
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

        // An accepted light adds one to the count, 3 to 4, and writes the record.
        QTest::newRow("light") << 0 << false << false << false << false << false << true << 4
                               << QString() << true;
        // The forum already holds this light while the local record doesn't. The refusal leaves
        // the count at 3, yet the card turns lit and the record is written, so the local side
        // catches up.
        QTest::newRow("light refused as already lit")
            << 0 << false << false << true << false << false << true << 3
            << u"你已经点亮过这个回帖了"_s << true;
        // A tap on a lit card takes the light back: 3 goes to 2 and the record is removed.
        QTest::newRow("cancel a recorded light")
            << 0 << false << true << true << false << false << false << 2 << QString() << false;
        // Cancelling stops at zero: the count is 0 before and stays 0, where a plain subtraction
        // would show -1.
        QTest::newRow("cancel at zero stays zero")
            << 1 << false << true << true << false << false << false << 0 << QString() << false;
        // The reverse mismatch: the record claims a light that the forum doesn't have. The count
        // stays at 3 because nothing was taken back, and the stale record goes.
        QTest::newRow("cancel what the forum has not lit")
            << 0 << false << true << false << false << false << false << 3 << u"请先点亮后再操作"_s
            << false;
        // Unlike a cancel, an unlight has no lower bound, so 0 becomes -1.
        QTest::newRow("unlight below zero")
            << 1 << true << false << false << false << false << false << -1 << QString() << false;
        // A refused repeat leaves the count at 2 but still clears the recorded light.
        QTest::newRow("unlight twice") << 2 << true << true << false << true << false << false << 2
                                       << u"你已经点灭过这个回帖了"_s << false;
        // A refusal that says nothing about an existing light changes neither the count nor the
        // record.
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

        AppRouterHarness app;
        Services s = provide(app);
        const QString pid = pidOf(index);
        // The lit and unlit sets are keyed by puid, thread and reply, as in "1|5101|5101001";
        // replyAuthors below is keyed by the reply alone.
        const QString key = kPuid + u'|' + kTid + u'|' + pid;
        if (recordedBefore) {
            runTask(s.records->markLighted(kActor, pid, kTid));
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
        ThreadPage* page = openThread(app, kTid);
        QVERIFY(page);
        ThreadReplyInteractions& lights = page->body()->interactions();
        ReplyFloor* floor = page->body()->floorForPid(pid);
        QVERIFY(floor);
        // Becomes null if the body widget is destroyed. Comparing it after the answer shows that
        // the card was updated in place and its HTML wasn't built again.
        QPointer<PelorandHtmlWidget> body = floor->postBody();
        // Waits for the record to reach the card. A tap before that would light a reply which the
        // row means to cancel.
        QTRY_COMPARE(floor->config().isLighted, recordedBefore);

        if (unlight) {
            tap(floor->config().onUnlightTap);
        } else {
            // The same chip lights and cancels, depending on the card's state, so the cancel rows
            // click it too.
            auto* chip = floor->findChild<QWidget*>(u"reply-light-chip-"_s + pid);
            QVERIFY(chip);
            QTest::mouseClick(chip, Qt::LeftButton);
        }
        // Checked without waiting: the tap itself marks the card pending and takes both callbacks
        // away, which leaves nothing to tap until the answer arrives.
        QVERIFY(floor->config().isLightPending);
        QVERIFY(!floor->config().onLightTap && !floor->config().onUnlightTap);
        QTRY_VERIFY(!lights.isLightPending(pid));

        QCOMPARE(page->body()->floorForPid(pid), floor);
        QCOMPARE(floor->postBody(), body.data());
        QCOMPARE(floor->config().isLighted, lit);
        QCOMPARE(floor->shownLightCount(), count);
        // The callback is back after a refusal as well as a success, so the user can try again.
        QVERIFY(floor->config().onLightTap);
        QCOMPARE(snackMessage(page), message);
        QCOMPARE(lightRequests(app), 1);
        QCOMPARE(recorded(s, pid).contains(pid), recordedAfter);
    }

    void signedOutSendsNothing()
    {
        AppRouterHarness app;
        Services s = provide(app, false);
        ThreadPage* page = openThread(app, kTid);
        QVERIFY(page);
        ReplyFloor* floor = page->body()->floorForPid(pidOf(0));
        QVERIFY(floor);
        // The refusal happens inside the tap, so the message is compared at once. The second tap's
        // message has to replace the first.
        tap(floor->config().onLightTap);
        QCOMPARE(snackMessage(page), u"请先登录后再点亮"_s);
        tap(floor->config().onUnlightTap);
        QCOMPARE(snackMessage(page), u"请先登录后再点灭"_s);
        QVERIFY(!floor->config().isLightPending);
        QCOMPARE(lightRequests(app), 0);
    }

    void idsThatAreNotDigitsSendNothing()
    {
        AppRouterHarness app;
        Services s = provide(app);
        ThreadPage* page = openThread(app, kTid);
        QVERIFY(page);
        // A reply id from the forum that is not all digits.
        ThreadReplyInteractions& lights = page->body()->interactions();
        // The fake thread's own ids are all digits, so a copy of a loaded reply gets the odd id
        // and the callbacks are built from that copy.
        SingleReplyFloor odd = page->body()->floorForPid(pidOf(0))->config().reply;
        odd.pid = kOddPid;
        tap(lights.lightTapFor(odd));
        QCOMPARE(snackMessage(page), u"点亮失败，请稍后重试。"_s);
        tap(lights.giftTotalRefreshTapFor(odd));
        QCOMPARE(snackMessage(page), u"参数异常，暂时无法加载收到的礼物。"_s);
        // An id turned down up front must not stay marked as pending or refreshing, since no
        // answer would come to clear it.
        QVERIFY(!lights.isLightPending(kOddPid) && !lights.isGiftTotalRefreshing(kOddPid));
        QCOMPARE(lightRequests(app), 0);
        QVERIFY(app.forum.findRequests(app.endpoints.apiGatewayHost).isEmpty());
    }

    void twoQuickTapsSendOneRequest()
    {
        AppRouterHarness app;
        Services s = provide(app);
        ThreadPage* page = openThread(app, kTid);
        QVERIFY(page);
        // Holds the first answer back so that the second tap surely falls while the request is in
        // flight.
        m_actions->lightGate = std::make_shared<FakeAnswerGate>();
        // Keeping a copy gets round the card dropping its callback when it becomes pending. The
        // second call therefore reaches the interactions object, whose own pending check has to
        // stop it.
        ReplyFloor* floor = page->body()->floorForPid(pidOf(0));
        // The chip's callback as the first tap found it, tapped twice.
        const std::function<void()> chip = floor->config().onLightTap;
        chip();
        chip();
        QTRY_COMPARE(lightRequests(app), 1);
        m_actions->lightGate->release();
        QTRY_VERIFY(!page->body()->interactions().isLightPending(pidOf(0)));
        QCOMPARE(floor->shownLightCount(), 4);
        // Counted again after the answer, in case the second tap had merely been delayed. One
        // light takes 3 to 4; two would have shown 5 or a cancel.
        QCOMPARE(lightRequests(app), 1);
    }

    void giftTotalRefresh()
    {
        AppRouterHarness app;
        Services s = provide(app);
        const QString pid = pidOf(2);
        m_gifts->addReceivedGifts(kTid, pid, 3);
        ThreadPage* page = openThread(app, kTid);
        QVERIFY(page);
        ReplyFloor* floor = page->body()->floorForPid(pid);
        auto* text = floor->findChild<QLabel*>(u"reply-gift-pill-text-"_s + pid);
        QVERIFY(text);
        // The dashes stand for a total not yet asked for, which differs from a known zero.
        QCOMPARE(text->text(), u"--"_s);

        tap(floor->config().onGiftTotalRefreshTap);
        QVERIFY(floor->config().isGiftTotalRefreshing);
        QTRY_VERIFY(!floor->config().isGiftTotalRefreshing);
        QCOMPARE(text->text(), u"3"_s);

        // A refused list keeps the total and says why.
        m_gifts->refusedDetailPages.insert(1);
        tap(floor->config().onGiftTotalRefreshTap);
        QTRY_VERIFY(!floor->config().isGiftTotalRefreshing);
        QCOMPARE(text->text(), u"3"_s);
        QCOMPARE(snackMessage(page), u"收到的礼物暂时无法查看"_s);

        // The refusal is lifted first, or the negative total below would never be read. A reported
        // -5 is shown as 0.
        m_gifts->refusedDetailPages.clear();
        m_gifts->reportedTotals.insert(kTid + u'|' + pid, -5);
        tap(floor->config().onGiftTotalRefreshTap);
        QTRY_VERIFY(!floor->config().isGiftTotalRefreshing);
        QCOMPARE(text->text(), u"0"_s);
    }

    void lightInTheChainSheetUpdatesTheFloor()
    {
        AppRouterHarness app(QSize(1000, 900));
        Services s = provide(app);
        ThreadPage* page = openThread(app, kChainTid);
        QVERIFY(page);
        // This thread's ids have one zero before the number, "510201" and "510202", so pidOf
        // doesn't fit them.
        const QString source = kChainTid + u"01"_s;
        const QString answer = kChainTid + u"02"_s;
        ReplyFloor* floor = page->body()->floorForPid(answer);
        QVERIFY(floor);
        QPointer<PelorandHtmlWidget> body = floor->postBody();
        const int before = floor->shownLightCount();

        ReplyFloor* sourceFloor = page->body()->floorForPid(source);
        QVERIFY(sourceFloor && sourceFloor->config().onViewRepliesTap);
        tap(sourceFloor->config().onViewRepliesTap);
        ThreadReplySheet* sheet = nullptr;
        // The assignment sits inside the macro so that the search is repeated until the sheet
        // exists; the inner parentheses mark it as intended.
        QTRY_VERIFY((sheet = app.window->findChild<ThreadReplySheet*>()));
        ReplyFloor* card = nullptr;
        QTRY_VERIFY((card = sheet->findChild<ReplyFloor*>(u"reply-floor-card-"_s + answer)));
        // One reply now has two cards, one in the sheet and one on the page. The rest of the test
        // checks that they move together.
        QVERIFY(card != floor);

        // With the answer held, the pending state can be seen on both cards after a tap on one.
        m_actions->lightGate = std::make_shared<FakeAnswerGate>();
        tap(card->config().onLightTap);
        QVERIFY(card->config().isLightPending);
        QVERIFY(floor->config().isLightPending);
        m_actions->lightGate->release();
        QTRY_VERIFY(!floor->config().isLightPending);

        QCOMPARE(page->body()->floorForPid(answer), floor);
        QCOMPARE(floor->postBody(), body.data());
        QVERIFY(floor->config().isLighted);
        QCOMPARE(floor->shownLightCount(), before + 1);
        QVERIFY(card->config().isLighted);
        QCOMPARE(card->shownLightCount(), before + 1);
        sheet->closeSheet();
    }

    void recordWrittenAfterThePageClosed()
    {
        AppRouterHarness app;
        Services s = provide(app);
        // Goes null when the page is destroyed, which is how the test knows that the page is
        // really gone before the answer is let through.
        QPointer<ThreadPage> page = openThread(app, kTid);
        QVERIFY(page);
        m_actions->lightGate = std::make_shared<FakeAnswerGate>();
        tap(page->body()->floorForPid(pidOf(0))->config().onLightTap);
        // The request has to reach the forum before the page closes, or the test wouldn't cover an
        // answer that arrives late.
        QTRY_COMPARE(lightRequests(app), 1);

        QVERIFY(app.router->canPop());
        app.router->pop();
        QTRY_VERIFY(!page);
        m_actions->lightGate->release();
        // The answer comes with no page left to receive it, and the light must still be stored.
        // The services in s outlive the page, and the loop reads the database until the pid
        // appears.
        QTRY_VERIFY(recorded(s, pidOf(0)).contains(pidOf(0)));
    }
};

QTEST_MAIN(TestThreadReplyInteractions)
#include "test_thread_reply_interactions.moc"
