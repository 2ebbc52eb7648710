/*
 * Drives the thread page inside a complete app router harness, with a fake forum answering the
 * HTTP requests, and checks both the widgets shown and the requests sent. The forum's routes are
 * registered once in initTestCase, so the tests share them and the action state behind them; each
 * test builds its own harness and, where a special answer is needed, queues or holds it before the
 * step that asks for it. A queued answer goes ahead of the registered route and is used up, after
 * which the route answers again. Near the end, table-driven tests call the layout and scroll
 * functions directly, without a page.
 */
#include "auth/current_user_identity_resolver.h"
#include "data/local/app_database.h"
#include "models/thread/thread_detail.h"
#include "navigation/app_navigation_extensions.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_actions.h"
#include "pages/thread/thread_page_body.h"
#include "pages/thread/thread_page_layout.h"
#include "pages/thread/thread_page_scroll_aids.h"
#include "services/thread/reply_light_action_service.h"
#include "services/thread/reply_light_record_service.h"
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "services/thread/thread_recommend_action_service.h"
#include "services/thread/thread_reply_service.h"
#include "services/thread/thread_report_service.h"
#include "services/vote/vote_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_thread_action_routes.h"
#include "support/fake_vote_routes.h"
#include "support/held_answer.h"
#include "support/thread_page_builder.h"
#include "support/try_hang_guard.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/card_columns.h"
#include "utils/detach.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/scroll_keys.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/reply_chain/thread_reply_sheet.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/thread_author_filter_banner.h"
#include "widgets/thread/thread_bottom_action_pill.h"
#include "widgets/thread/thread_lighted_replies_section.h"
#include "widgets/thread/thread_main_floor_widget.h"
#include "widgets/thread/thread_pagination_bar.h"
#include "widgets/thread/thread_recommend_control.h"
#include "widgets/thread/thread_title_widget.h"
#include "widgets/vote/vote_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using OrderedJson = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Thread ids are four digits so that reply ids can be built from them: makeThread gives reply i
// the id tid * 1000 + i + 1. Changing a tid also changes each pid, path and location written out
// in the tests, such as "/thread/5001?page=2".
const QString kLongTid = QStringLiteral("5001");
const QString kSingleTid = QStringLiteral("5002");
const QString kOtherBoardTid = QStringLiteral("5003");
const QString kChainTid = QStringLiteral("5004");
// Written by the signed-in test user (puid 1).
const QString kOwnTid = QStringLiteral("5005");
// Two polls in the main post; the signed-in test user wrote its lighted first reply.
const QString kPollTid = QStringLiteral("5006");
const QString kTallTid = QStringLiteral("5007");
// Reply 0 of kPollTid by the formula in makeThread: 5006 * 1000 + 0 + 1. It has to follow if
// either the tid or the formula changes.
const QString kOwnLitPid = QStringLiteral("5006001");

// Builds the same identity for the same n, so a test can work out an author's values without
// looking into the thread. For n = 1 the strings are 10250001, 1025000000001 (n padded to five
// digits) and 用户1. None of these ids equals the signed-in user's puid 1, so a post counts as the
// user's own only where a test sets that puid itself.
FakeThreadAuthor author(int n)
{
    return {QString::number(10250000 + n),
            QStringLiteral("10250000%1").arg(n, 5, 10, QLatin1Char('0')),
            QStringLiteral("用户%1").arg(n), QString()};
}

// Builds a plain thread that the other builders then adjust. The main post is by author(0), and
// the replies go round authors 1, 2 and 3. The default topic id is one the page accepts;
// anotherBoardClosesThePage depends on a thread registered with a different one.
FakeThread makeThread(const QString& tid, int replies, int topicId = 788)
{
    FakeThread t;
    t.tid = tid;
    t.topicId = topicId;
    t.title = QStringLiteral("帖子 ") + tid;
    t.author = author(0);
    t.content = QStringLiteral("<p>主楼</p>");
    for (int i = 0; i < replies; ++i) {
        FakeThreadReply reply;
        // For tid 5001 and i = 0 this is 5001001. pidOf(), kOwnLitPid and literals such as
        // "5002001" repeat this formula, so they must change together. The numbers stay apart
        // between threads as long as a thread has fewer than 1000 replies.
        reply.pid = QString::number(tid.toLongLong() * 1000 + i + 1);
        // Replies 0, 3, 6 and so on are by author(1); filterAppliedTwiceLoadsOnce counts on that
        // for the first floor.
        reply.author = author(1 + i % 3);
        reply.content = QStringLiteral("<p>回复 %1</p>").arg(i + 1);
        t.replies.append(reply);
    }
    return t;
}

// 45 replies on three pages; the last one without a floor number; two lighted replies, one of
// them on page 2.
FakeThread longThread()
{
    FakeThread t = makeThread(kLongTid, 45);
    // Index 44 is the 45th and last reply, the fifth on page 3. Its floor number has to be worked
    // out from its place, which laterPageAndFloorNumbers checks.
    t.replies[44].withoutFloor = true;
    t.replies[3].quotePid = t.replies[1].pid;
    t.replies[5].deleted = true;
    // Index 30 belongs to page 2 (indexes 20 to 39), yet its lighted copy stands on page 1.
    // targetNotOnThePage uses it to show that a lighted copy does not count as a floor of the
    // page.
    t.lightPids = {t.replies[0].pid, t.replies[30].pid};
    return t;
}

// A main post many screens tall above its 20 replies: a reply's share of the page is no guide
// to where it stands.
FakeThread tallThread()
{
    FakeThread t = makeThread(kTallTid, 20);
    t.content.clear();
    // Enough paragraphs to push the first reply more than one viewport down, which
    // targetBelowATallMainPostIsFound verifies through the scroll value.
    for (int i = 0; i < 400; ++i) {
        t.content += QStringLiteral("<p>主楼第 %1 段</p>").arg(i + 1);
    }
    return t;
}

// Each vote span becomes one VoteWidget in the main post, so mainPostCardStays expects two widgets
// and two poll loads. Reply 0 gets the signed-in user's puid and is lighted as well, so the same
// reply can be watched both as a floor and as a lighted card.
FakeThread pollThread()
{
    FakeThread t = makeThread(kPollTid, 2);
    t.content = QStringLiteral("<p>两个投票</p><span data-type=\"vote\" data-vote-id=\"%1\"></span>"
                               "<span data-type=\"vote\" data-vote-id=\"%2\"></span>")
                    .arg(FakeVoteState::textPollId)
                    .arg(FakeVoteState::multiplePollId);
    t.replies[0].author.puid = QStringLiteral("1");
    t.lightPids = {kOwnLitPid};
    return t;
}

// Gives the pid for an index that counts from zero over the whole long thread, not within a page.
// With 20 replies to a page, pidOf(22) is 5001023, the third reply of page 2.
QString pidOf(int index)
{
    return QString::number(kLongTid.toLongLong() * 1000 + index + 1);
}

// The path of page 1 without a filter, such as "/5001.html". Later pages use "-2.html" and an
// author filter uses "_<euid>.html", so requests for these are counted separately.
QString threadPath(const QString& tid)
{
    return QLatin1Char('/') + tid + QStringLiteral(".html");
}

FakeHttpResponse forumAnswer(const OrderedJson& body)
{
    return FakeHttpResponse::json(body);
}

// Counts the queued calls and timer events that reach an object.
class QueuedCallCounter final : public QObject {
public:
    // An event filter sees an event before its target does. Calls made through queued connections
    // or invokeMethod arrive as MetaCall events and an object's own timers as Timer events, so
    // polling by either way raises the count. The watched object is not owned, and Qt drops the
    // filter when either of the two objects is destroyed.
    explicit QueuedCallCounter(QObject* watched) { watched->installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::Timer) {
            ++count;
        }
        // False lets the event go on to the object, so counting does not change its behaviour.
        return false;
    }
};

} // namespace

// The thread page with the services of its own actions, over the test forum.
class ActionsApp {
public:
    // Sets up everything the page's actions look up through the context, before any page exists.
    // The services are built from app.httpClient, so app must come before them in the member list
    // as well, since members are constructed in the order of their declaration.
    explicit ActionsApp(QSize size = QSize(1000, 700))
        : app(size)
        , collectStatus(*app.httpClient)
        , collect(*app.httpClient)
        , recommend(*app.httpClient)
        , report(*app.httpClient)
        , votes(*app.httpClient)
    {
        app.context.provideValue<ThreadCollectStatusService>(&collectStatus,
                                                             QStringLiteral("status"));
        app.context.provideValue<ThreadCollectActionService>(&collect, QStringLiteral("collect"));
        app.context.provideValue<ThreadRecommendActionService>(&recommend,
                                                               QStringLiteral("recommend"));
        app.context.provideValue<ThreadReportService>(&report, QStringLiteral("report"));
        app.context.provideValue<VoteService>(&votes, QStringLiteral("votes"));
        // Ties the identity to the harness's session, so that a later signIn() or signOut() can
        // change who counts as the current user.
        app.identity.update(app.session.get(), nullptr, &resolver);
        // Starts the request log empty, so that posts() and pollLoads() can be compared with
        // absolute numbers.
        app.forum.clearRequests();
    }

