/*
 * Drives the action menu of a thread against a local fake forum: recommending, probing, disliking,
 * favouriting, reporting, copying the link and editing. ActionsEnvironment builds the services and
 * publishes them in an app context, from which each view model is made. A test queues the forum's
 * answers, triggers an action, then compares the visible state, the emitted signals and the POST
 * requests the server recorded. Gates hold an answer back so that the state in between can be
 * observed. The forum server is shared by the whole run and reset before each test, while
 * environments are local to a test.
 */
#include "models/thread/thread_detail.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "services/thread/thread_recommend_action_service.h"
#include "services/thread/thread_report_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_action_routes.h"
#include "support/login_session_fixture.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/thread_recommend_status_store.h"
#include "utils/app_context.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_actions_view_model.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using OrderedJson = nlohmann::ordered_json;
using Target = ThreadActionsViewModel::ReportTarget;
using Guarded = ThreadActionsViewModel::GuardedAction;

namespace {

// Tests that need neither the user's own thread nor a second one use this id; openLoaded gives it
// a different author from the signed-in user.
const QString kTid = u"7001"_s;
// Written by the signed-in test user (puid 1).
const QString kOwnTid = u"7002"_s;
const QString kOtherTid = u"7003"_s;

// Builds the JSON reply of the recommend endpoint. The forum's own returnCode and code travel in
// the body, apart from the HTTP status, so a refusal can be described without an HTTP error.
FakeHttpResponse recommendAnswer(const char* returnCode, int code, const char* msg)
{
    return FakeHttpResponse::json(
        OrderedJson{{"returnCode", returnCode}, {"code", code}, {"msg", msg}});
}

FakeHttpResponse recommendSuccess()
{
    return recommendAnswer("00000000", 200, "success");
}

// Finds a report reason by its code so that tests can name it briefly. An unknown code yields a
// default-constructed reason, not a failure, so a mistyped code would surface later in the request
// body.
ThreadReportReason reasonOf(const QString& code)
{
    for (const ThreadReportReason& reason : ThreadReportReason::all()) {
        if (reason.code == code) {
            return reason;
        }
    }
    return {};
}

} // namespace

// Needed for carrying these types in a QVariant, which is how QTest columns and signal spies hold
// their values.
Q_DECLARE_METATYPE(ThreadRecommendState)
Q_DECLARE_METATYPE(std::optional<ThreadRecommendState>)
Q_DECLARE_METATYPE(FakeHttpResponse)

// The services of the thread's actions over the test forum, with a session to sign in to, the
// settings and the recommend state store, published in an app context.
class ActionsEnvironment {
public:
    // Members are initialised in the order of their declaration, not of this list. preferences is
    // therefore ready before the cache and the settings that take it by reference. The context
    // receives addresses of members, so an environment must stay in place and outlive the view
    // models made from it.
    explicit ActionsEnvironment(FakeForumFixture& forum)
        : forum(forum)
        , login(forum.endpoints())
        , collectStatus(forum.client())
        , collect(forum.client())
        , recommend(forum.client())
        , report(forum.client())
        , store([this] { return &preferences; })
        , locateCache(preferences)
        , settings(locateCache, forum.client().apiConfig(), preferences)
    {
        context.provideValue<AppHttpClient>(&forum.client(), u"client"_s);
        context.provideValue<CurrentUserIdentityController>(&login.identity, u"identity"_s);
        context.provideValue<ThreadCollectStatusService>(&collectStatus, u"status"_s);
        context.provideValue<ThreadCollectActionService>(&collect, u"collect"_s);
        context.provideValue<ThreadRecommendActionService>(&recommend, u"recommend"_s);
        context.provideValue<ThreadReportService>(&report, u"report"_s);
        context.provideValue<ThreadRecommendStatusStore>(&store, u"store"_s);
        context.provideNotifying<AppSettingsViewModel>(&settings, u"settings"_s);
    }

    // Signs in as puid 1, the same puid that openLoaded gives as author of kOwnTid.
    void signIn() { login.signIn(u"1"_s); }

