/*
 * Drives the thread page as a user would, over a fake forum, and checks what recommending,
 * favouriting, reporting, copying and probing do to the page, the store and the network. A test
 * builds an ActionsApp, signs in where needed, opens a thread and queues the forum's answers
 * before it taps a control. It then compares the page's state, the snack bar text and the POST
 * requests that reached the fake hosts. The routes and their favourites state are registered once
 * for the run, and init() resets that state and the request log before each test and data row.
 * Gates hold an answer back where a test has to look at the page while a request is still running.
 */
#include "auth/current_user_identity_resolver.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_actions.h"
#include "pages/thread/thread_page_body.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "services/thread/thread_recommend_action_service.h"
#include "services/thread/thread_report_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_thread_action_routes.h"
#include "support/task_runner.h"
#include "support/thread_page_builder.h"
#include "support/ui/app_router_harness.h"
#include "userdata/thread_recommend_status_store.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/sheet_host.h"
#include "widgets/thread/thread_bottom_action_pill.h"
#include "widgets/thread/thread_bottom_bar.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using OrderedJson = nlohmann::ordered_json;

namespace {

// The tests for reports and for the copied link spell this id out in their expected paths,
// "/api/v2/threads/7001/report" and "/7001", so a new value has to be changed there too.
const QString kTid = u"7001"_s;
// Written by the signed-in test user (puid 1).
const QString kOwnTid = u"7002"_s;
// Used by automaticProbe() alone, so that a state stored for it leaves kTid unknown.
const QString kOtherTid = u"7003"_s;

// The author's puid decides whose thread it is: "1" makes it the signed-in user's own, and another
// value makes it somebody else's.
FakeThread makeThread(const QString& tid, const QString& authorPuid)
{
    FakeThread t;
    t.tid = tid;
    t.title = u"帖子 "_s + tid;
    t.author = {authorPuid, u"1025000000001"_s, u"楼主"_s, QString()};
    t.content = u"<p>主楼</p>"_s;
    for (int i = 0; i < 3; ++i) {
        FakeThreadReply reply;
        // Reply ids are the thread id with 1, 2 or 3 appended, so thread 7001 has 70011, 70012 and
        // 70013. The report tests build the same ids by hand.
        reply.pid = tid + QString::number(i + 1);
        reply.author = {u"10250001"_s, QString(), u"观众"_s, QString()};
        reply.content = u"<p>回复</p>"_s;
        t.replies.append(reply);
    }
    return t;
}

// The answer carries two codes: returnCode is a string and code is a number. The rows of
// recommendStateMachine_data() vary both.
FakeHttpResponse recommendAnswer(const char* returnCode, int code, const char* msg)
{
    return FakeHttpResponse::json(
        OrderedJson{{"returnCode", returnCode}, {"code", code}, {"msg", msg}});
}

FakeHttpResponse recommendSuccess()
{
    return recommendAnswer("00000000", 200, "success");
}

} // namespace

// QTest::addColumn() and QFETCH accept only types known to the meta-type system, and the macro has
// to stand outside any namespace. Lists of these types need no declaration of their own.
Q_DECLARE_METATYPE(ThreadRecommendState)
Q_DECLARE_METATYPE(std::optional<ThreadRecommendState>)
Q_DECLARE_METATYPE(FakeHttpResponse)

// The thread page with the services of its actions, over the test forum.
class ActionsApp {
public:
    // The initialisers follow the order of the members below: the services need app's HTTP client,
    // and settings needs locateCache, so both must exist first.
    ActionsApp()
        : collectStatus(*app.httpClient)
        , collect(*app.httpClient)
        , recommend(*app.httpClient)
        , report(*app.httpClient)
        , store([this] { return &app.preferences; })
        , locateCache(app.preferences)
        , settings(locateCache, app.httpClient->apiConfig(), app.preferences)
    {
        // The context gets the addresses of members, so they are provided here, before a test can
        // open a page that looks them up.
        app.context.provideValue<ThreadCollectStatusService>(&collectStatus, u"status"_s);
        app.context.provideValue<ThreadCollectActionService>(&collect, u"collect"_s);
        app.context.provideValue<ThreadRecommendActionService>(&recommend, u"recommend"_s);
        app.context.provideValue<ThreadReportService>(&report, u"report"_s);
        app.context.provideValue<ThreadRecommendStatusStore>(&store, u"store"_s);
        app.context.provideNotifying<AppSettingsViewModel>(&settings, u"settings"_s);
        app.identity.update(app.session.get(), nullptr, &resolver);
    }