    // The pages go before the services they use.
    ~ActionsApp() { app.closePages(); }

    // Opens the thread and waits for its favourite status.
    ThreadPage* openLoaded(const QString& tid)
    {
        // Opens the route and waits for three things: the thread is loaded, no favourite request
        // is running, and the favourite status is known. Returns null if the page never shows or
        // the wait runs out, so callers check the result before using it. It also works signed
        // out, as signedOutActions shows.
        app.router->open(QStringLiteral("/thread/") + tid);
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        if (!page || !QTest::qWaitFor(
                         [page] {
                             const ThreadActionsViewModel& actions =
                                 page->body()->actions().viewModel();
                             // Not being busy is not enough, because that also holds before the
                             // status request has begun; the filled optional shows that the status
                             // has come in.
                             return page->viewModel().state() == ThreadDetailState::loaded &&
                                    !actions.isFavoriteBusy() && actions.isFavorited().has_value();
                         },
                         kTryHangGuardMs)) {
            return nullptr;
        }
        return page;
    }

    // Finds a shown button by its object name and clicks it with the mouse. QVERIFY2 returns from
    // this helper only: when the button is missing the test is marked as failed, but the caller
    // still runs its next line. The same goes for the checks in clickInSheet and chooseReason.
    void click(const QString& name)
    {
        auto* button = app.shownWidget<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Runs an action of the "更多" sheet.
    void clickInSheet(const QString& id)
    {
        // The sheet opens asynchronously, so its host has to be there before the entry in it can
        // be clicked. The id is the last part of the entry's object name, such as "report" or
        // "dislike".
        click(QStringLiteral("thread-bottom-bar-more-button"));
        QTRY_VERIFY(AppRouterHarness::dialog<SheetHost>(
            QStringLiteral("thread-bottom-bar-more-sheet-host")));
        click(QStringLiteral("thread-bottom-bar-more-") + id);
    }

    // Chooses a reason in the report reason sheet.
    void chooseReason(const QString& code)
    {
        // Waits for the reason sheet, since it opens only after the tap on the report has been
        // handled. The code ends the name of the button and, as sheetActions checks, is what the
        // request sends as its type.
        QTRY_VERIFY(
            AppRouterHarness::dialog<SheetHost>(QStringLiteral("thread-report-reason-sheet-host")));
        click(QStringLiteral("thread-report-reason-") + code);
    }

    // The text now on the snack bar, or an empty string when there is no host or no message. Tests
    // use it under QTRY_COMPARE because most messages appear only after an answer has arrived.
    QString snack() const
    {
        SnackBarHost* host = SnackBarHost::of(app.shownWidget(QStringLiteral("thread-page")));
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // Reads the state from the control on the bar rather than from the view model, so a test sees
    // what the user sees. A missing control gives unknown, which lets a QTRY_COMPARE for another
    // state keep waiting instead of using a null pointer.
    ThreadRecommendState recommendState() const
    {
        auto* control = app.shownWidget<ThreadRecommendControl>(
            QStringLiteral("thread-bottom-recommend-segmented"));
        return control ? control->state() : ThreadRecommendState(ThreadRecommendState::unknown);
    }

    // Keeps only the POST requests to a host. The page's own loads are GET requests to the forum's
    // web host, so without this they would be counted along with the reports.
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

    // Declared before app because app.identity is given a pointer to it: members are destroyed in
    // reverse order, so it outlives the harness.
    CurrentUserIdentityResolver resolver;
    // The services below take its HTTP client and so are built after it and destroyed before it.
    // By the time app itself is destroyed they are gone, which is why the destructor closes the
    // pages explicitly.
    AppRouterHarness app;
    ThreadCollectStatusService collectStatus;
    ThreadCollectActionService collect;
    ThreadRecommendActionService recommend;
    ThreadReportService report;
    VoteService votes;
};

// Collects what the widgets inside a viewport paint, in the viewport's coordinates.
class PaintRecorder final : public QObject {
public:
    // The filter sits on the application, so it sees the paint events of every widget in the GUI
    // thread, including children of the viewport that are created later. The viewport is not owned
    // and must outlive the recorder.
    explicit PaintRecorder(QWidget* viewport)
        : m_viewport(viewport)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The union of what has been painted since the last quietTurn(), which starts it afresh.
    const QRegion& region() const { return m_region; }

    // True when one turn of the event loop painted nothing there.
    bool quietTurn()
    {
        // The region is emptied first, so after a true result it holds only what the next action
        // paints. Tests repeat this under QTRY_VERIFY until late layouts and repaints have run
        // out.
        m_region = QRegion();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return m_region.isEmpty();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // The filter also gets paint events from the rest of the window, such as the bars and
            // floating buttons; only the viewport and the widgets inside it count.
            if (widget == m_viewport || m_viewport->isAncestorOf(widget)) {
                const QPoint offset = widget->mapTo(m_viewport, QPoint(0, 0));
                // A paint event gives its region in the widget's own coordinates. Moved by the
                // widget's offset, the regions of nested cards can be joined in one coordinate
                // system.
                m_region += static_cast<QPaintEvent*>(event)->region().translated(offset);
            }
        }
        // The event must go on, or the widgets would never paint.
        return false;
    }

private:
    QWidget* m_viewport;
    QRegion m_region;
};

// Qt Test runs initTestCase once, then init before each test function and each row of its data.
// Functions ending in _data fill the table for the test of the same name. The routes stay
// registered throughout, so a test must not leave behind changed state that init does not put
// back.
class TestThreadPage final : public QObject {
    Q_OBJECT

private:
    // For the test that puts its services together without ActionsApp. As a member of the fixture
    // it outlives the harness local to that test.
    CurrentUserIdentityResolver m_resolver;
    // Shared with the registered action routes: a test reads here what the routes have recorded
    // and sets here how they answer.
    std::shared_ptr<FakeThreadActionState> m_actionState;

    // Counts the logged requests to one exact path on the forum's web host. The plain harness does
    // not clear the log in these tests, so most callers note the count first and then compare the
    // difference.
    static int pageRequests(AppRouterHarness& app, const QString& path)
    {
        return int(app.forum.findRequests(app.endpoints.forumWebHost, path).size());
    }

    // Opens a location and waits until the page has left the loading state and its cards have had
    // time to be built. A load that fails ends the wait as well, so the error screen can be tested
    // with it. The results of both waits are dropped on purpose: callers check what they need
    // themselves.
    static ThreadPage* openThread(AppRouterHarness& app, const QString& location)
    {
        app.router->open(location);
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        if (page) {
            static_cast<void>(QTest::qWaitFor(
                [page] { return page->viewModel().state() != ThreadDetailState::loading; },
                kTryHangGuardMs));
            static_cast<void>(testCards::waitForCards(page));
        }
        return page;
    }

    // Counts the loads of all polls together by the end of the path. Two polls that have loaded
    // once each give 2, and a second load of either gives 3.
    static int pollLoads(const AppRouterHarness& app)
    {
        const QList<FakeHttpRequest>& log = app.forum.requests();
        return int(std::count_if(log.cbegin(), log.cend(), [](const FakeHttpRequest& request) {
            return request.path.endsWith(QStringLiteral("/getVoteInfo"));
        }));
    }

    // The same reading as ActionsApp::snack(), but from any widget below a host, so it also serves
    // tests that look at the thread list.
    static QString snackMessage(QWidget* context)
    {
        SnackBarHost* host = SnackBarHost::of(context);
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without animations a sheet is in place as soon as it opens, so a click lands on its
        // entry and closing does not wait for a movement to end.
        SheetHost::setAnimationsEnabled(false);
        // The signed-in test user has puid 1, so with this author the page takes the thread as the
        // user's own.
        FakeThread own = makeThread(kOwnTid, 1);
        own.author.puid = QStringLiteral("1");
        registerThreadRoutes(
            webTestForum(), webTestEndpoints().forumWebHost,
            {ThreadPageBuilder(longThread()), ThreadPageBuilder(makeThread(kSingleTid, 3)),
             ThreadPageBuilder(makeThread(kOtherBoardTid, 1, 102)),
             ThreadPageBuilder(generateReplyChainThread(kChainTid, 3)), ThreadPageBuilder(own),
             ThreadPageBuilder(pollThread()), ThreadPageBuilder(tallThread())});
        registerFakeVoteRoutes(webTestForum(), webTestEndpoints().forumDomain);
        m_actionState =
            registerFakeThreadActionRoutes(webTestForum(), webTestEndpoints().forumDomain);
    }

    // Assigns to the shared object instead of replacing the pointer. The routes were registered
    // with this same object, so a new pointer would leave them working with the old state.
    void init() { *m_actionState = FakeThreadActionState(); }