    // The loaded page of a thread by that author, as the thread page hands it over.
    static ThreadDetail detailOf(const QString& tid, const QString& authorPuid)
    {
        ThreadDetail detail;
        detail.topicId = 788;
        detail.thread.tid = tid;
        detail.thread.title = u"帖子 "_s + tid;
        detail.thread.meta.author.puid = authorPuid;
        return detail;
    }

    // A view model of the thread that has learned its favourite status.
    std::unique_ptr<ThreadActionsViewModel> openLoaded(const QString& tid)
    {
        // Returns null if the favourite status does not arrive within the guard time, so callers
        // must check the result before using it. Requests made while loading have already been
        // sent by then; a test that counts requests has to allow for them.
        auto actions = std::make_unique<ThreadActionsViewModel>(context);
        actions->setThread(tid, detailOf(tid, tid == kOwnTid ? u"1"_s : u"10250000"_s));
        // Both conditions are needed: not being busy could also hold before the request starts,
        // and a value alone says nothing about a request still running.
        if (!QTest::qWaitFor(
                [&actions] {
                    return !actions->isFavoriteBusy() && actions->isFavorited().has_value();
                },
                kTryHangGuardMs)) {
            return nullptr;
        }
        return actions;
    }

    // Filters the recorded requests of one host down to POST, so that status queries made with
    // other methods do not disturb the counts.
    QList<FakeHttpRequest> posts(const QString& host) const
    {
        QList<FakeHttpRequest> found;
        for (const FakeHttpRequest& request : forum.server().findRequests(host)) {
            if (request.method == "POST") {
                found.append(request);
            }
        }
        return found;
    }

    FakeForumFixture& forum;
    // Declared ahead of everything that refers to it, so it is built earlier and destroyed later
    // than those members.
    InMemoryPreferencesStore preferences;
    LoginSessionFixture login;
    ThreadCollectStatusService collectStatus;
    ThreadCollectActionService collect;
    ThreadRecommendActionService recommend;
    ThreadReportService report;
    ThreadRecommendStatusStore store;
    ReplyPageLocatorCacheService locateCache;
    AppSettingsViewModel settings;
    // Declared last, so it is destroyed first, while the services it points to still exist.
    AppContext context;
};

