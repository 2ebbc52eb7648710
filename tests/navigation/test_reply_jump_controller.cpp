/*
 * Runs reply jumps through ReplyJumpController in a shown window with a real Router and snack bar
 * host, while a scripted locator decides when and how each locate ends. A test starts a jump,
 * looks at the progress bar and the recorded call, then opens the gate and checks which page, if
 * any, was opened. Thread pages are plain widgets whose object names spell out their route, so
 * finding a name proves the navigation. The window, router, context and services are rebuilt for
 * each test, and cleanup takes them down users first.
 */
#include "navigation/app_link_handler.h"
#include "navigation/reply_jump_controller.h"
#include "network/app_http_client.h"
#include "router/page_stack.h"
#include "router/router.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_service.h"
#include "services/thread/thread_detail_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_reply_locator_routes.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/app_context.h"
#include "widgets/common/floating_snack_bar.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/snack_bar_host.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The signal reaches only coroutines already waiting on it, and one emission resumes all of them.
// A test must therefore start its jump before emitting; an earlier emission would be lost and the
// locate would hang.
class Gate final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Answers each locate when the test opens the gate: the scripted result, or an error; or, when
// live, locates for real against the test forum.
class ScriptedLocator final : public ReplyPageLocatorService {
public:
    using ReplyPageLocatorService::ReplyPageLocatorService;

    // The arguments are taken by value because the coroutine outlives the call: its frame keeps
    // copies while it waits at the gate.
    QCoro::Task<ReplyPageLocateResult> locateReplyPage(QString tid, QString pid, int probeBudget,
                                                       int cacheMaxEntries, int coarseProbeStride,
                                                       IsCanceled isCanceled) override
    {
        // Recorded before the first suspension. A QCoro task starts running at once, so a test can
        // read the entry as soon as open() returns.
        calls.append(tid + QLatin1Char('|') + pid + QLatin1Char('|') +
                     QString::number(probeBudget) + QLatin1Char('|') +
                     QString::number(cacheMaxEntries) + QLatin1Char('|') +
                     QString::number(coarseProbeStride));
        // Kept so that a test can ask, after the jump has ended, whether the controller really
        // told the locator to stop. With two jumps it holds the later one's check.
        canceled = isCanceled;
        if (live) {
            co_return co_await ReplyPageLocatorService::locateReplyPage(
                tid, pid, probeBudget, cacheMaxEntries, coarseProbeStride, isCanceled);
        }
        // The throwing flag and the result are read only after this wait, so they take effect as
        // they stand when the gate opens.
        co_await qCoro(&gate, &Gate::opened);
        if (throwing) {
            throw std::runtime_error("disk on fire");
        }
        // Cancellation is checked after the gate, so a jump canceled during the wait gets a
        // canceled result even though a page was scripted.
        co_return isCanceled() ? ReplyPageLocateResult::canceled(15, 1) : result;
    }

    Gate gate;
    QStringList calls;
    IsCanceled canceled;
    bool throwing = false;
    bool live = false;
    // By default the reply is found on page 7, hence names such as "thread-456-7-789" in the
    // tests.
    ReplyPageLocateResult result = ReplyPageLocateResult::exact(7, 15, 2);
};

RouteDefinition route(const QString& path, PageBuilder builder)
{
    RouteDefinition definition;
    definition.path = path;
    definition.builder = std::move(builder);
    return definition;
}

// Offers a home page and a thread page. The thread page's name joins tid, page and target:
// /thread/456?page=7&targetPid=789 becomes "thread-456-7-789".
RouteTable table()
{
    RouteTable table;
    table.routes.push_back(route(QStringLiteral("/"), [](AppContext&, const RouteState&) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("home"));
        return page;
    }));
    table.routes.push_back(
        route(QStringLiteral("/thread/:tid"), [](AppContext&, const RouteState& state) {
            auto* page = new QWidget;
            // Absent parameters still leave their place in the name: /thread/9 becomes
            // "thread-9-1-", with page 1 assumed and nothing after the last dash.
            page->setObjectName(
                QStringLiteral("thread-%1-%2-%3")
                    .arg(state.pathParameter(QStringLiteral("tid")).value_or(QString()),
                         state.queryParameter(QStringLiteral("page")).value_or(u"1"_qs),
                         state.queryParameter(QStringLiteral("targetPid")).value_or(QString())));
            return page;
        }));
    return table;
}

} // namespace

class TestReplyJumpController final : public QObject {
    Q_OBJECT

private:
    // Started once for the whole run and only reset between tests. The preferences store below is
    // likewise shared, while the cache built on it is new each time.
    FakeForumFixture m_fixture;
    InMemoryPreferencesStore m_preferences;
    std::unique_ptr<ThreadDetailService> m_threadDetail;
    std::unique_ptr<ReplyPageLocatorCacheService> m_cache;
    std::unique_ptr<ScriptedLocator> m_locator;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Router> m_router;
    // Borrowed pointers, set anew by init. They belong to the current window and must not be used
    // once cleanup has reset it.
    SnackBarHost* m_snackBars = nullptr;
    QWidget* m_home = nullptr;