    // Taps on the bar reach the thread's actions; their states come back to the bar and their
    // messages show as snack bars.
    void bottomBarActions()
    {
        // Follows one tap after another on the same page, so the order of the steps matters: the
        // probe of the recommendation starts from a thread that has already been recommended.
        ActionsApp env;
        env.app.signIn();
        QVERIFY(env.openLoaded(kSingleTid));
        // The pointer is kept across the tap, so the label has to change on the same widget.
        auto* favorite = env.app.shownWidget<ThreadBottomActionPill>(
            QStringLiteral("thread-bottom-bar-action-favorite"));
        QCOMPARE(favorite->label(), QStringLiteral("收藏"));
        env.click(QStringLiteral("thread-bottom-bar-action-favorite"));
        QTRY_VERIFY(m_actionState->collectedTids.contains(kSingleTid));
        QTRY_COMPARE(favorite->label(), QStringLiteral("已收藏"));

        const QString api = env.app.endpoints.apiGatewayHost;
        // Queues one answer for the tap that follows. The empty path leaves the queued answer
        // bound to the method and host only.
        env.app.forum.queueResponses(
            "POST", api, QString(),
            forumAnswer(
                OrderedJson{{"returnCode", "00000000"}, {"code", 200}, {"msg", "success"}}));
        env.click(QStringLiteral("thread-bottom-recommend-main"));
        QTRY_COMPARE(env.recommendState(), ThreadRecommendState::recommended);
        // The refresh button asks by sending a POST as well. An answer saying that the thread is
        // already recommended is a refusal by its code, yet here it is the information wanted: it
        // must end in the message that the thread is recommended, not in an error.
        env.app.forum.queueResponses(
            "POST", api, QString(),
            forumAnswer(
                OrderedJson{{"returnCode", "OI022203"}, {"code", 400}, {"msg", "你已推荐过该贴"}}));
        env.click(QStringLiteral("thread-bottom-recommend-refresh"));
        QTRY_COMPARE(env.snack(), QStringLiteral("探测完成：当前已推荐"));

        // Cleared first so that text left on the system clipboard cannot pass for the copied link.
        QGuiApplication::clipboard()->clear();
        env.click(QStringLiteral("thread-bottom-bar-action-copy-link"));
        // The copied link has no ".html", unlike the path the page is loaded from.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 env.app.endpoints.origin(env.app.endpoints.forumWebHost) +
                     QStringLiteral("/5002"));
        QCOMPARE(env.snack(), QStringLiteral("已复制链接"));
    }

    // Dislike and the report from the "更多" sheet; a report asks for its reason first, and so
    // does a reply's.
    void sheetActions()
    {
        ActionsApp env;
        env.app.signIn();
        ThreadPage* page = env.openLoaded(kSingleTid);
        QVERIFY(page);
        const QString api = env.app.endpoints.apiGatewayHost;
        // Only one answer is queued, for the single POST of the dislike; the count of 1 further
        // down confirms that the tap sends no second request.
        env.app.forum.queueResponses(
            "POST", api, QString(),
            forumAnswer(
                OrderedJson{{"returnCode", "00000000"}, {"code", 200}, {"msg", "success"}}));
        env.clickInSheet(QStringLiteral("dislike"));
        QTRY_COMPARE(env.posts(api).size(), 1);
        QTRY_COMPARE(env.recommendState(), ThreadRecommendState::notRecommended);

        const QString web = env.app.endpoints.forumWebHost;
        // The last argument queues this answer twice, once for the report of the thread and once
        // for the report of the reply below.
        env.app.forum.queueResponses("POST", web, QString(),
                                     forumAnswer(OrderedJson{{"code", 200}, {"message", "成功"}}),
                                     2);
        env.clickInSheet(QStringLiteral("report"));
        // Nothing is sent until a reason is chosen, so there is exactly one POST once the success
        // message shows.
        env.chooseReason(QStringLiteral("4"));
        QTRY_COMPARE(env.snack(), QStringLiteral("举报成功"));
        QCOMPARE(env.posts(web).size(), 1);
        QCOMPARE(env.posts(web).first().path, QStringLiteral("/api/v2/threads/5002/report"));

        const QString pid = QStringLiteral("5002001");
        // Calls the handler directly, as a reply's report entry would, so the test does not depend
        // on that reply's card being in view.
        page->body()->actions().handleReplyReportTap(pid);
        env.chooseReason(QStringLiteral("10"));
        QTRY_COMPARE(env.posts(web).size(), 2);
        // Both reports go to the web host, so the body of the last request is what ties it to the
        // reply: it must carry the pid and the chosen reason. The reason is sent as a string,
        // "10", not as a number.
        const OrderedJson body = OrderedJson::parse(env.posts(web).last().body.toStdString());
        QCOMPARE(QString::fromStdString(body["pid"].get<std::string>()), pid);
        QCOMPARE(body["type"].get<std::string>(), "10");
        // The report ends before the page does.
        QTRY_VERIFY(!page->body()->actions().viewModel().isReplyReportBusy());
    }

    void signedOutActions_data()
    {
        // Each row fills either message or question. The favourite only shows a snack bar, while
        // the other three ask in a dialog whether to go to the login page.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("question");
        QTest::newRow("favourite") << QStringLiteral("thread-bottom-bar-action-favorite")
                                   << QStringLiteral("请先登录后再收藏") << QString();
        QTest::newRow("dislike") << QStringLiteral("dislike") << QString()
                                 << QStringLiteral("点踩主贴需要先登录，是否前往登录页？");
        QTest::newRow("report") << QStringLiteral("report") << QString()
                                << QStringLiteral("举报主贴需要先登录，是否前往登录页？");
        QTest::newRow("reply report") << QStringLiteral("reply") << QString()
                                      << QStringLiteral("举报回帖需要先登录，是否前往登录页？");
    }