// The last message a view model asked to show; empty when none.
QString lastMessage(const QSignalSpy& spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

class TestThreadActionsViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    // Shared with the fake routes: a test can read what the forum has recorded, or change it
    // behind the view model's back.
    std::shared_ptr<FakeThreadActionState> m_state;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        // The reset has to come before the registration, which then gives every test new routes
        // and an empty forum state.
        m_forum.reset();
        m_state = registerFakeThreadActionRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
    }

    // Each row gives the state stored beforehand, the action, the forum's answers in order, the
    // recommendStatus values that must be sent, the final state and the last message. The rows
    // show 1 sent to recommend, 0 to cancel and -1 to dislike.
    void recommendStateMachine_data()
    {
        QTest::addColumn<std::optional<ThreadRecommendState>>("stored");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<FakeHttpResponse>>("answers");
        QTest::addColumn<QStringList>("sentStatuses");
        QTest::addColumn<ThreadRecommendState>("expected");
        QTest::addColumn<QString>("message");

        using S = ThreadRecommendState;
        const QString tap = u"recommend"_s;
        const QString probe = u"probe"_s;
        const QString dislike = u"dislike"_s;
        // A typed empty optional, because a bare nullopt would not match the type of the column.
        const std::optional<S> none;
        // An HTML page with status 503 carries no forum message, so rows using it expect the
        // built-in fallback sentence.
        const FakeHttpResponse failure = FakeHttpResponse::html(u"busy"_s, 503);
        // The forum refuses a second recommendation. For the view model this is still an answer:
        // the thread is recommended, so the final state is recommended even though the request was
        // turned down.
        const FakeHttpResponse duplicate = recommendAnswer("OI022203", 400, "你已推荐过该贴");
        // The spaces around the text are deliberate; the rows expect the message without them.
        const FakeHttpResponse refused = recommendAnswer("OI000001", 400, " 操作太频繁 ");

        QTest::newRow("recommend") << none << tap << QList{recommendSuccess()}
                                   << QStringList{u"1"_s} << S(S::recommended) << QString();
        QTest::newRow("recommend twice known: duplicate shows its message")
            << none << tap << QList{duplicate} << QStringList{u"1"_s} << S(S::recommended)
            << u"你已推荐过该贴"_s;
        QTest::newRow("recommend fails: back to unknown")
            << none << tap << QList{failure} << QStringList{u"1"_s} << S(S::unknown)
            << u"推荐失败，请稍后重试。"_s;
        QTest::newRow("stored recommended: a tap cancels")
            << std::optional(S(S::recommended)) << tap << QList{recommendSuccess()}
            << QStringList{u"0"_s} << S(S::notRecommended) << QString();
        QTest::newRow("cancel refused: the forum's message, state kept")
            << std::optional(S(S::recommended)) << tap << QList{refused} << QStringList{u"0"_s}
            << S(S::recommended) << u"操作太频繁"_s;
        QTest::newRow("stored not recommended: a tap recommends")
            << std::optional(S(S::notRecommended)) << tap << QList{recommendSuccess()}
            << QStringList{u"1"_s} << S(S::recommended) << QString();
        // A probe learns the state by trying to recommend. Success means the thread was not
        // recommended before, so a second request with 0 takes the recommendation back. A
        // duplicate answer settles the matter with one request, as in the next row.
        QTest::newRow("probe: not recommended")
            << none << probe << QList{recommendSuccess(), recommendSuccess()}
            << QStringList{u"1"_s, u"0"_s} << S(S::notRecommended) << u"探测完成：当前未推荐"_s;
        QTest::newRow("probe: recommended already")
            << none << probe << QList{duplicate} << QStringList{u"1"_s} << S(S::recommended)
            << u"探测完成：当前已推荐"_s;
        // The first step went through and the second did not, so the thread is now really
        // recommended. The state has to say so, and the message reports the failed rollback with
        // the forum's reason.
        QTest::newRow("probe: cancel step fails")
            << none << probe << QList{recommendSuccess(), refused} << QStringList{u"1"_s, u"0"_s}
            << S(S::recommended) << u"探测完成但回滚失败：操作太频繁"_s;
        QTest::newRow("probe: cancel step fails silently")
            << none << probe << QList{recommendSuccess(), failure} << QStringList{u"1"_s, u"0"_s}
            << S(S::recommended) << u"探测完成但回滚失败：取消推荐失败，请稍后重试。"_s;
        // A failed probe has learned nothing, so the state returns to what it was and not to
        // unknown.
        QTest::newRow("probe fails: the state before")
            << std::optional(S(S::notRecommended)) << probe << QList{failure} << QStringList{u"1"_s}
            << S(S::notRecommended) << u"推荐失败，请稍后重试。"_s;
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
        QFETCH(QString, action);
        QFETCH(QList<FakeHttpResponse>, answers);
        QFETCH(QStringList, sentStatuses);
        QFETCH(ThreadRecommendState, expected);
        QFETCH(QString, message);

        ActionsEnvironment env(m_forum);
        env.signIn();
        if (stored) {
            // Written before the thread is opened, since the view model takes up the stored state
            // while loading.
            runTask(env.store.write(*stored, kTid));
        }
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QSignalSpy messages(actions.get(), &ThreadActionsViewModel::messageRequested);
        QCOMPARE(actions->recommendState(), stored.value_or(ThreadRecommendState::unknown));
        const QString api = m_forum.endpoints().apiGatewayHost;
        // One queued answer per expected request, used in this order. A probe that takes two steps
        // thus gets its first and second answer from the same row.
        for (const FakeHttpResponse& answer : answers) {
            m_forum.server().queueResponses("POST", api, QString(), answer);
        }
        if (action == u"dislike"_s) {
            actions->dislike();
        } else if (action == u"probe"_s) {
            actions->probeRecommend();
        } else {
            actions->toggleRecommend();
        }
        // First wait for the requests, then for the state and the message they lead to. Each wait
        // is needed because the actions return before the forum has answered.
        QTRY_COMPARE(env.posts(api).size(), sentStatuses.size());
        QTRY_COMPARE(actions->recommendState(), expected);
        QTRY_COMPARE(lastMessage(messages), message);
        QStringList sent;
        for (const FakeHttpRequest& request : env.posts(api)) {
            // The status must be a JSON string: reading a number as std::string would throw.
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
        // For a row that ends in unknown, the store must still hold what it held before. For a
        // settled row it holds the final state; where an action failed, that equals the state
        // stored at the start.
        QCOMPARE(storedNow, settled ? std::optional(expected) : stored);
    }

    void storedStateAfterTapDoesNotWin()
    {
        ActionsEnvironment env(m_forum);
        env.signIn();
        ThreadActionsViewModel actions(env.context);
        // The stored state comes in only after the user tapped.
        auto storedGate = std::make_shared<FakeAnswerGate>();
        // The reader must be replaced before setThread, which starts the loading. That is why this
        // test builds its view model by hand and does not call openLoaded.
        actions.setStoredStateReader(
            [storedGate](QString) -> QCoro::Task<std::optional<ThreadRecommendStatusSnapshot>> {
                // Awaiting a signal that has already fired would wait forever, so the gate is
                // asked first.
                if (!storedGate->isReleased()) {
                    co_await qCoro(storedGate.get(), &FakeAnswerGate::released);
                }
                co_return ThreadRecommendStatusSnapshot{ThreadRecommendState::recommended,
                                                        QDateTime::currentDateTime()};
            });
        actions.setThread(kTid, ActionsEnvironment::detailOf(kTid, u"10250000"_s));
        const QString api = m_forum.endpoints().apiGatewayHost;
        auto answerGate = std::make_shared<FakeAnswerGate>();
        // Holding the forum's answer keeps the view model in the checking state for as long as the
        // test needs it.
        m_forum.server().queueResponses("POST", api, QString(),
                                        recommendSuccess().holdUntil(answerGate));
        actions.toggleRecommend();
        QCOMPARE(actions.recommendState(), ThreadRecommendState::checking);
        storedGate->release();
        // The stored value, recommended, is delivered here. If it won over the tap, the state
        // would leave checking before the forum had answered.
        QCoreApplication::processEvents();
        QCOMPARE(actions.recommendState(), ThreadRecommendState::checking);
        // Still checking: neither a tap nor a probe starts another request.
        actions.toggleRecommend();
        actions.probeRecommend();
        answerGate->release();
        QTRY_COMPARE(actions.recommendState(), ThreadRecommendState::recommended);
        // Three calls asked for a request, but the two made during checking were ignored.
        QCOMPARE(env.posts(api).size(), 1);
    }

    void favoriteTapFailureThenReload()
    {
        const QString api = m_forum.endpoints().apiGatewayHost;
        {
            // The inner scope destroys the first environment with its preferences. The second one
            // starts empty, so the favourite it shows must come from the forum.
            ActionsEnvironment env(m_forum);
            env.signIn();
            const auto actions = env.openLoaded(kTid);
            QVERIFY(actions);
            QSignalSpy messages(actions.get(), &ThreadActionsViewModel::messageRequested);
            QCOMPARE(actions->isFavorited(), std::optional(false));
            // A refused favourite shows at once, then goes back.
            auto gate = std::make_shared<FakeAnswerGate>();
            // The outer status reports success while the inner one is 500, so the refusal has to
            // be read from the result. Its message is blank, which makes the view model use its
            // own sentence.
            m_forum.server().queueResponses(
                "POST", api, QString(),
                FakeHttpResponse::json(
                    OrderedJson{{"status", 200}, {"result", {{"status", 500}, {"msg", " "}}}})
                    .holdUntil(gate));
            actions->toggleFavorite();
            // The answer is still held, so this value is the optimistic one, shown before the
            // forum has agreed.
            QTRY_COMPARE(actions->isFavorited(), std::optional(true));
            QVERIFY(actions->isFavoriteBusy());
            // Busy: a second tap is ignored.
            actions->toggleFavorite();
            gate->release();
            QTRY_COMPARE(lastMessage(messages), u"收藏失败，请稍后重试。"_s);
            QCOMPARE(actions->isFavorited(), std::optional(false));
            // Checked after the first request has ended, so a second tap that had merely been
            // delayed would also be counted.
            QCOMPARE(env.posts(api).size(), 1);

            actions->toggleFavorite();
            // The queued refusal is used up and the registered route answers now. The forum's
            // record is checked first because the view model shows true at once, before the
            // request has succeeded.
            QTRY_VERIFY(m_state->collectedTids.contains(kTid));
            QTRY_COMPARE(actions->isFavorited(), std::optional(true));
        }
        // Opened again, the forum's answer shows the favourite.
        ActionsEnvironment env(m_forum);
        env.signIn();
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QCOMPARE(actions->isFavorited(), std::optional(true));
    }

    // The state learned while signed out is the visitor's: signing in asks the forum again.
    void signingInAsksForTheFavouriteAgain()
    {
        ActionsEnvironment env(m_forum);
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QCOMPARE(actions->isFavorited(), std::optional<bool>(false));
        // Changes the forum directly, without the view model. The new value can then become
        // visible only through another query, which signing in must trigger.
        m_state->collectedTids.insert(kTid);
        env.signIn();
        QTRY_COMPARE(actions->isFavorited(), std::optional<bool>(true));
    }

    // Both success texts that say nothing more, the bare 成功 and an empty one, become 举报成功. Other
    // text is shown trimmed, a refusal shows the forum's words, and an answer that is no JSON
    // leads to the fallback sentence.
    void reportMessages_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("message");
        const auto answer = [](const char* message) {
            return FakeHttpResponse::json(OrderedJson{{"code", 200}, {"message", message}});
        };
        QTest::newRow("成功") << false << answer("成功") << u"举报成功"_s;
        QTest::newRow("empty") << false << answer("") << u"举报成功"_s;
        QTest::newRow("own words") << true << answer(" 已收到举报 ") << u"已收到举报"_s;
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
        ActionsEnvironment env(m_forum);
        env.signIn();
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QSignalSpy messages(actions.get(), &ThreadActionsViewModel::messageRequested);
        QSignalSpy reasons(actions.get(), &ThreadActionsViewModel::reportReasonRequested);
        const QString web = m_forum.endpoints().forumWebHost;
        m_forum.server().queueResponses("POST", web, QString(), answer);
        const Target target = reply ? Target::reply : Target::mainPost;
        // A reply is named by its pid, here 70012; a report of the main post carries an empty one.
        const QString pid = reply ? kTid + u"2"_s : QString();
        // Reporting takes two steps: this call asks the page for a reason through a signal, and
        // report below sends the request once a reason is chosen.
        actions->requestReport(target, pid);
        QCOMPARE(reasons.size(), 1);
        QCOMPARE(reasons.first().at(0).value<Target>(), target);
        QCOMPARE(reasons.first().at(1).toString(), pid);
        actions->report(target, pid, reasonOf(u"4"_s));
        QTRY_COMPARE(lastMessage(messages), message);
        const auto sent = env.posts(web);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, u"/api/v2/threads/7001/report"_s);
        const OrderedJson body = OrderedJson::parse(sent.first().body.toStdString());
        // The numeric topicId 788 from detailOf is sent as a string.
        QCOMPARE(body["topicId"].get<std::string>(), "788");
        QCOMPARE(body["type"].get<std::string>(), "4");
        QCOMPARE(QString::fromStdString(body["content"].get<std::string>()),
                 u"低俗谩骂、攻击引战"_s);
        // The main post's report must also contain the pid key, with an empty string as its value.
        QCOMPARE(QString::fromStdString(body["pid"].get<std::string>()), pid);
        QVERIFY(!actions->isMainReportBusy() && !actions->isReplyReportBusy());
    }

    void reportKindsRunSideBySide()
    {
        ActionsEnvironment env(m_forum);
        env.signIn();
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QSignalSpy messages(actions.get(), &ThreadActionsViewModel::messageRequested);
        QSignalSpy reasons(actions.get(), &ThreadActionsViewModel::reportReasonRequested);
        auto gate = std::make_shared<FakeAnswerGate>();
        const QString web = m_forum.endpoints().forumWebHost;
        // The final 2 provides the same held answer for both reports, so one gate keeps them open
        // together.
        m_forum.server().queueResponses(
            "POST", web, QString(),
            FakeHttpResponse::json(OrderedJson{{"code", 200}, {"message", "成功"}}).holdUntil(gate),
            2);
        actions->requestReport(Target::mainPost);
        QCOMPARE(reasons.size(), 1);
        actions->report(Target::mainPost, QString(), reasonOf(u"1"_s));
        QVERIFY(actions->isMainReportBusy());
        // The main post's report runs: another one asks for no reason and sends nothing...
        actions->requestReport(Target::mainPost);
        actions->report(Target::mainPost, QString(), reasonOf(u"1"_s));
        QCOMPARE(reasons.size(), 1);
        QTRY_COMPARE(env.posts(web).size(), 1);
        // ...but a reply's report goes ahead.
        actions->requestReport(Target::reply, kTid + u"1"_s);
        QCOMPARE(reasons.size(), 2);
        actions->report(Target::reply, kTid + u"1"_s, reasonOf(u"10"_s));
        QTRY_COMPARE(env.posts(web).size(), 2);
        // Main post and reply have separate busy flags; with a shared one the second report would
        // have been blocked.
        QVERIFY(actions->isMainReportBusy() && actions->isReplyReportBusy());
        gate->release();
        QTRY_VERIFY(!actions->isMainReportBusy() && !actions->isReplyReportBusy());
        QCOMPARE(lastMessage(messages), u"举报成功"_s);
        // Counted again after both have finished, to catch a blocked report that was sent late.
        QCOMPARE(env.posts(web).size(), 2);
    }

    void copyLink()
    {
        ActionsEnvironment env(m_forum);
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        // Both signals write to one list, so the comparison also fixes their order: the clipboard
        // text comes before the message that confirms it.
        QStringList said;
        connect(actions.get(), &ThreadActionsViewModel::clipboardTextRequested, this,
                [&said](const QString& text) { said.append(u"clipboard "_s + text); });
        connect(actions.get(), &ThreadActionsViewModel::messageRequested, this,
                [&said](const QString& text) { said.append(u"message "_s + text); });
        actions->copyLink();
        const ForumEndpoints& endpoints = m_forum.endpoints();
        QCOMPARE(said, (QStringList{u"clipboard "_s + endpoints.origin(endpoints.forumWebHost) +
                                        u"/7001"_s,
                                    u"message 已复制链接"_s}));
    }

    // Signed-out actions fall into two groups. Some show a message, and their guarded value is -1;
    // the others emit signInRequired with the action, stored as an int.
    void signedOut_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("guarded");
        QTest::newRow("favourite") << u"favourite"_s << u"请先登录后再收藏"_s << -1;
        QTest::newRow("recommend") << u"recommend"_s << u"请先登录后再推荐"_s << -1;
        QTest::newRow("probe") << u"probe"_s << u"请先登录后再探测推荐状态"_s << -1;
        QTest::newRow("dislike") << u"dislike"_s << QString() << int(Guarded::dislike);
        QTest::newRow("report") << u"report"_s << QString() << int(Guarded::mainReport);
        QTest::newRow("reply report") << u"reply"_s << QString() << int(Guarded::replyReport);
    }

    void signedOut()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(int, guarded);
        ActionsEnvironment env(m_forum);
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QSignalSpy messages(actions.get(), &ThreadActionsViewModel::messageRequested);
        QSignalSpy signIns(actions.get(), &ThreadActionsViewModel::signInRequired);
        QSignalSpy reasons(actions.get(), &ThreadActionsViewModel::reportReasonRequested);
        if (action == u"favourite"_s) {
            actions->toggleFavorite();
        } else if (action == u"recommend"_s) {
            actions->toggleRecommend();
        } else if (action == u"probe"_s) {
            actions->probeRecommend();
        } else if (action == u"dislike"_s) {
            actions->dislike();
        } else if (action == u"report"_s) {
            actions->requestReport(Target::mainPost);
        } else {
            actions->requestReport(Target::reply, kTid + u"1"_s);
        }
        QTRY_COMPARE(lastMessage(messages), message);
        // The -1 of the message rows must not ask for a sign-in, so the test also checks that the
        // signal stayed silent.
        if (guarded >= 0) {
            QCOMPARE(signIns.size(), 1);
            QCOMPARE(int(signIns.first().at(0).value<Guarded>()), guarded);
        } else {
            QCOMPARE(signIns.size(), 0);
        }
        // Runs what is still pending before checking that no reason was asked for and no request
        // sent.
        QCoreApplication::processEvents();
        QCOMPARE(reasons.size(), 0);
        QCOMPARE(env.posts(m_forum.endpoints().apiGatewayHost).size(), 0);
        QCOMPARE(env.posts(m_forum.endpoints().forumWebHost).size(), 0);
        QCOMPARE(actions->recommendState(), ThreadRecommendState::unknown);
    }

    void ownThread()
    {
        ActionsEnvironment env(m_forum);
        env.signIn();
        const auto own = env.openLoaded(kOwnTid);
        QVERIFY(own);
        QVERIFY(own->isOwnThread());
        QSignalSpy edits(own.get(), &ThreadActionsViewModel::editThreadRequested);
        own->editThread();
        QCOMPARE(edits.size(), 1);
        // The edit signal carries the thread id, so the page knows which thread to open in the
        // editor.
        QCOMPARE(edits.first().at(0).toString(), kOwnTid);
        const auto other = env.openLoaded(kTid);
        QVERIFY(other);
        QVERIFY(!other->isOwnThread());
    }

    void automaticProbe()
    {
        ActionsEnvironment env(m_forum);
        env.signIn();
        // The setting has to be on before a thread is opened, since no test code starts the probe
        // afterwards.
        runTask(env.settings.updateAutoProbeThreadRecommendStatus(true));
        runTask(env.store.write(ThreadRecommendState::recommended, kOtherTid));
        const QString api = m_forum.endpoints().apiGatewayHost;
        // Known from the store: no probe.
        const auto known = env.openLoaded(kOtherTid);
        QVERIFY(known);
        // The option is on for this thread too, so the missing requests below are due to the
        // stored state and not to a disabled setting.
        QVERIFY(known->autoProbeRecommend());
        QCOMPARE(known->recommendState(), ThreadRecommendState::recommended);
        QCoreApplication::processEvents();
        QCOMPARE(env.posts(api).size(), 0);
        // Unknown: one silent probe, recommend then cancel.
        const auto actions = env.openLoaded(kTid);
        QVERIFY(actions);
        QSignalSpy messages(actions.get(), &ThreadActionsViewModel::messageRequested);
        QTRY_COMPARE(actions->recommendState(), ThreadRecommendState::notRecommended);
        // The known thread sent nothing, so both requests belong to this probe: recommend, then
        // cancel. No answers are queued; the registered routes reply.
        QCOMPARE(env.posts(api).size(), 2);
        QCOMPARE(lastMessage(messages), QString());
    }

    void reportSuccessMessage_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("成功") << u" 成功 "_s << u"举报成功"_s;
        // U+FEFF is not whitespace to QChar::isSpace, so QString::trimmed alone would leave it and
        // the message would look empty to the user.
        QTest::newRow("blank") << u"\uFEFF "_s << u"举报成功"_s;
        QTest::newRow("own words") << u"已受理"_s << u"已受理"_s;
    }

    void reportSuccessMessage()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        // Called as a static function, so the wording can be checked without a forum or a session.
        QCOMPARE(ThreadActionsViewModel::reportSuccessMessage(answer), message);
    }
};

QTEST_MAIN(TestThreadActionsViewModel)
#include "test_thread_actions_view_model.moc"