    // Gives empty text when no bar is showing, which lets tests wait for a bar to go away without
    // handling null.
    QString barText() const
    {
        FloatingSnackBar* bar = m_snackBars->currentSnackBar();
        return bar ? bar->message() : QString();
    }

    // Asks for visibility as well as existence, since a page lower in the stack may still exist.
    // Tests that must prove a page was never built call findChild directly instead.
    bool shown(const QString& name) const
    {
        const QWidget* widget = m_window->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    void init()
    {
        m_fixture.reset();
        m_threadDetail = std::make_unique<ThreadDetailService>(m_fixture.client());
        m_cache = std::make_unique<ReplyPageLocatorCacheService>(m_preferences);
        // The locator uses the cache and the thread service, so both must exist before it and
        // outlive it.
        m_locator = std::make_unique<ScriptedLocator>(
            *m_cache, m_fixture.client(), [] { return false; }, *m_threadDetail);
        m_context = std::make_unique<AppContext>();
        // The context is handed bare pointers and the test keeps ownership. Both values are
        // registered before the root view is created with this context.
        m_context->provideValue<ReplyPageLocatorService>(m_locator.get(),
                                                         QStringLiteral("ReplyPageLocatorService"));
        m_context->provideValue<AppHttpClient>(&m_fixture.client(),
                                               QStringLiteral("AppHttpClient"));
        m_window = std::make_unique<QWidget>();
        m_router = std::make_unique<Router>(table(), NavigatorKey{QStringLiteral("rootNavigator")});
        // Without animations the tests need not wait out page transitions before checking what is
        // visible.
        m_router->setAnimationsEnabled(false);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_router->createRootView(*m_context, m_window.get()));
        m_snackBars = new SnackBarHost(m_window.get());
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The home page exists only after the router has built its root view. Jumps start from
        // this widget, through which the controller has to find its surroundings.
        m_home = m_window->findChild<QWidget*>(QStringLiteral("home"));
        QVERIFY(m_home);
    }

    // The order runs from user to used: the window with its pages, the router, the context that
    // points at the locator, then the locator before the cache and thread service it works with.
    void cleanup()
    {
        m_window.reset();
        m_router.reset();
        m_context.reset();
        m_locator.reset();
        m_cache.reset();
        m_threadDetail.reset();
    }

    void opensTheLocatedPageAtTheReply()
    {
        ReplyJumpController controller;
        // open() takes the reply id before the thread id, whereas the locator records the thread
        // first: 789, 456 here appears as "456|789" in the call below.
        QCoro::Task<> jump = controller.open(m_home, 789, 456);
        QVERIFY(controller.isActive());
        QCOMPARE(barText(), ReplyJumpController::progressText);
        QVERIFY(m_snackBars->currentSnackBar()->progressIndicator());
        // Without a settings view model: budget 15, cache size 1024, stride 100.
        QCOMPARE(m_locator->calls, QStringList{u"456|789|15|1024|100"_qs});
        Q_EMIT m_locator->gate.opened();
        // The page may appear only after some turns of the event loop, so this polls instead of
        // checking once.
        QTRY_VERIFY(shown(QStringLiteral("thread-456-7-789")));
        QVERIFY(!controller.isActive());
        QVERIFY(barText().isEmpty());
    }