    // Without signIn(), each action must stop before anything is sent. The action column also says
    // how to start it: "reply" calls the handler for a reply, a name starting with "thread-" is a
    // button on the bar, and anything else is an entry of the sheet.
    void signedOutActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(QString, question);
        ActionsApp env;
        ThreadPage* page = env.openLoaded(kSingleTid);
        QVERIFY(page);
        if (action == QStringLiteral("reply")) {
            page->body()->actions().handleReplyReportTap(QStringLiteral("5002001"));
        } else if (!action.startsWith(QStringLiteral("thread-"))) {
            env.clickInSheet(action);
        } else {
            env.click(action);
        }
        if (!question.isEmpty()) {
            ConfirmDialog* dialog = nullptr;
            // The assignment inside the check keeps the dialog for the lines below once it has
            // been found.
            QTRY_VERIFY((dialog = AppRouterHarness::dialog<ConfirmDialog>(
                             QStringLiteral("login-required-dialog"))));
            QCOMPARE(env.app.shownWidget(QStringLiteral("login-required-message"))
                         ->property("text")
                         .toString(),
                     question);
            // Cancelling must end the matter: no login page and, as checked below, no reason sheet
            // and no request.
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(
                !AppRouterHarness::dialog<ConfirmDialog>(QStringLiteral("login-required-dialog")));
        } else {
            QTRY_COMPARE(env.snack(), message);
        }
        // Gives calls queued by the closing dialog a chance to run; a reason sheet opened by one
        // of them would then be seen by the next check.
        QCoreApplication::processEvents();
        QVERIFY(!AppRouterHarness::dialog<SheetHost>(
            QStringLiteral("thread-report-reason-sheet-host")));
        // Actions go to two hosts, recommendations to the gateway and reports to the web host, so
        // both have to be free of POST requests.
        QCOMPARE(env.posts(env.app.endpoints.apiGatewayHost).size(), 0);
        QCOMPARE(env.posts(env.app.endpoints.forumWebHost).size(), 0);
    }

    // The report entry is not removed from the sheet of the user's own thread: it is still shown
    // but cannot be used, while the entry for editing is there in addition.
    void ownThreadOffersEditInsteadOfReport()
    {
        ActionsApp env;
        env.app.signIn();
        QVERIFY(env.openLoaded(kOwnTid));
        env.click(QStringLiteral("thread-bottom-bar-more-button"));
        QTRY_VERIFY(env.app.shown(QStringLiteral("thread-bottom-bar-more-edit-thread")));
        QVERIFY(!env.app.shownWidget(QStringLiteral("thread-bottom-bar-more-report"))->isEnabled());
    }

    void loadingThenThePage()
    {
        // As tall as the column needs for the first floors to be in reach on the first screen,
        // with the row of the page pill under it.
        AppRouterHarness app(QSize(1000, 760));
        app.router->open(QStringLiteral("/thread/") + kLongTid);
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QVERIFY(page);
        // Checked without waiting, since the loading screen gives way to the body once the answer
        // has been handled.
        QVERIFY(app.shown(QStringLiteral("thread-page-loading")));
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));

        auto* header = app.shownWidget<ThreadTitleWidget>(QStringLiteral("thread-title-header"));
        QCOMPARE(header->title(), QStringLiteral("帖子 5001"));
        QCOMPARE(header->pageLine(), QStringLiteral("第1页 / 共3页"));
        // With a page line under the title the header is 76 high; singlePage checks the 64 it has
        // without one.
        QCOMPARE(header->height(), 76);
        QVERIFY(app.shown(QStringLiteral("thread-main-floor-card")));
        QVERIFY(app.shown(QStringLiteral("thread-lighted-replies")));
        // The section is shown before its cards are built, so its height grows later and has to be
        // waited for.
        QTRY_VERIFY(app.find(QStringLiteral("thread-lighted-replies"))->height() >= 76);
        QVERIFY(app.shown(QStringLiteral("thread-replies-section-divider")));
        // isHidden() tells whether the widget was explicitly hidden, whatever its size or place.
        // The anchor only marks where the replies begin, so this is the fitting question for it.
        QVERIFY(!app.find(QStringLiteral("thread-replies-start-anchor"))->isHidden());
        QVERIFY(!app.shown(QStringLiteral("thread-author-filter-banner")));
        QVERIFY(!app.shown(QStringLiteral("thread-page-loading-cover")));
        // Floors are built as they come into view: the first ones are there once the lighted
        // replies above them have been built and measured.
        QTRY_VERIFY(page->body()->floorForPid(pidOf(0)));
        QCOMPARE(page->body()->floorForPid(pidOf(0))->config().floorNumber, std::optional<int>(1));
        // The lighted copy of a floor has a key of its own.
        QVERIFY(app.find(QStringLiteral("reply-floor-card-") + pidOf(0)));
        // Reply 0 is on the page twice, as a floor and as a lighted card. The plain name must lead
        // to the floor, whose parent is the floors column, or lookups by pid could end up at the
        // lighted copy.
        QCOMPARE(app.find<QWidget>(QStringLiteral("reply-floor-card-") + pidOf(0))->parentWidget(),
                 app.find(QStringLiteral("thread-page-floors")));
        QVERIFY(app.shown(QStringLiteral("thread_detail_reply_fab")));
        QVERIFY(app.shown(QStringLiteral("thread-bottom-bar-slot")));
        // At offset 0 there is nothing above to go back to, so only the button to the bottom
        // shows. quickScrollFlags checks the limits in numbers.
        QTRY_VERIFY(app.shown(QStringLiteral("thread_detail_scroll_bottom_fab_visible")));
        QVERIFY(!app.shown(QStringLiteral("thread_detail_scroll_top_fab_visible")));
    }

    void errorScreenThenRetry()
    {
        AppRouterHarness app;
        // Only the first request gets the 503. The retry finds the queue empty and is answered by
        // the registered route, so the page can load.
        app.forum.queueResponses("GET", app.endpoints.forumWebHost, threadPath(kSingleTid),
                                 FakeHttpResponse::html(QStringLiteral("busy"), 503));
        openThread(app, QStringLiteral("/thread/") + kSingleTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-error")));
        auto* panel = app.shownWidget<StatePanel>(QStringLiteral("thread-page-state"));
        QVERIFY(panel->titleLabel()->text().startsWith(QStringLiteral("加载帖子失败: ")));
        auto* retry = app.shownWidget<QPushButton>(QStringLiteral("thread-page-retry-button"));
        QCOMPARE(retry->text(), QStringLiteral("重试"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        QVERIFY(!app.shown(QStringLiteral("thread-page-error")));
    }

    void singlePage()
    {
        AppRouterHarness app;
        openThread(app, QStringLiteral("/thread/") + kSingleTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        auto* header = app.shownWidget<ThreadTitleWidget>(QStringLiteral("thread-title-header"));
        // The lower header goes together with the empty page line: three replies fit on one page.
        QCOMPARE(header->height(), 64);
        QCOMPARE(header->pageLine(), QString());
        for (const QString& name : {QStringLiteral("thread-page-pagination-top"),
                                    QStringLiteral("thread-page-pagination-bottom")}) {
            const auto& options = app.find<ThreadPaginationBar>(name)->options();
            QCOMPARE(options.page, 1);
            // An empty callback is how the bar is told that a step is not possible. On the only
            // page all four are empty.
            QVERIFY(!options.onFirst && !options.onPrevious && !options.onNext && !options.onLast);
            QCOMPARE(options.lastLabel, std::optional<QString>(QStringLiteral("跳至末页")));
        }
        // Page 1 without lighted replies: no section and no divider, but the anchor.
        QVERIFY(!app.shown(QStringLiteral("thread-lighted-replies")));
        QVERIFY(!app.shown(QStringLiteral("thread-replies-section-divider")));
        QVERIFY(!app.find(QStringLiteral("thread-replies-start-anchor"))->isHidden());
    }

    void laterPageAndFloorNumbers()
    {
        AppRouterHarness app;
        ThreadPage* page = openThread(app, QStringLiteral("/thread/%1?page=3").arg(kLongTid));
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        QVERIFY(!app.shown(QStringLiteral("thread-main-floor-card")));
        QVERIFY(!app.shown(QStringLiteral("thread-lighted-replies")));
        QVERIFY(!app.shown(QStringLiteral("thread-replies-section-divider")));
        QVERIFY(app.find(QStringLiteral("thread-replies-start-anchor"))->isHidden());
        QCOMPARE(
            app.shownWidget<ThreadTitleWidget>(QStringLiteral("thread-title-header"))->pageLine(),
            QStringLiteral("第3页 / 共3页"));
        const auto& options =
            app.find<ThreadPaginationBar>(QStringLiteral("thread-page-pagination-top"))->options();
        // On the last page the two steps back have callbacks and the two steps forward have none.
        QVERIFY(options.onFirst && options.onPrevious && !options.onNext && !options.onLast);

        // The last reply has no floor number of its own: index 4 of page 3 is floor 45.
        page->body()->scrollAids().scrollToBottomIfNeeded();
        // Floors are built as they come near, so the last one exists only after the scroll to the
        // bottom.
        QTRY_VERIFY(page->body()->floorForPid(pidOf(44)));
        // Worked out from the page and the index: (3 - 1) * 20 + 4 + 1 = 45.
        QCOMPARE(page->body()->floorForPid(pidOf(44))->config().floorNumber,
                 std::optional<int>(45));
        QCOMPARE(page->body()->floorForPid(pidOf(43))->config().floorNumber,
                 std::optional<int>(44));
        // Page 3 never shows the button to the replies' start.
        page->body()->scrollAids().syncQuickActionsVisibility();
        // The replies' start belongs to page 1, where the main post stands above the floors. Here
        // the flag has to stay off wherever the reader has scrolled to.
        QVERIFY(!page->body()->scrollAids().flags().repliesStart);
        QVERIFY(!app.shown(QStringLiteral("thread_detail_scroll_replies_start_fab_visible")));
    }

    void failedPageChangeKeepsThePageAndSaysSoOnce()
    {
        AppRouterHarness app;
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kLongTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        // Built as it comes near or, out of reach, ahead while the reader pauses.
        QTRY_VERIFY(page->body()->floorForPid(pidOf(0)));
        // A single failure is queued, for page 2 only. The first jump meets it and the second is
        // answered by the registered route.
        app.forum.queueResponses("GET", app.endpoints.forumWebHost,
                                 QLatin1Char('/') + kLongTid + QStringLiteral("-2.html"),
                                 FakeHttpResponse::html(QStringLiteral("busy"), 503));
        page->body()->jumpToPage(2);
        QTRY_VERIFY(snackMessage(page).startsWith(QStringLiteral("加载帖子失败: ")));
        // The model goes back to the page that is still shown, so the number, the header and the
        // floors agree after the failure.
        QCOMPARE(page->viewModel().page(), 1);
        QCOMPARE(
            app.shownWidget<ThreadTitleWidget>(QStringLiteral("thread-title-header"))->pageLine(),
            QStringLiteral("第1页 / 共3页"));
        QVERIFY(page->body()->floorForPid(pidOf(0)));
        // Said once: the next change of the page does not repeat it.
        SnackBarHost::of(page)->hideCurrentSnackBar();
        // The old message was hidden just before, so an empty snack bar after this load shows that
        // the earlier error was not reported again.
        page->body()->jumpToPage(2);
        QTRY_COMPARE(page->viewModel().page(), 2);
        QTRY_VERIFY(page->viewModel().state() == ThreadDetailState::loaded);
        QCOMPARE(snackMessage(page), QString());
    }

    void routeLosesTheTargetAndKeepsThePage()
    {
        AppRouterHarness app;
        // Index 22 is on page 2 (indexes 20 to 39), so the target belongs to the page named in the
        // location.
        const QString target = pidOf(22);
        app.router->open(QStringLiteral("/thread/%1?page=2&targetPid=%2").arg(kLongTid, target));
        // A QPointer turns null if its widget is destroyed. The comparisons below would therefore
        // notice a page that was replaced when the location changed.
        QPointer<ThreadPage> page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QVERIFY(page);
        // The target is taken out of the location once the page has it, so the address keeps only
        // the page. The page object still remembers the target until its card is in view.
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/thread/5001?page=2"));
        QCOMPARE(app.shownWidget<ThreadPage>(QStringLiteral("thread-page")), page.data());
        QCOMPARE(app.window->findChildren<ThreadPage*>().size(), 1);

        // The target's card comes into view with its top at 4 % of the viewport.
        QTRY_VERIFY(!page->body()->scrollAids().pendingTarget());
        QScrollArea* scroll = page->body()->scrollArea();
        QWidget* card = page->body()->floorForPid(target);
        QVERIFY(card);
        const int top = card->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        // In a viewport 500 high the top would be at 20. One pixel of difference is allowed
        // because scroll values and widget positions are whole numbers.
        QVERIFY2(std::abs(top - 0.04 * scroll->viewport()->height()) <= 1.0,
                 qPrintable(QString::number(top)));
        QCOMPARE(snackMessage(page), QString());

        // Paging goes to the location too, on the same page object.
        page->body()->jumpToPage(3);
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/thread/5001?page=3"));
        QCOMPARE(app.shownWidget<ThreadPage>(QStringLiteral("thread-page")), page.data());
        QTRY_COMPARE(page->viewModel().state(), ThreadDetailState::loaded);
    }

    // The first reply below a tall main post is found where its card stands, not at its share
    // of the page (which lands inside the main post, where no reply's card is ever made).
    void targetBelowATallMainPostIsFound()
    {
        AppRouterHarness app;
        // The first reply, 5007001, from the same formula as in makeThread.
        const QString target = QString::number(kTallTid.toLongLong() * 1000 + 1);
        app.router->open(QStringLiteral("/thread/%1?targetPid=%2").arg(kTallTid, target));
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QTRY_VERIFY(!page->body()->scrollAids().pendingTarget());
        QCOMPARE(snackMessage(page), QString());
        QScrollArea* scroll = page->body()->scrollArea();
        QWidget* card = page->body()->floorForPid(target);
        QVERIFY(card);
        // Makes sure the test covers what it is meant to: the reply really stands more than one
        // viewport down, below the long main post.
        QVERIFY(scroll->verticalScrollBar()->value() > scroll->viewport()->height());
        const int top = card->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        QVERIFY2(std::abs(top - 0.04 * scroll->viewport()->height()) <= 1.0,
                 qPrintable(QString::number(top)));
    }

    void targetNotOnThePage_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("elsewhere") << QStringLiteral("999999");
        // Lighted on page 1, but a floor of page 2.
        QTest::newRow("only lighted") << pidOf(30);
    }

    void targetNotOnThePage()
    {
        QFETCH(QString, target);
        AppRouterHarness app;
        app.router->open(QStringLiteral("/thread/%1?targetPid=%2").arg(kLongTid, target));
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        // The search ends with the tip instead of going on, and the target is given up. The view
        // stays at the top, so a target that cannot be found does not move the reader.
        QTRY_COMPARE(snackMessage(page), ThreadPageScrollAids::tipText);
        QVERIFY(!page->body()->scrollAids().pendingTarget());
        QCOMPARE(page->body()->scrollArea()->verticalScrollBar()->value(), 0);
    }

    // While the page loads or shows its error, a target waits for the view model's next change
    // without queueing anything; then it is found as usual.
    void targetWaitsForThePageWithoutPolling_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("held load") << false;
        QTest::newRow("failed load") << true;
    }

    void targetWaitsForThePageWithoutPolling()
    {
        QFETCH(bool, failing);
        AppRouterHarness app;
        const QString path = threadPath(kLongTid);
        // Stays null in the failing row; only the held load has an answer to release.
        std::shared_ptr<FakeAnswerGate> gate;
        if (failing) {
            app.forum.queueResponses("GET", app.endpoints.forumWebHost, path,
                                     FakeHttpResponse::html(QStringLiteral("busy"), 503));
        } else {
            // The gate keeps the answer back until release(), so the page stays in its loading
            // state for as long as the test wants to watch it. The answer is the real first page,
            // so the target can be found afterwards.
            gate =
                holdNextAnswer(app.forum, "GET", app.endpoints.forumWebHost, path,
                               FakeHttpResponse::html(ThreadPageBuilder(longThread()).pageHtml(1)));
        }
        const QString target = pidOf(12);
        const int earlier = pageRequests(app, path);
        app.router->open(QStringLiteral("/thread/%1?targetPid=%2").arg(kLongTid, target));
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QVERIFY(page);
        if (failing) {
            QTRY_VERIFY(app.shown(QStringLiteral("thread-page-error")));
        } else {
            // The request has reached the forum and is being held there, so the page is now
            // waiting for nothing but the answer.
            QTRY_COMPARE(pageRequests(app, path), earlier + 1);
        }
        QCOMPARE(page->body()->scrollAids().pendingTarget(), std::optional<QString>(target));
        // What the last change queued has run.
        QCoreApplication::processEvents();

        QueuedCallCounter queued(&page->body()->scrollAids());
        // Twenty turns of the event loop give a target that polls, by queued calls or timers of
        // its own, ample chance to be counted.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(queued.count, 0);

        // Either way the view model now changes: by a new load after the retry, or by the held
        // answer arriving. That change is what the target has been waiting for.
        if (failing) {
            QTest::mouseClick(
                app.shownWidget<QPushButton>(QStringLiteral("thread-page-retry-button")),
                Qt::LeftButton);
        } else {
            gate->release();
        }
        QTRY_VERIFY(!page->body()->scrollAids().pendingTarget());
        // Also proves that the counter works: the search does use queued calls once the page has
        // changed, so the zero above means that there were none.
        QVERIFY(queued.count > 0);
        QVERIFY(page->body()->floorForPid(target));
        QCOMPARE(snackMessage(page), QString());
    }

    // The reader's keys on the page: handed to the page they scroll by the viewport less the
    // overlap, step, jump to the edges and refresh; inside the scroll area, the area keeps its
    // own page step and the keys it leaves come up to the page.
    void readerKeys_data()
    {
        // The move column names the expected result, worked out in the test from offset 1000.
        // "page" is the page's own step and "area page" that of the scroll bar. Space and End sent
        // to the area give the page's results, because the area passes these keys up.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("toArea");
        QTest::addColumn<QString>("move");
        QTest::newRow("page down") << int(Qt::Key_PageDown) << false << false << u"page"_s;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << false << false << u"-page"_s;
        QTest::newRow("shift space") << int(Qt::Key_Space) << true << false << u"-page"_s;
        QTest::newRow("space in the area") << int(Qt::Key_Space) << false << true << u"page"_s;
        QTest::newRow("down") << int(Qt::Key_Down) << false << false << u"step"_s;
        QTest::newRow("up") << int(Qt::Key_Up) << false << false << u"-step"_s;
        QTest::newRow("home") << int(Qt::Key_Home) << false << false << u"top"_s;
        QTest::newRow("end in the area") << int(Qt::Key_End) << false << true << u"bottom"_s;
        QTest::newRow("page down in the area")
            << int(Qt::Key_PageDown) << false << true << u"area page"_s;
        QTest::newRow("f5") << int(Qt::Key_F5) << false << false << u"refresh"_s;
    }
    // Starts each key from offset 1000 in the middle of a settled page, so a move either way has
    // room and the result can be computed exactly. Keys that scroll must not load anything, and F5
    // must load exactly once.
    void readerKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(bool, toArea);
        QFETCH(QString, move);
        AppRouterHarness app;
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kLongTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        // Every floor measured, so that no scroll correction follows the key.
        QTRY_VERIFY(page->body()->floorForPid(pidOf(19)));
        QScrollArea* scroll = page->body()->scrollArea();
        QScrollBar* bar = scroll->verticalScrollBar();
        // With a range above 2000, a page up or down from 1000 is not cut off at an edge, which
        // would hide a wrong step.
        QTRY_VERIFY(bar->maximum() > 2000);
        bar->setValue(1000);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 1000);
        const int requests = pageRequests(app, threadPath(kLongTid));

        // The body stands for a page that has the focus; the scroll area stands for a reader who
        // has clicked into the text.
        QWidget* target = toArea ? static_cast<QWidget*>(scroll) : page->body();
        QTest::keyClick(target, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        // The overlap keeps some of the old text in view after a page step. The scroll bar's own
        // pageStep() is a separate value, used for Page Down inside the area.
        const int pageStep = scroll->viewport()->height() - ScrollKeys::kPageOverlap;
        if (move == u"refresh"_s) {
            QTRY_COMPARE(pageRequests(app, threadPath(kLongTid)), requests + 1);
            return;
        }
        const int expected = move == u"page"_s        ? 1000 + pageStep
                             : move == u"-page"_s     ? 1000 - pageStep
                             : move == u"step"_s      ? 1000 + bar->singleStep()
                             : move == u"-step"_s     ? 1000 - bar->singleStep()
                             : move == u"area page"_s ? 1000 + bar->pageStep()
                             : move == u"top"_s       ? 0
                                                      : bar->maximum();
        QTRY_COMPARE(bar->value(), expected);
        QCOMPARE(pageRequests(app, threadPath(kLongTid)), requests);
    }

    // F5 while a load runs waits for it, as the refresh button does, whether the page or its
    // scroll area has the focus.
    void f5DuringALoadLoadsOnce_data()
    {
        // The focus decides which widget gets F5 first, so both ways to the refresh are covered.
        QTest::addColumn<bool>("inArea");
        QTest::newRow("page") << false;
        QTest::newRow("scroll area") << true;
    }
    void f5DuringALoadLoadsOnce()
    {
        QFETCH(bool, inArea);
        AppRouterHarness app;
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kLongTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        const QString secondPage = QLatin1Char('/') + kLongTid + QStringLiteral("-2.html");
        const int before = pageRequests(app, secondPage);
        // The counts of both pages are noted, because a second load could show up as another
        // request for page 2 or as one for page 1, which was showing before.
        const int firstPageLoads = pageRequests(app, threadPath(kLongTid));
        // Holding the answer keeps the load of page 2 running while F5 is pressed.
        const auto gate =
            holdNextAnswer(app.forum, "GET", app.endpoints.forumWebHost, secondPage,
                           FakeHttpResponse::html(ThreadPageBuilder(longThread()).pageHtml(2)));
        page->body()->jumpToPage(2);
        QTRY_COMPARE(pageRequests(app, secondPage), before + 1);
        QCOMPARE(app.threadDetailService->running(), 1);

        QWidget* target = page->body();
        if (inArea) {
            target = page->body()->scrollArea();
            target->setFocus();
        }
        QTest::keyClick(target, Qt::Key_F5);
        // Checked before the release: the key has not started a second load next to the running
        // one.
        QCOMPARE(app.threadDetailService->running(), 1);
        gate->release();
        QTRY_COMPARE(page->viewModel().state(), ThreadDetailState::loaded);
        QTRY_COMPARE(app.threadDetailService->running(), 0);
        // Checked again at the end, since a refresh that had only been put off would send its
        // request after the first load was done.
        QCOMPARE(pageRequests(app, secondPage), before + 1);
        QCOMPARE(pageRequests(app, threadPath(kLongTid)), firstPageLoads);
    }

    // The main post's card outlives new widths on both sides of 1024 and 1440 and a refresh of
    // page 1: its post body stays with what the reader did there, and each poll loads once.
    void mainPostCardStays_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1100") << 1100;
        QTest::newRow("1300") << 1300;
    }
    void mainPostCardStays()
    {
        QFETCH(int, width);
        // The window starts at the row's width, and the list of sizes below ends with it again.
        ActionsApp env(QSize(width, 860));
        ThreadPage* page = env.openLoaded(kPollTid);
        QVERIFY(page);
        // The card, its post body and the polls are kept as QPointers. A widget that was rebuilt
        // would leave its pointer null or different from the one now shown, so the comparisons
        // cover both cases.
        const QPointer<ThreadMainFloorWidget> card =
            env.app.shownWidget<ThreadMainFloorWidget>(QStringLiteral("thread-main-floor-card"));
        QVERIFY(card);
        const QPointer<PelorandHtmlWidget> body = card->postBody();
        QList<QPointer<VoteWidget>> polls;
        for (VoteWidget* poll : body->findChildren<VoteWidget*>()) {
            polls.append(poll);
        }
        QCOMPARE(polls.size(), 2);
        // A poll has its layout view only once its data is in, so the count of loads is taken
        // after that.
        QTRY_VERIFY(polls.at(0)->layoutView() && polls.at(1)->layoutView());
        QCOMPARE(pollLoads(env.app), 2);

        // 900 is below 1024, 1500 above 1440 and 1200 between them, so the steps cross both limits
        // in both directions.
        for (const int next : {900, 1500, 1200, width}) {
            env.app.window->resize(next, 860);
            const double limit = threadPageLayout::maxContentWidth(page->body()->width());
            QTRY_COMPARE(card->maxContentWidth(), limit);
            QCOMPARE(env.app.shownWidget<ThreadMainFloorWidget>(
                         QStringLiteral("thread-main-floor-card")),
                     card.data());
            QCOMPARE(card->postBody(), body.data());
            // Below 1024 the content width is unlimited and so not a finite number; only a finite
            // limit, such as 920 or 960, can be compared with the body's width.
            if (std::isfinite(limit)) {
                QTRY_COMPARE(body->width(), int(limit));
            }
        }

        const int loads = pageRequests(env.app, threadPath(kPollTid));
        page->body()->refresh();
        // The request is awaited first because the state was already loaded before the refresh;
        // checking the state alone could pass before the reload had even begun.
        QTRY_COMPARE(pageRequests(env.app, threadPath(kPollTid)), loads + 1);
        QTRY_COMPARE(page->viewModel().state(), ThreadDetailState::loaded);
        QCOMPARE(
            env.app.shownWidget<ThreadMainFloorWidget>(QStringLiteral("thread-main-floor-card")),
            card.data());
        QCOMPARE(card->postBody(), body.data());
        QVERIFY(polls.at(0) && polls.at(1));
        // Still the two loads from the beginning: neither the new widths nor the refresh made a
        // poll ask for its data again.
        QCOMPARE(pollLoads(env.app), 2);
    }

    // Signing in and out with the page open changes whose reply the lighted cards take as the
    // user's own, as it does on the floors.
    void lightedSectionFollowsTheSignedInUser()
    {
        // Starts signed out, so nobody's reply counts as the user's own, and then follows the same
        // card through signing in and out.
        ActionsApp env;
        ThreadPage* page = env.openLoaded(kPollTid);
        QVERIFY(page);
        ThreadLightedRepliesSection* section = page->body()->lightedSection();
        QVERIFY(section);
        // The section has to be open before its card can be looked up.
        if (section->isCollapsed()) {
            section->toggleCollapsed();
        }
        // The card must survive both changes. The QPointer in the conditions below makes the test
        // fail if the card is replaced rather than updated.
        const QPointer<ReplyFloor> lit = section->floorFor(kOwnLitPid);
        QVERIFY(lit);
        QVERIFY(!lit->isOwnReply());

        env.app.signIn();
        QTRY_VERIFY(lit && lit->isOwnReply());
        QVERIFY(page->body()->floorForPid(kOwnLitPid)->isOwnReply());
        env.app.signOut();
        QTRY_VERIFY(lit && !lit->isOwnReply());
        QVERIFY(!page->body()->floorForPid(kOwnLitPid)->isOwnReply());
    }

    void filterAppliedTwiceLoadsOnce()
    {
        // The first floor in reach on the first screen, as in loadingThenThePage.
        AppRouterHarness app(QSize(1000, 760));
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kLongTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        QTRY_VERIFY(page->body()->floorForPid(pidOf(0)));
        ReplyFloor* floor = page->body()->floorForPid(pidOf(0));
        QVERIFY(floor && floor->config().onOnlyThisAuthorTap);
        // Reply 0 is by author(1), so this is the euid its own callback filters by. The path
        // becomes "/5001_1025000000001.html".
        const QString euid = author(1).euid;
        const QString filteredPath =
            QLatin1Char('/') + kLongTid + QLatin1Char('_') + euid + QStringLiteral(".html");

        // Runs the callback directly, as the entry in the floor's menu would.
        floor->config().onOnlyThisAuthorTap();
        QTRY_COMPARE(app.router->currentLocation(),
                     QStringLiteral("/thread/5001?onlyEuid=") + euid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-author-filter-banner")));
        QTRY_COMPARE(page->viewModel().state(), ThreadDetailState::loaded);
        QCOMPARE(
            app.shownWidget<ThreadAuthorFilterBanner>(QStringLiteral("thread-author-filter-banner"))
                ->text(),
            QStringLiteral("当前仅看：用户1"));
        QCOMPARE(pageRequests(app, filteredPath), 1);

        // The same author once more, this time straight at the page body. With the filter already
        // in force, nothing should load.
        page->body()->applyAuthorFilter(AuthorIdentity::euid(euid));
        // One turn of the event loop, so that a load queued by the second call would have begun
        // before the state and the count are checked.
        QTest::qWait(0);
        QCOMPARE(page->viewModel().state(), ThreadDetailState::loaded);
        QCOMPARE(pageRequests(app, filteredPath), 1);

        // "查看全部" goes back to every author.
        QTest::mouseClick(
            app.shownWidget<ThreadAuthorFilterBanner>(QStringLiteral("thread-author-filter-banner"))
                ->clearButton(),
            Qt::LeftButton);
        // The filter leaves the location as well, so the address without parameters stands for all
        // authors again.
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/thread/5001"));
        QTRY_VERIFY(!app.shown(QStringLiteral("thread-author-filter-banner")));
        QTRY_COMPARE(page->viewModel().state(), ThreadDetailState::loaded);
    }

    void anotherBoardClosesThePage()
    {
        AppRouterHarness app;
        // Opened from a page: it closes and its opener shows the message.
        QWidget* list = app.shownWidget(QStringLiteral("thread-list-page"));
        QVERIFY(list);
        // Opening returns work that finishes later, and detach() lets it run on without the test
        // waiting for it. The list is the opener and therefore the place where the message has to
        // appear.
        detach(AppNavigationExtensions::pushThreadDetail(list, kOtherBoardTid), list,
               QStringLiteral("open a thread"));
        QVERIFY(app.shown(QStringLiteral("thread-page")));
        QTRY_VERIFY(!app.shown(QStringLiteral("thread-page")));
        // The thread page has closed by now, so its message must be shown by the host of the page
        // beneath it.
        QTRY_COMPARE(snackMessage(list), ThreadDetailViewModel::otherBoardMessage);

        // With nothing under it, the page stays empty and says so.
        app.router->go(QStringLiteral("/thread/") + kOtherBoardTid);
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QVERIFY(page);
        // Removes the message left from the first half, which has the same text and would
        // otherwise pass for the new one.
        SnackBarHost::of(page)->hideCurrentSnackBar();
        QTRY_COMPARE(snackMessage(page), ThreadDetailViewModel::otherBoardMessage);
        QVERIFY(app.shown(QStringLiteral("thread-page-blank")));
    }

    // Whatever the width, the page pill, its refresh button, the quick-scroll buttons and the
    // reply button stand outside the page column, so that none of them covers its text, and
    // apart from each other.
    void floatingControlsLeaveTheTextFree_data()
    {
        // Three window widths: two narrow ones, where the page has little room beside the column,
        // and one that is wide enough for the content to have a limited width.
        QTest::addColumn<int>("width");
        QTest::newRow("480") << 480;
        QTest::newRow("720") << 720;
        QTest::newRow("1280") << 1280;
    }

    void floatingControlsLeaveTheTextFree()
    {
        QFETCH(int, width);
        AppRouterHarness app(QSize(width, 800));
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kLongTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 2000);
        // Far enough from the top, from the replies' start and from the bottom for all three
        // quick-scroll buttons to be wanted.
        bar->setValue(bar->maximum() / 2);
        const QStringList names{QStringLiteral("thread-page-pill"),
                                QStringLiteral("thread-page-refresh-pill"),
                                QStringLiteral("thread_detail_reply_fab"),
                                QStringLiteral("thread_detail_scroll_top_fab_visible"),
                                QStringLiteral("thread_detail_scroll_replies_start_fab_visible"),
                                QStringLiteral("thread_detail_scroll_bottom_fab_visible")};
        // Halfway down all three quick-scroll buttons show.
        QTRY_VERIFY(std::all_of(names.begin(), names.end(),
                                [&app](const QString& name) { return app.shown(name); }));
        QWidget* body = page->body();
        // Returns the first thing found wrong as text, or an empty string when all is well.
        // Comparing it under QTRY_COMPARE gives the layout time to settle, and a failure names the
        // control concerned.
        const auto fault = [&]() -> QString {
            const QRect column = page->body()->scrollArea()->geometry();
            QList<QRect> placed;
            for (const QString& name : names) {
                const QWidget* control = app.shownWidget(name);
                // The controls may have different parents, so each is mapped into the body's
                // coordinates before rectangles are compared.
                const QRect rect(control->mapTo(body, QPoint(0, 0)), control->size());
                if (rect.intersects(column)) {
                    return name + QStringLiteral(" covers the page column");
                }
                if (!body->rect().contains(rect)) {
                    return name + QStringLiteral(" leaves the page");
                }
                // Comparing only with the controls already placed covers each pair once: for six
                // controls that is 15 comparisons.
                for (const QRect& other : std::as_const(placed)) {
                    if (other.intersects(rect)) {
                        return name + QStringLiteral(" covers another control");
                    }
                }
                placed.append(rect);
            }
            return {};
        };
        QTRY_COMPARE(fault(), QString());
    }

    // Scrolling moves the pixels already painted and paints only what comes into view: the
    // page column is opaque and nothing floats over it.
    void scrollingPaintsOnlyWhatComesIntoView()
    {
        AppRouterHarness app(QSize(1280, 800));
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kLongTid);
        QTRY_VERIFY(app.shown(QStringLiteral("thread-page-body")));
        QScrollArea* area = page->body()->scrollArea();
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 2000);
        // Once every floor is made and measured, a step changes nothing but what is in view.
        const auto* floors = page->body()->findChild<LazyCardColumn*>(u"thread-page-floors"_s);
        // A floor built or measured later would change heights and cause painting that has nothing
        // to do with the scroll step.
        QTRY_COMPARE(floors->cards().size(), floors->count());
        // A third of the way down leaves room for the step and has content above and below the
        // viewport.
        bar->setValue(bar->maximum() / 3);
        PaintRecorder painted(area->viewport());
        // Waits until earlier changes have finished painting, so that the region afterwards comes
        // from the scroll step alone.
        QTRY_VERIFY(painted.quietTurn());
        constexpr int kStep = 60;
        bar->setValue(bar->value() + kStep);
        QTRY_VERIFY(!painted.region().isEmpty());
        // The bounding rectangle also grows when something far from the new strip is painted, such
        // as a control floating over the column.
        const QRect rect = painted.region().boundingRect();
        // Scrolling by 60 uncovers a strip 60 rows high. Up to 120 is accepted, which is still far
        // less than the whole viewport of an 800 high window.
        QVERIFY2(rect.height() <= 2 * kStep, qPrintable(QStringLiteral("painted %1 of %2 rows")
                                                            .arg(rect.height())
                                                            .arg(area->viewport()->height())));
    }

    // The rows lie on and around the limits where a measure changes: the margin goes from 12 to 16
    // at 720, the content is limited to 920 from 1024 and to 960 from 1440. The reserve is 68 up
    // to 600, 24 from 1024 and falls evenly in between: at 812, halfway, it is 46.
    void layoutMeasures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("column");
        QTest::addColumn<double>("content");
        QTest::addColumn<int>("margin");
        QTest::addColumn<double>("reserve");
        const double unlimited = threadPageLayout::unlimited;
        QTest::newRow("500") << 500.0 << 500.0 << unlimited << 12 << 68.0;
        QTest::newRow("600") << 600.0 << 600.0 << unlimited << 12 << 68.0;
        QTest::newRow("700") << 700.0 << 700.0 << unlimited << 12 << 57.6;
        QTest::newRow("720") << 720.0 << 720.0 << unlimited << 16 << 55.5;
        QTest::newRow("800") << 800.0 << 800.0 << unlimited << 16 << 47.2;
        QTest::newRow("812") << 812.0 << 812.0 << unlimited << 16 << 46.0;
        QTest::newRow("1024") << 1024.0 << 1024.0 << 920.0 << 16 << 24.0;
        QTest::newRow("1200") << 1200.0 << 1120.0 << 920.0 << 16 << 24.0;
        QTest::newRow("1440") << 1440.0 << 1240.0 << 960.0 << 16 << 24.0;
        QTest::newRow("1500") << 1500.0 << 1240.0 << 960.0 << 16 << 24.0;
    }

    // The widths, given as whole numbers, are compared directly. The reserve is given to one
    // decimal place only and so has a tolerance of 0.05: at 700 it is 68 - 44 * 100 / 424, about
    // 57.62, against 57.6 in the table.
    void layoutMeasures()
    {
        QFETCH(double, width);
        QFETCH(double, column);
        QFETCH(double, content);
        QFETCH(int, margin);
        QFETCH(double, reserve);
        QCOMPARE(threadPageLayout::columnWidth(width), column);
        QCOMPARE(threadPageLayout::maxContentWidth(width), content);
        QCOMPARE(threadPageLayout::sideMargin(width), margin);
        QVERIFY2(std::abs(threadPageLayout::trailingReserveWidth(width) - reserve) < 0.05,
                 qPrintable(QString::number(threadPageLayout::trailingReserveWidth(width))));
    }

    void titleHeightAndFloorNumbers()
    {
        // One page gives the low header and more than one the high header, the same heights that
        // singlePage and loadingThenThePage see on the real widget.
        QCOMPARE(threadPageLayout::titleHeaderHeight(1), 64);
        QCOMPARE(threadPageLayout::titleHeaderHeight(2), 76);
        SingleReplyFloor reply;
        // The arguments are the index on the page, from 0, and the page, from 1: (3 - 1) * 20 + 4
        // + 1 = 45. A number sent by the server goes before the computed one, as the last check
        // shows.
        QCOMPARE(threadPageLayout::floorNumber(reply, 4, 3), 45);
        QCOMPARE(threadPageLayout::floorNumber(reply, 0, 1), 1);
        reply.serverFloorNumber = 7;
        QCOMPARE(threadPageLayout::floorNumber(reply, 4, 3), 7);
    }

    // The rows stand on both sides of the limits in a scroll range from 0 to 1000. Offset 6 still
    // counts as the top and 7 does not; 994 already counts as the end. At 296 the replies' start
    // at 300 is close enough to need no button. Without a position no button shows at all.
    void quickScrollFlags_data()
    {
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("anchor"); // below 0: no anchor
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("replies");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("no position") << false << 500.0 << 300.0 << false << false << false;
        QTest::newRow("at the top") << true << 0.0 << 300.0 << false << true << true;
        QTest::newRow("within 6 of the top") << true << 6.0 << 300.0 << false << true << true;
        QTest::newRow("past 6") << true << 7.0 << 300.0 << true << true << true;
        QTest::newRow("at the replies") << true << 296.0 << 300.0 << true << false << true;
        QTest::newRow("no anchor") << true << 500.0 << -1.0 << true << false << true;
        QTest::newRow("within 6 of the end") << true << 994.0 << 300.0 << true << true << false;
        QTest::newRow("at the end") << true << 1000.0 << 300.0 << true << true << false;
    }

    void quickScrollFlags()
    {
        QFETCH(bool, hasPosition);
        QFETCH(double, offset);
        QFETCH(double, anchor);
        QFETCH(bool, top);
        QFETCH(bool, replies);
        QFETCH(bool, bottom);
        std::optional<ThreadScrollPosition> position;
        // Left empty for the row without a position, which stands for a page that cannot be
        // scrolled yet.
        if (hasPosition) {
            position = ThreadScrollPosition{offset, 0, 1000, 600};
        }
        // The table cannot hold an empty optional as a number, so a negative anchor stands for a
        // missing one.
        const QuickScrollFlags flags = threadScrollAids::quickScrollFlags(
            position, anchor < 0 ? std::nullopt : std::optional<double>(anchor));
        QCOMPARE(flags.top, top);
        QCOMPARE(flags.repliesStart, replies);
        QCOMPARE(flags.bottom, bottom);
    }

    // The rows also fix which condition goes first. A page that is not loaded waits whatever else
    // is set, a reply that is not on the page gives the tip at once, and a card that has been
    // found is revealed. Otherwise the search tries again until five attempts are used up and then
    // gives the tip.
    void targetLocating_data()
    {
        using threadScrollAids::LocateAction;
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("index"); // below 0: not on the page
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("action");
        QTest::newRow("not loaded") << false << 3 << true << false << 4 << int(LocateAction::wait);
        QTest::newRow("not on the page")
            << true << -1 << true << false << 0 << int(LocateAction::tip);
        QTest::newRow("found") << true << 3 << true << true << 4 << int(LocateAction::reveal);
        QTest::newRow("not built")
            << true << 3 << true << false << 4 << int(LocateAction::jumpNear);
        QTest::newRow("not built after 5")
            << true << 3 << true << false << 5 << int(LocateAction::tip);
        QTest::newRow("no position")
            << true << 3 << false << false << 0 << int(LocateAction::retry);
        QTest::newRow("no position after 5")
            << true << 3 << false << false << 5 << int(LocateAction::tip);
    }

    void targetLocating()
    {
        QFETCH(bool, loaded);
        QFETCH(int, index);
        QFETCH(bool, hasPosition);
        QFETCH(bool, found);
        QFETCH(int, attempts);
        QFETCH(int, action);
        threadScrollAids::LocateInput input;
        input.pageLoaded = loaded;
        // For an index below 0 the field is left unset, which is how the input says that the reply
        // is not on this page.
        if (index >= 0) {
            input.replyIndex = index;
        }
        input.hasPosition = hasPosition;
        input.cardFound = found;
        input.attempts = attempts;
        QCOMPARE(int(threadScrollAids::nextLocateAction(input)), action);
    }

    // The position has a range from 0 to 4000 and a viewport of 500, so the margin above a card is
    // 0.04 * 500 = 20. The target for a card at 1000 is 980; at 10 it would be -10 and is held at
    // 0; at 9000 it would be 8980 and is held at 4000.
    void targetOffsets()
    {
        const ThreadScrollPosition position{0, 0, 4000, 500};
        // The card's top lands 4 % of the viewport below its top.
        QCOMPARE(threadScrollAids::revealOffset(1000, position), 980.0);
        QCOMPARE(threadScrollAids::revealOffset(10, position), 0.0);
        QCOMPARE(threadScrollAids::revealOffset(9000, position), 4000.0);
        // The guess for a card not yet built grows evenly with the index: ten replies further on
        // in a list of 20 is half of the range, 2000 more. The comparison leaves room for rounding
        // in the floating-point arithmetic.
        QVERIFY(std::abs(*threadScrollAids::nearOffset(9, 20, position) - 1840.0) < 1e-6);
        QVERIFY(std::abs(*threadScrollAids::nearOffset(19, 20, position) - 3840.0) < 1e-6);
        // With no replies there is no share to compute, and with no scroll range there is nowhere
        // to jump, so both give no offset.
        QCOMPARE(threadScrollAids::nearOffset(0, 0, position), std::nullopt);
        QCOMPARE(threadScrollAids::nearOffset(3, 20, ThreadScrollPosition{0, 0, 0, 500}),
                 std::nullopt);
    }
    // Follows one light through the three places that show it: the floor, the card of the same
    // reply in the chain sheet, and the snack bar. Each answer is held by a gate so that the
    // pending state can be checked before the result arrives.
    void lightsReachTheFloorsTheChainSheetAndTheSnackBar()
    {
        AppRouterHarness app(QSize(1000, 900));
        // Declared before the database, so it is destroyed after it and the directory is removed
        // once the database object is gone.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AppDatabase database(dir.filePath(QStringLiteral("lights.sqlite")));
        ReplyLightActionService lights(*app.httpClient);
        ReplyLightRecordService records(database.replyLightRecordDao());
        ThreadReplyService replies(*app.httpClient);
        app.context.provideValue(&lights, QStringLiteral("ReplyLightActionService"));
        app.context.provideValue(&records, QStringLiteral("ReplyLightRecordService"));
        app.context.provideValue(&replies, QStringLiteral("ThreadReplyService"));
        app.identity.update(app.session.get(), nullptr, &m_resolver);
        app.signIn();
        *m_actionState = FakeThreadActionState();
        // A held answer keeps the light pending until the test releases it; otherwise the result
        // might arrive before the pending state could be seen.
        m_actionState->lightGate = std::make_shared<FakeAnswerGate>();
        ThreadPage* page = openThread(app, QStringLiteral("/thread/") + kChainTid);
        QVERIFY(page && page->body());
        // The threads of generateReplyChainThread number their replies differently from
        // makeThread: here the pid is the tid followed by two digits, such as 500401.
        const QString source = kChainTid + QStringLiteral("01");
        const QString answer = kChainTid + QStringLiteral("02");
        ReplyFloor* floor = page->body()->floorForPid(answer);
        QVERIFY(floor);
        // Together with the floor pointer this shows that a light updates the card in place and
        // does not build its post body again.
        const QPointer<PelorandHtmlWidget> body = floor->postBody();
        const int before = floor->shownLightCount();

        // The floor's chip: pending, then lit in place.
        auto* chip = floor->findChild<QWidget*>(QStringLiteral("reply-light-chip-") + answer);
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(floor->config().isLightPending);
        // While the request runs both callbacks are empty, so another tap on the chip cannot send
        // a second one.
        QVERIFY(!floor->config().onLightTap && !floor->config().onUnlightTap);
        m_actionState->lightGate->release();
        QTRY_VERIFY(!floor->config().isLightPending);
        QCOMPARE(page->body()->floorForPid(answer), floor);
        QCOMPARE(floor->postBody(), body.data());
        QVERIFY(floor->config().isLighted);
        QCOMPARE(floor->shownLightCount(), before + 1);

        // The reply chain sheet shares the state: cancelling there updates the floor.
        ReplyFloor* sourceFloor = page->body()->floorForPid(source);
        QVERIFY(sourceFloor && sourceFloor->config().onViewRepliesTap);
        sourceFloor->config().onViewRepliesTap();
        ThreadReplySheet* sheet = nullptr;
        // The sheet is looked up from the window, since it is not part of the page body.
        QTRY_VERIFY((sheet = app.window->findChild<ThreadReplySheet*>()));
        ReplyFloor* card = nullptr;
        // Floor and sheet card have the same object name, so the search starts at the sheet; the
        // check after it makes sure that it is not the floor.
        QTRY_VERIFY(
            (card = sheet->findChild<ReplyFloor*>(QStringLiteral("reply-floor-card-") + answer)));
        QVERIFY(card != floor);
        QVERIFY(card->config().isLighted);
        QCOMPARE(card->shownLightCount(), before + 1);
        // The first gate has been released and would let the next answer through at once, so the
        // cancelling needs a new one.
        m_actionState->lightGate = std::make_shared<FakeAnswerGate>();
        // Makes sure the fake forum has the light on record under the key 1|5004|500402 before it
        // is cancelled.
        m_actionState->litReplies.insert(QStringLiteral("1|") + kChainTid + u'|' + answer);
        // On a card that is already lit this same callback leads to taking the light back, as the
        // checks below show.
        card->config().onLightTap();
        QVERIFY(card->config().isLightPending);
        // Tapped in the sheet, pending on the floor too: both cards read one state.
        QVERIFY(floor->config().isLightPending);
        m_actionState->lightGate->release();
        QTRY_VERIFY(!floor->config().isLightPending);
        QCOMPARE(floor->postBody(), body.data());
        QVERIFY(!floor->config().isLighted);
        QCOMPARE(floor->shownLightCount(), before);
        QVERIFY(!card->config().isLighted);
        QCOMPARE(card->shownLightCount(), before);
        // Turns null when the sheet is destroyed, which shows that closing it really ends it
        // before the test goes on with the page.
        const QPointer<ThreadReplySheet> shown(sheet);
        sheet->closeSheet();
        QTRY_VERIFY(!shown);

        // What the view model has to say shows over the page.
        m_actionState->litReplies.insert(QStringLiteral("1|") + kChainTid + u'|' + source);
        sourceFloor->config().onLightTap();
        QTRY_COMPARE(snackMessage(page), QStringLiteral("你已经点亮过这个回帖了"));
    }
};

// Supplies main(), which creates the application and runs the test class. The .moc file has to be
// included after it because the class with Q_OBJECT is defined in this source file rather than in
// a header.
QTEST_MAIN(TestThreadPage)
#include "test_thread_page.moc"