    // The pages go before the services they use.
    ~ActionsApp() { app.window.reset(); }

    // Returns as soon as the page is shown, which can be before the thread has loaded. Tests that
    // must step in during loading use this one, the others use openLoaded().
    ThreadPage* open(const QString& tid)
    {
        app.router->open(u"/thread/"_s + tid);
        return app.shownWidget<ThreadPage>(u"thread-page"_s);
    }

    // Opens the thread and waits for its favourite status.
    ThreadPageActions* openLoaded(const QString& tid)
    {
        ThreadPage* page = open(tid);
        // Waits for the favourite status as well as the thread, because a tap on the favourite
        // button is ignored while that status is busy. A missing page or a timeout gives null,
        // which callers check with QVERIFY.
        if (!page || !QTest::qWaitFor([page] {
                return page->viewModel().state() == ThreadDetailState::loaded &&
                       !page->body()->actions().isFavoriteBusy() &&
                       page->body()->actions().isFavorited().has_value();
            })) {
            return nullptr;
        }
        // The actions belong to the page's body, so the pointer is good only as long as that page
        // lives.
        return &page->body()->actions();
    }

    // A missing button records a failure and returns from this helper only. The calling test runs
    // on to its next check.
    void click(const QString& name)
    {
        auto* button = app.shownWidget<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Runs an action of the "更多" sheet.
    void clickInSheet(const QString& id)
    {
        // The entries can be clicked only once the sheet is up. Their names share one prefix, so
        // the id "report" becomes "thread-bottom-bar-more-report".
        click(u"thread-bottom-bar-more-button"_s);
        QTRY_VERIFY(AppRouterHarness::dialog<SheetHost>(u"thread-bottom-bar-more-sheet-host"_s));
        click(u"thread-bottom-bar-more-"_s + id);
    }

    // No snack bar gives an empty string, which lets a test compare with QString() to say that
    // nothing was announced.
    QString snack() const
    {
        SnackBarHost* host = SnackBarHost::of(app.shownWidget(u"thread-page"_s));
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // Leaves out the GET requests of loading a page, so a count of these is a count of user
    // actions sent. The order of findRequests() is kept, which recommendStateMachine() needs to
    // compare the statuses one by one.
    QList<FakeHttpRequest> posts(const QString& host) const
    {
        QList<FakeHttpRequest> found;
        for (const FakeHttpRequest& request : app.forum.findRequests(host)) {
            if (request.method == "POST") {
                found.append(request);
            }
        }
        return found;
    }

    // Members are destroyed in reverse order. The resolver comes first because app's identity is
    // given a pointer to it and must be gone before it.
    CurrentUserIdentityResolver resolver;
    // Must stay above the services, which take its HTTP client. They are therefore destroyed
    // before it, and that is why the destructor closes the window by hand: the pages would
    // otherwise outlive their services.
    AppRouterHarness app;
    ThreadCollectStatusService collectStatus;
    ThreadCollectActionService collect;
    ThreadRecommendActionService recommend;
    ThreadReportService report;
    ThreadRecommendStatusStore store;
    ReplyPageLocatorCacheService locateCache;
    AppSettingsViewModel settings;
};

class TestThreadPageActions final : public QObject {
    Q_OBJECT

private:
    // Shared with the fake routes: a tap on the page changes it, and a test can change it to alter
    // what the forum answers. init() assigns to the object instead of replacing the pointer, or
    // the routes would keep the old one.
    std::shared_ptr<FakeThreadActionState> m_state;

private Q_SLOTS:
    void initTestCase()
    {
        SheetHost::setAnimationsEnabled(false);
        // The routes stay for the whole run, so the threads are fixed data and tests tell them
        // apart by author and by what is stored for them.
        registerThreadRoutes(webTestForum(), webTestEndpoints().forumWebHost,
                             {ThreadPageBuilder(makeThread(kTid, u"10250000"_s)),
                              ThreadPageBuilder(makeThread(kOwnTid, u"1"_s)),
                              ThreadPageBuilder(makeThread(kOtherTid, u"10250000"_s))});
        m_state = registerFakeThreadActionRoutes(webTestForum(), webTestEndpoints().forumDomain);
    }

    // Qt Test runs this before each data row too, so no row sees the favourites or requests of the
    // one before.
    void init()
    {
        *m_state = FakeThreadActionState();
        webTestForum().clearRequests();
    }

    // A row gives the state stored beforehand, the control to tap, one answer per expected POST,
    // the statuses those POSTs must carry, and the final state and message. As the rows show, "1"
    // recommends, "0" cancels and "-1" dislikes.
    void recommendStateMachine_data()
    {
        QTest::addColumn<std::optional<ThreadRecommendState>>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QList<FakeHttpResponse>>("answers");
        QTest::addColumn<QStringList>("sentStatuses");
        QTest::addColumn<ThreadRecommendState>("expected");
        QTest::addColumn<QString>("message");

        using S = ThreadRecommendState;
        const QString tap = u"thread-bottom-recommend-main"_s;
        const QString probe = u"thread-bottom-recommend-refresh"_s;
        const QString dislike = u"dislike"_s;
        const std::optional<S> none;
        // Not JSON, so there is no message from the forum to show and the page has to use its own
        // text.
        const FakeHttpResponse failure = FakeHttpResponse::html(u"busy"_s, 503);
        const FakeHttpResponse duplicate = recommendAnswer("OI022203", 400, "你已推荐过该贴");
        // The spaces around the message are deliberate: the rows using it expect the text trimmed.
        const FakeHttpResponse refused = recommendAnswer("OI000001", 400, " 操作太频繁 ");

        QTest::newRow("recommend") << none << tap << QList{recommendSuccess()}
                                   << QStringList{u"1"_s} << S(S::recommended) << QString();
        // The request is refused, yet the refusal itself tells the state: the thread was
        // recommended already, so the page settles on that.
        QTest::newRow("recommend twice known: duplicate shows its message")
            << none << tap << QList{duplicate} << QStringList{u"1"_s} << S(S::recommended)
            << u"你已推荐过该贴"_s;
        QTest::newRow("recommend fails: back to unknown")
            << none << tap << QList{failure} << QStringList{u"1"_s} << S(S::unknown)
            << u"推荐失败，请稍后重试。"_s;
        // The main segment is a toggle: from recommended it sends "0", while from unknown or not
        // recommended it sends "1".
        QTest::newRow("stored recommended: a tap cancels")
            << std::optional(S(S::recommended)) << tap << QList{recommendSuccess()}
            << QStringList{u"0"_s} << S(S::notRecommended) << QString();
        QTest::newRow("cancel refused: the forum's message, state kept")
            << std::optional(S(S::recommended)) << tap << QList{refused} << QStringList{u"0"_s}
            << S(S::recommended) << u"操作太频繁"_s;
        QTest::newRow("stored not recommended: a tap recommends")
            << std::optional(S(S::notRecommended)) << tap << QList{recommendSuccess()}
            << QStringList{u"1"_s} << S(S::recommended) << QString();
        // The probe finds the state by trying to recommend. If the forum accepts, the thread was
        // not recommended before, and a second POST takes the recommendation back: "1", then "0".
        QTest::newRow("probe: not recommended")
            << none << probe << QList{recommendSuccess(), recommendSuccess()}
            << QStringList{u"1"_s, u"0"_s} << S(S::notRecommended) << u"探测完成：当前未推荐"_s;
        // A duplicate answers the question with one POST, and there is nothing to take back.
        QTest::newRow("probe: recommended already")
            << none << probe << QList{duplicate} << QStringList{u"1"_s} << S(S::recommended)
            << u"探测完成：当前已推荐"_s;
        // The first step did recommend the thread and the cancel was refused, so recommended is
        // now the true state, whatever it was before the probe.
        QTest::newRow("probe: cancel step fails")
            << none << probe << QList{recommendSuccess(), refused} << QStringList{u"1"_s, u"0"_s}
            << S(S::recommended) << u"探测完成但回滚失败：操作太频繁"_s;
        QTest::newRow("probe: cancel step fails silently")
            << none << probe << QList{recommendSuccess(), failure} << QStringList{u"1"_s, u"0"_s}
            << S(S::recommended) << u"探测完成但回滚失败：取消推荐失败，请稍后重试。"_s;
        // The first step changed nothing, so no cancel is sent and the page goes back to the state
        // it had, not to unknown.
        QTest::newRow("probe fails: the state before")
            << std::optional(S(S::notRecommended)) << probe << QList{failure} << QStringList{u"1"_s}
            << S(S::notRecommended) << u"推荐失败，请稍后重试。"_s;
        // One POST is enough even from recommended: no separate cancel goes out before the
        // dislike.
        QTest::newRow("dislike") << std::optional(S(S::recommended)) << dislike
                                 << QList{recommendSuccess()} << QStringList{u"-1"_s}
                                 << S(S::notRecommended) << QString();
        QTest::newRow("dislike fails")
            << std::optional(S(S::recommended)) << dislike << QList{failure} << QStringList{u"-1"_s}
            << S(S::recommended) << u"点踩失败，请稍后重试。"_s;
    }

    void recommendStateMachine()
    {
        QFETCH(std::optional<ThreadRecommendState>, stored);
        QFETCH(QString, control);
        QFETCH(QList<FakeHttpResponse>, answers);
        QFETCH(QStringList, sentStatuses);
        QFETCH(ThreadRecommendState, expected);
        QFETCH(QString, message);

        ActionsApp env;
        env.app.signIn();
        // Stored before the page opens, because the page picks the state up while loading.
        if (stored) {
            runTask(env.store.write(*stored, kTid));
        }
        ThreadPageActions* actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QCOMPARE(actions->recommendState(), stored.value_or(ThreadRecommendState::unknown));
        const QString api = env.app.endpoints.apiGatewayHost;
        // Answers are used in the order of the row: for a probe the first one meets the recommend
        // step and the second the cancel step.
        for (const FakeHttpResponse& answer : answers) {
            env.app.forum.queueResponses("POST", api, QString(), answer);
        }
        // The dislike entry lies in the "更多" sheet, the other two controls are on the bar itself.
        if (control == u"dislike"_s) {
            env.clickInSheet(control);
        } else {
            env.click(control);
        }
        // The requests are awaited first. In rows such as "cancel refused" the expected state
        // equals the starting one, so a check of the state alone would pass before anything was
        // sent.
        QTRY_COMPARE(env.posts(api).size(), sentStatuses.size());
        QTRY_COMPARE(actions->recommendState(), expected);
        QTRY_COMPARE(env.snack(), message);
        QStringList sent;
        for (const FakeHttpRequest& request : env.posts(api)) {
            sent.append(QString::fromStdString(
                OrderedJson::parse(request.body.toStdString())["recommendStatus"]
                    .get<std::string>()));
        }
        QCOMPARE(sent, sentStatuses);
        // Settled states are stored, failures store nothing.
        const auto snapshot = runTask(env.store.read(kTid));
        const bool settled = expected == ThreadRecommendState::recommended ||
                             expected == ThreadRecommendState::notRecommended;
        const std::optional<ThreadRecommendState> storedNow =
            snapshot ? std::optional(snapshot->state) : std::nullopt;
        // Unknown is not written to the store. After "recommend fails" the store must hold what it
        // held before, here nothing, while "probe: cancel step fails" must leave recommended
        // behind.
        QCOMPARE(storedNow, settled ? std::optional(expected) : stored);
    }

    // A slow read from the store must not overwrite the state of a tap made in the meantime. Two
    // gates fix the order: tap, stored state, forum's answer.
    void storedStateAfterTapDoesNotWin()
    {
        ActionsApp env;
        env.app.signIn();
        ThreadPage* page = env.open(kTid);
        QVERIFY(page);
        // The stored state comes in only after the user tapped.
        auto storedGate = std::make_shared<FakeAnswerGate>();
        // Set right after open(). With openLoaded() the real store would have been read before the
        // reader could be replaced.
        page->body()->actions().setStoredStateReader(
            [storedGate](QString) -> QCoro::Task<std::optional<ThreadRecommendStatusSnapshot>> {
                // Waiting for a signal that was already emitted would hang, so an open gate is
                // passed without waiting.
                if (!storedGate->isReleased()) {
                    co_await qCoro(storedGate.get(), &FakeAnswerGate::released);
                }
                co_return ThreadRecommendStatusSnapshot{ThreadRecommendState::recommended,
                                                        QDateTime::currentDateTime()};
            });
        QTRY_VERIFY(env.app.shown(u"thread-bottom-recommend-main"_s));
        ThreadPageActions& actions = page->body()->actions();
        auto answerGate = std::make_shared<FakeAnswerGate>();
        env.app.forum.queueResponses("POST", env.app.endpoints.apiGatewayHost, QString(),
                                     recommendSuccess().holdUntil(answerGate));
        env.click(u"thread-bottom-recommend-main"_s);
        // Compared at once, without retries: the tap itself must switch the state to checking.
        QCOMPARE(actions.recommendState(), ThreadRecommendState::checking);
        storedGate->release();
        // Lets the waiting reader resume and hand over its state. Without this the next check
        // would pass simply because nothing had happened yet.
        QCoreApplication::processEvents();
        // The POST is still held, so recommended at this point could only have come from the
        // store.
        QCOMPARE(actions.recommendState(), ThreadRecommendState::checking);
        // Still checking: neither the segment nor the probe takes a tap.
        QVERIFY(!env.app.shownWidget<QAbstractButton>(u"thread-bottom-recommend-refresh"_s)
                     ->isEnabled());
        answerGate->release();
        QTRY_COMPARE(actions.recommendState(), ThreadRecommendState::recommended);
        QCOMPARE(env.posts(env.app.endpoints.apiGatewayHost).size(), 1);
    }

    void favoriteTapFailureThenReload()
    {
        {
            // The inner block destroys the first app before the second one is built. The fake
            // forum's state is not reset in between, so it still knows the favourite.
            ActionsApp env;
            env.app.signIn();
            QVERIFY(env.openLoaded(kTid));
            auto* pill =
                env.app.shownWidget<ThreadBottomActionPill>(u"thread-bottom-bar-action-favorite"_s);
            QCOMPARE(pill->label(), u"收藏"_s);
            // A refused favourite shows at once, then goes back.
            auto gate = std::make_shared<FakeAnswerGate>();
            // The outer status reports success and only the inner one a failure, so the page must
            // look inside result. The message is blank, which makes the page fall back on its own
            // text.
            env.app.forum.queueResponses(
                "POST", env.app.endpoints.apiGatewayHost, QString(),
                FakeHttpResponse::json(
                    OrderedJson{{"status", 200}, {"result", {{"status", 500}, {"msg", " "}}}})
                    .holdUntil(gate));
            env.click(u"thread-bottom-bar-action-favorite"_s);
            // The answer is still held, so this label can only be the page's guess ahead of the
            // forum.
            QTRY_COMPARE(pill->label(), u"已收藏"_s);
            // Busy: a second tap is ignored.
            env.click(u"thread-bottom-bar-action-favorite"_s);
            gate->release();
            QTRY_COMPARE(env.snack(), u"收藏失败，请稍后重试。"_s);
            QCOMPARE(pill->label(), u"收藏"_s);
            // One POST for two taps: the second tap, made while busy, sent nothing.
            QCOMPARE(env.posts(env.app.endpoints.apiGatewayHost).size(), 1);

            // The queued refusal is used up, so this tap reaches the registered route, which
            // records the favourite in m_state.
            env.click(u"thread-bottom-bar-action-favorite"_s);
            QTRY_VERIFY(m_state->collectedTids.contains(kTid));
            QTRY_COMPARE(pill->label(), u"已收藏"_s);
        }
        // Opened again, the forum's answer shows the favourite.
        ActionsApp env;
        env.app.signIn();
        QVERIFY(env.openLoaded(kTid));
        QTRY_COMPARE(
            env.app.shownWidget<ThreadBottomActionPill>(u"thread-bottom-bar-action-favorite"_s)
                ->label(),
            u"已收藏"_s);
    }

    // The state learned while signed out is the visitor's: signing in asks the forum again.
    void signingInAsksForTheFavouriteAgain()
    {
        ActionsApp env;
        ThreadPageActions* actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QCOMPARE(actions->isFavorited(), std::optional<bool>(false));
        // Changed behind the page's back: the label can turn only if signing in makes the page ask
        // again.
        m_state->collectedTids.insert(kTid);
        env.app.signIn();
        QTRY_COMPARE(
            env.app.shownWidget<ThreadBottomActionPill>(u"thread-bottom-bar-action-favorite"_s)
                ->label(),
            u"已收藏"_s);
    }

    void reportMessages_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("message");
        const auto answer = [](const char* message) {
            return FakeHttpResponse::json(OrderedJson{{"code", 200}, {"message", message}});
        };
        // A bare "成功" or an empty message is replaced by the page's own success text, while other
        // words of the forum are shown trimmed.
        QTest::newRow("成功") << false << answer("成功") << u"举报成功"_s;
        QTest::newRow("empty") << false << answer("") << u"举报成功"_s;
        QTest::newRow("own words") << true << answer(" 已收到举报 ") << u"已收到举报"_s;
        // The code in the body decides: with 403 the forum's message is shown as the reason for
        // the refusal.
        QTest::newRow("refused") << true
                                 << FakeHttpResponse::json(
                                        OrderedJson{{"code", 403}, {"message", "禁止"}})
                                 << u"禁止"_s;
        QTest::newRow("broken") << false << FakeHttpResponse::html(u"down"_s, 502)
                                << u"举报失败，请稍后重试。"_s;
    }

    void reportMessages()
    {
        QFETCH(bool, reply);
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QString, message);
        ActionsApp env;
        env.app.signIn();
        ThreadPageActions* actions = env.openLoaded(kTid);
        QVERIFY(actions);
        env.app.forum.queueResponses("POST", env.app.endpoints.forumWebHost, QString(), answer);
        if (reply) {
            // Called directly with the id of the second reply, 70012, while the main post's report
            // goes through the sheet. Both lead to the same sheet of reasons.
            actions->handleReplyReportTap(kTid + u"2"_s);
        } else {
            env.clickInSheet(u"report"_s);
        }
        QTRY_VERIFY(AppRouterHarness::dialog<SheetHost>(u"thread-report-reason-sheet-host"_s));
        // The number in the button's name is the type expected in the request below, and the
        // content must be the text of that reason.
        env.click(u"thread-report-reason-4"_s);
        QTRY_COMPARE(env.snack(), message);
        const auto sent = env.posts(env.app.endpoints.forumWebHost);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, u"/api/v2/threads/7001/report"_s);
        const OrderedJson body = OrderedJson::parse(sent.first().body.toStdString());
        QCOMPARE(body["topicId"].get<std::string>(), "788");
        QCOMPARE(body["type"].get<std::string>(), "4");
        QCOMPARE(QString::fromStdString(body["content"].get<std::string>()),
                 u"低俗谩骂、攻击引战"_s);
        // The pid tells the two kinds apart: "70012" for the reply, empty for the main post.
        QCOMPARE(QString::fromStdString(body["pid"].get<std::string>()),
                 reply ? kTid + u"2"_s : QString());
        QVERIFY(!actions->isMainReportBusy() && !actions->isReplyReportBusy());
    }

    // Each kind of report has its own busy flag, so a running one blocks its own kind and not the
    // other.
    void reportKindsRunSideBySide()
    {
        ActionsApp env;
        env.app.signIn();
        ThreadPageActions* actions = env.openLoaded(kTid);
        QVERIFY(actions);
        auto gate = std::make_shared<FakeAnswerGate>();
        const QString web = env.app.endpoints.forumWebHost;
        // Both reports wait on the same gate, so they overlap until a single release lets both
        // finish.
        env.app.forum.queueResponses(
            "POST", web, QString(),
            FakeHttpResponse::json(OrderedJson{{"code", 200}, {"message", "成功"}}).holdUntil(gate),
            2);
        env.clickInSheet(u"report"_s);
        QTRY_VERIFY(AppRouterHarness::dialog<SheetHost>(u"thread-report-reason-sheet-host"_s));
        env.click(u"thread-report-reason-1"_s);
        QTRY_VERIFY(actions->isMainReportBusy());
        // The sheet must be gone first, or the check below could not tell a leftover sheet from a
        // newly opened one.
        QTRY_VERIFY(!AppRouterHarness::dialog<SheetHost>(u"thread-report-reason-sheet-host"_s));
        // The main post's report runs: another one does nothing...
        actions->handleMainReportTap();
        // Gives a wrongly opened sheet the chance to appear before the check that there is none.
        QCoreApplication::processEvents();
        QVERIFY(!AppRouterHarness::dialog<SheetHost>(u"thread-report-reason-sheet-host"_s));
        // ...but a reply's report goes ahead.
        actions->handleReplyReportTap(kTid + u"1"_s);
        QTRY_VERIFY(AppRouterHarness::dialog<SheetHost>(u"thread-report-reason-sheet-host"_s));
        env.click(u"thread-report-reason-10"_s);
        QTRY_COMPARE(env.posts(web).size(), 2);
        QVERIFY(actions->isMainReportBusy() && actions->isReplyReportBusy());
        gate->release();
        QTRY_VERIFY(!actions->isMainReportBusy() && !actions->isReplyReportBusy());
        QCOMPARE(env.snack(), u"举报成功"_s);
    }

    // Runs without signing in: copying the link needs no account.
    void copyLink()
    {
        ActionsApp env;
        QVERIFY(env.openLoaded(kTid));
        // Cleared so that text left by something else cannot pass for the copied link.
        QGuiApplication::clipboard()->clear();
        env.click(u"thread-bottom-bar-action-copy-link"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 env.app.endpoints.origin(env.app.endpoints.forumWebHost) + u"/7001"_s);
        QCOMPARE(env.snack(), u"已复制链接"_s);
    }

    // A row fills either message or question: some actions only show a snack bar, others ask
    // whether to go to the login page. An action starting with "thread-" is a button's name,
    // "reply" calls the handler, and the rest are entries of the sheet.
    void signedOut_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("question");
        QTest::newRow("favourite")
            << u"thread-bottom-bar-action-favorite"_s << u"请先登录后再收藏"_s << QString();
        QTest::newRow("recommend")
            << u"thread-bottom-recommend-main"_s << u"请先登录后再推荐"_s << QString();
        QTest::newRow("probe") << u"thread-bottom-recommend-refresh"_s
                               << u"请先登录后再探测推荐状态"_s << QString();
        QTest::newRow("dislike") << u"dislike"_s << QString()
                                 << u"点踩主贴需要先登录，是否前往登录页？"_s;
        QTest::newRow("report") << u"report"_s << QString()
                                << u"举报主贴需要先登录，是否前往登录页？"_s;
        QTest::newRow("reply report")
            << u"reply"_s << QString() << u"举报回帖需要先登录，是否前往登录页？"_s;
    }

    void signedOut()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(QString, question);
        ActionsApp env;
        ThreadPageActions* actions = env.openLoaded(kTid);
        QVERIFY(actions);
        if (action == u"reply"_s) {
            actions->handleReplyReportTap(kTid + u"1"_s);
        } else if (!action.startsWith(u"thread-"_s)) {
            env.clickInSheet(action);
        } else {
            env.click(action);
        }
        if (!question.isEmpty()) {
            ConfirmDialog* dialog = nullptr;
            // The assignment is part of the retried condition, so dialog ends up pointing at the
            // one that finally appeared.
            QTRY_VERIFY(
                (dialog = AppRouterHarness::dialog<ConfirmDialog>(u"login-required-dialog"_s)));
            QCOMPARE(env.app.shownWidget(u"login-required-message"_s)->property("text").toString(),
                     question);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!AppRouterHarness::dialog<ConfirmDialog>(u"login-required-dialog"_s));
        } else {
            QTRY_COMPARE(env.snack(), message);
        }
        // Lets a late sheet or request show up, so that the checks for their absence mean
        // something.
        QCoreApplication::processEvents();
        QVERIFY(!AppRouterHarness::dialog<SheetHost>(u"thread-report-reason-sheet-host"_s));
        QCOMPARE(env.posts(env.app.endpoints.apiGatewayHost).size(), 0);
        QCOMPARE(env.posts(env.app.endpoints.forumWebHost).size(), 0);
        // The tap must be stopped before the state changes to checking, not only before the
        // request.
        QCOMPARE(actions->recommendState(), ThreadRecommendState::unknown);
    }

    void ownThread()
    {
        ActionsApp env;
        env.app.signIn();
        QVERIFY(env.openLoaded(kOwnTid));
        env.click(u"thread-bottom-bar-more-button"_s);
        QTRY_VERIFY(env.app.shown(u"thread-bottom-bar-more-edit-thread"_s));
        // The report entry stays visible on the user's own thread but cannot be used.
        QVERIFY(!env.app.shownWidget(u"thread-bottom-bar-more-report"_s)->isEnabled());
    }

    void automaticProbe()
    {
        ActionsApp env;
        env.app.signIn();
        // Both the setting and the stored state are in place before a page opens, since the probe
        // starts by itself on loading.
        runTask(env.settings.updateAutoProbeThreadRecommendStatus(true));
        runTask(env.store.write(ThreadRecommendState::recommended, kOtherTid));
        const QString api = env.app.endpoints.apiGatewayHost;
        // Known from the store: no probe.
        QVERIFY(env.openLoaded(kOtherTid));
        QVERIFY(env.app.shown(u"thread-bottom-recommend-single"_s));
        QCoreApplication::processEvents();
        QCOMPARE(env.posts(api).size(), 0);
        // Unknown: one silent probe, recommend then cancel.
        ThreadPageActions* actions = env.openLoaded(kTid);
        QVERIFY(actions);
        // Nothing is queued here, so the registered routes answer. They accept the recommend step,
        // which makes the probe cancel it and settle on not recommended, two POSTs in all.
        QTRY_COMPARE(actions->recommendState(), ThreadRecommendState::notRecommended);
        QCOMPARE(env.posts(api).size(), 2);
        // The same result after a tap on the probe button would announce "探测完成：当前未推荐". The
        // automatic one stays quiet.
        QCOMPARE(env.snack(), QString());
    }
};

// The generated file below is included because the Q_OBJECT class is defined in a .cpp and its
// meta-object code needs that definition.
QTEST_MAIN(TestThreadPageActions)
#include "test_thread_page_actions.moc"