    void theCancelActionDropsTheLateAnswer()
    {
        ReplyJumpController controller;
        QCoro::Task<> jump = controller.open(m_home, 789, 456);
        HoverButton* cancel = m_snackBars->currentSnackBar()->actionButton();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), ReplyJumpController::cancelLabel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!controller.isActive());
        QVERIFY(barText().isEmpty());
        // The cancel button must do more than hide the bar: the check held by the locator has to
        // report true as well, so that work in progress can stop.
        QVERIFY(m_locator->canceled());
        Q_EMIT m_locator->gate.opened();
        // Gives the late answer a chance to run. Without these turns the negative checks below
        // could pass merely because nothing had happened yet.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(!shown(QStringLiteral("thread-456-7-789")));
        QVERIFY(barText().isEmpty());
    }

    void onlyTheLaterOfTwoJumpsNavigates()
    {
        ReplyJumpController controller;
        QCoro::Task<> first = controller.open(m_home, 111, 456);
        QCoro::Task<> second = controller.open(m_home, 222, 456);
        // Both locates have started and wait at the same gate, so the second jump replaces the
        // first while that one is still pending.
        QCOMPARE(m_locator->calls.size(), 2);
        // One gate answers both: the first answer is dropped.
        Q_EMIT m_locator->gate.opened();
        QTRY_VERIFY(shown(QStringLiteral("thread-456-7-222")));
        // Searches without regard to visibility, so a first page opened and then covered by the
        // second would also be caught.
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("thread-456-7-111")));
    }

    void aFailedLocateEndsTheJumpWithAMessage()
    {
        // Makes the locate throw once the gate opens. The controller has to absorb the exception,
        // become inactive and replace the progress bar with a failure text that has no cancel
        // button.
        m_locator->throwing = true;
        ReplyJumpController controller;
        QCoro::Task<> jump = controller.open(m_home, 789, 456);
        Q_EMIT m_locator->gate.opened();
        QTRY_VERIFY(!controller.isActive());
        QCOMPARE(barText(), ReplyJumpController::failureText);
        QVERIFY(!m_snackBars->currentSnackBar()->actionButton());
    }

    void aReplyBeforePageOneOpensNothing()
    {
        // Here the locate completes normally but names no page to open; the bar shows the message
        // belonging to that result.
        m_locator->result = ReplyPageLocateResult::errorOutOfLowBound(15, 3);
        ReplyJumpController controller;
        QCoro::Task<> jump = controller.open(m_home, 789, 456);
        Q_EMIT m_locator->gate.opened();
        QTRY_COMPARE(barText(), ReplyPageLocateResult::outOfLowBoundMessage);
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("thread-456-7-789")));
    }

    void disposeEndsTheJumpQuietly()
    {
        ReplyJumpController controller;
        QCoro::Task<> jump = controller.open(m_home, 789, 456);
        // In contrast to the cancel button, dispose leaves the bar alone: the progress text is
        // still showing afterwards, though the controller is inactive and the late answer opens
        // nothing.
        controller.dispose();
        QVERIFY(!controller.isActive());
        QCOMPARE(barText(), ReplyJumpController::progressText);
        Q_EMIT m_locator->gate.opened();
        QCoreApplication::processEvents();
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("thread-456-7-789")));
    }

    // The jump belongs to the page it started from: when that page closes mid-jump, its bar
    // goes and the locate stops at its next check instead of spending its budget.
    void closingTheOwnerEndsTheJump()
    {
        const QString tid = QStringLiteral("7000050");
        FakeReplyLocatorForum forum(m_fixture.endpoints());
        forum.addThread(tid, 50);
        forum.registerRoutes(m_fixture.server());
        // A reply of page 20 and a hint three pages off, so that the hint page alone does not
        // answer; that page is held.
        const qint64 pid = FakeReplyLocatorForum::pidAt(19 * FakeReplyLocatorForum::pageSize + 7);
        forum.setHintMode(FakePageHintMode::off, 3);
        // Shared between the test and the fake forum, so the test can release the held page after
        // the jump has ended.
        auto gate = std::make_shared<FakeAnswerGate>();
        forum.holdPage(tid, 23, gate);
        // Passes the call on to the real locator, so the scripted gate and result play no part in
        // this test.
        m_locator->live = true;

        // The jump needs an owner that can be closed, so a thread page is pushed on top of home.
        m_router->open(QStringLiteral("/thread/9"));
        QTRY_VERIFY(shown(QStringLiteral("thread-9-1-")));
        // The jump starts from a child of the page, as it would from a tapped link. The label is
        // deleted along with its page and must not be touched after the pop.
        auto* tapped = new QLabel(m_window->findChild<QWidget*>(QStringLiteral("thread-9-1-")));
        ReplyJumpController controller;
        QCoro::Task<> jump = controller.open(tapped, pid, tid.toLongLong());
        QCOMPARE(barText(), ReplyJumpController::progressText);
        // Waits until the request for page 23, the hint page (20 + 3), has reached the forum, so
        // that the pop below falls in the middle of a locate.
        QTRY_COMPARE(forum.pageFetches(tid, 23), 1);

        m_router->pop();
        QTRY_VERIFY(barText().isEmpty());
        QVERIFY(!controller.isActive());
        QVERIFY(m_locator->canceled());
        // Only now does the held answer arrive, so the locate resumes after it has been canceled
        // and must notice that by itself.
        gate->release();
        // The coroutine should run to its end while the controller and the forum are still in
        // scope.
        QTRY_VERIFY(jump.isReady());
        // Counts fetches over all pages of the thread: page 23 was the only one, so no probe
        // followed the cancellation.
        QCOMPARE(forum.pageFetches(tid), 1);
        QVERIFY(!m_window->findChild<QWidget*>(
            QStringLiteral("thread-%1-20-%2").arg(tid, QString::number(pid))));
    }

    void replyLinksOpenThroughTheJump()
    {
        // Uses the fixture's own forum host so that the handler recognizes the link. The path
        // supplies thread 456 and quoteId supplies reply 789, which gives the same locate call as
        // a direct jump.
        const QString link = QStringLiteral("http://") + m_fixture.endpoints().forumWebHost +
                             QStringLiteral("/reply/x/456?quoteId=789");
        QVERIFY(appLinkHandler::handleSupportedAppLinkTap(m_home, link));
        QCOMPARE(m_locator->calls, QStringList{u"456|789|15|1024|100"_qs});
        Q_EMIT m_locator->gate.opened();
        QTRY_VERIFY(shown(QStringLiteral("thread-456-7-789")));
    }
};

// Widgets need a full application object, so the variant without a GUI used by the other
// navigation tests would not do here.
QTEST_MAIN(TestReplyJumpController)
#include "test_reply_jump_controller.moc"
