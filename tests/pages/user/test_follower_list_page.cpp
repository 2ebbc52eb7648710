/*
 * Checks the follower list page against a fake forum server, from the notices that stand in for
 * the list to paging by scrolling. The signed-in identity decides which the page holds: a notice
 * without a usable puid, or a list view with its own view model. Tests set up the session and the
 * fake's reminders first, then call openPage, because a page with a puid starts its request by
 * itself. The server runs for the whole class, while the login, routes, service and window are
 * built anew for each test and torn down from the window inwards.
 */
#include "pages/user/follower_list_page.h"
#include "pages/user/follower_list_view.h"
#include "services/message/message_follower_list_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_follower_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/login_session_fixture.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/user/message_follower_list_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/user/follower_card.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestFollowerListPage final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<LoginSessionFixture> m_login;
    std::shared_ptr<FakeFollowerState> m_followers;
    std::unique_ptr<MessageFollowerListService> m_service;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // Becomes null when the window deletes the page, so the helpers below give null instead of
    // reading a dead widget.
    QPointer<FollowerListPage> m_page;

    // Needs the objects from init, and the session and reminders already in the state under test.
    // The height matters to the paging tests, as it decides whether a first page can scroll. Gives
    // null if the window isn't exposed in time.
    FollowerListPage* openPage(int height = 800)
    {
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying(&m_login->identity,
                                    QStringLiteral("CurrentUserIdentityController"));
        m_context->provideValue(m_service.get(), QStringLiteral("MessageFollowerListService"));
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new FollowerListPage(*m_context);
        // The page was created without a parent; adding it to the layout makes the window its
        // owner.
        layout->addWidget(m_page);
        m_window->resize(900, height);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return m_page;
    }

    // Counts what reached the follower list's host, so it also shows when the page asked for
    // nothing.
    int requests() const
    {
        return int(m_forum.server().findRequests(m_forum.endpoints().gamesApiHost).size());
    }

    // Null while a notice is up, since there is no list view then. Signing in builds a new list,
    // so fetch the model again after the session changes.
    MessageFollowerListViewModel* model() const
    {
        return m_page && m_page->listView() ? m_page->listView()->viewModel() : nullptr;
    }

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return m_page ? m_page->findChild<T*>(name) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        // The login comes first because the reset below takes its session as the cookie source;
        // the routes are registered after the reset, and the service is built on the client that
        // results.
        m_login = std::make_unique<LoginSessionFixture>(m_forum.endpoints());
        m_forum.reset({.cookies = &m_login->session});
        m_followers = registerFakeFollowerRoutes(m_forum.server(), m_forum.endpoints());
        m_service = std::make_unique<MessageFollowerListService>(m_forum.client());
    }

    void cleanup()
    {
        // The page goes first, while the context and service it uses still exist. Requests still
        // running are ended next, before the service is destroyed, and the forum gives up the
        // session's address before the login that owns it is gone.
        m_window.reset();
        FakeForumFixture::endRequests(m_forum.client());
        m_context.reset();
        m_service.reset();
        m_forum.reset();
        m_login.reset();
    }

    void signedOutShowsTheLoginNotice()
    {
        QVERIFY(openPage());
        QVERIFY(m_page->notice());
        QCOMPARE(m_page->notice()->objectName(), QStringLiteral("followers-login-required"));
        QCOMPARE(child<QLabel>(QStringLiteral("followers-notice-text"))->text(),
                 FollowerListPage::loginNotice);
        QVERIFY(child(QStringLiteral("followers-login-button"))->isVisible());
        QVERIFY(m_page->notice()->backButton()->isVisible());
        QVERIFY(!m_page->listView());

        // Signing in builds the list for the new puid.
        m_followers->addReminders(1, 3, QStringLiteral("vizu.test"));
        // The part of the cookie before the bar becomes the puid, as the comparison below shows.
        // The reminders were added first, since this call alone makes the list load.
        m_login->signIn(QStringLiteral("24681357|x"));
        // No waiting here: the page swaps the notice for the list during the sign-in itself.
        QVERIFY(!m_page->notice());
        QVERIFY(m_page->listView());
        QCOMPARE(model()->puid(), QStringLiteral("24681357"));
        QTRY_COMPARE(model()->itemCount(), 3);
        // Signing out goes back to the notice.
        runTask(m_login->session.clearLoginCookies());
        QVERIFY(m_page->notice());
        QVERIFY(!m_page->listView());
    }

    void noPuidShowsTheIdentityNoticeAndAsksNothing()
    {
        // The user has a login cookie but no numeric puid comes out of it. The page must tell this
        // apart from being signed out, so it offers no login button.
        m_login->signIn(QStringLiteral("not-digits"));
        QVERIFY(openPage());
        QCOMPARE(m_page->notice()->objectName(), QStringLiteral("followers-identity-missing"));
        QCOMPARE(child<QLabel>(QStringLiteral("followers-notice-text"))->text(),
                 FollowerListPage::identityNotice);
        QVERIFY(!child(QStringLiteral("followers-login-button")));
        QCOMPARE(requests(), 0);
    }

    // The body of each state of the view model.
    void bodyStates()
    {
        m_login->signIn(QStringLiteral("24681357|x"));
        const auto gate = std::make_shared<FakeAnswerGate>();
        // Holds the first answer so that the loading panel can be examined; without it, the panel
        // could be gone before the checks.
        m_followers->gate = gate;
        QVERIFY(openPage());
        PagedListBody* body = m_page->listView()->body();
        QTRY_COMPARE(requests(), 1);
        QVERIFY(body->loadingPanel()->isVisible());
        QCOMPARE(body->loadingPanel()->titleLabel()->text(), QStringLiteral("正在加载关注列表"));
        // The held answer is empty: the empty state.
        gate->release();
        QTRY_VERIFY(body->emptyPanel()->isVisible());
        // Later answers must come without a hold, as the steps below wait for them.
        m_followers->gate.reset();

        // A failed refresh with nothing held: the full-page error.
        m_forum.server().queueResponses("GET", m_forum.endpoints().gamesApiHost, {},
                                        FakeHttpResponse::json("{}", 500));
        // Announced before the click that causes it. The test also fails if this warning doesn't
        // come, so the line checks that the failure is logged.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to fetch follower list: ")));
        QTest::mouseClick(body->emptyPanel()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(body->errorPanel()->isVisible());
        QCOMPARE(body->errorPanel()->messageLabel()->text(),
                 MessageFollowerListViewModel::initialLoadFailed);

        // Retry: the list with both sections and the overview.
        m_followers->addReminders(1, 6, QStringLiteral("vizu.test"));
        // Two of the six reminders count as new, so both section headings must appear and the
        // overview speaks of 2.
        m_followers->newCount = 2;
        QTest::mouseClick(body->errorPanel()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(body->rowsSection()->isVisible());
        QTRY_VERIFY(child(QStringLiteral("follower-card-1")));
        QVERIFY(child(QStringLiteral("follower-section-新关注")));
        QVERIFY(child(QStringLiteral("follower-section-较早关注")));
        QCOMPARE(child<QLabel>(QStringLiteral("follower-overview-heading"))->text(),
                 QStringLiteral("最近有 2 位用户关注了你"));
        // Reminder 1 is mutual.
        QVERIFY(child<FollowerCard>(QStringLiteral("follower-card-1"))
                    ->findChild<QWidget*>(QStringLiteral("follower-mutual")));
        QVERIFY(!child<FollowerCard>(QStringLiteral("follower-card-2"))
                     ->findChild<QWidget*>(QStringLiteral("follower-mutual")));

        // A failed refresh over the list keeps it and shows the inline error.
        m_forum.server().queueResponses("GET", m_forum.endpoints().gamesApiHost, {},
                                        FakeHttpResponse::json("{}", 500));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to fetch follower list: ")));
        // Started without waiting for its result; the inline error is what the test waits for. The
        // cards stay, in contrast to the failure above, where nothing was held and the error
        // filled the page.
        detach(model()->refresh(), model(), QStringLiteral("refresh the followers"));
        QTRY_VERIFY(child(QStringLiteral("follower-inline-error"))->isVisible());
        QVERIFY(child(QStringLiteral("follower-card-1")));
        QCOMPARE(model()->errorMessage(), MessageFollowerListViewModel::refreshFailed);
    }

    // A long name is cut before the time badge beside it, again when the width changes.
    void aLongNameIsCutBeforeTheTimeBadge()
    {
        m_login->signIn(QStringLiteral("24681357|x"));
        // The name is five characters repeated 40 times, 200 in all, far more than fits on one
        // line at either window width.
        m_followers->reminders.append(
            FakeFollowerState::reminder(1, 1'760'000'000, QStringLiteral("很长的名字").repeated(40),
                                        false, {}, QStringLiteral("3分钟前")));
        m_followers->newCount = 1;
        QVERIFY(openPage());
        QTRY_VERIFY(child<FollowerCard>(QStringLiteral("follower-card-1")));
        auto* card = child<FollowerCard>(QStringLiteral("follower-card-1"));
        const QWidget* time = card->findChild<QWidget*>(QStringLiteral("follower-time"));
        // U+2026 is the ellipsis that ends a cut name.
        QTRY_VERIFY(card->shownName().endsWith(QChar(0x2026)));
        QVERIFY(card->nameRect().right() < time->geometry().left());
        QVERIFY(card->shownFollowTime().startsWith(QStringLiteral("关注时间 ")));

        const QString wide = card->shownName();
        m_window->resize(420, 800);
        // From 900 to 420 pixels the name has to be cut again, to fewer characters, while the
        // badge keeps its place inside the card.
        QTRY_VERIFY(card->shownName().size() < wide.size());
        QVERIFY(card->nameRect().right() < time->geometry().left());
        QVERIFY(time->geometry().right() < card->width());
    }

    // A first page too short to scroll pulls the next pages until the list ends.
    void aShortFirstPagePullsTheNext()
    {
        m_login->signIn(QStringLiteral("24681357|x"));
        m_followers->addReminders(1, 9, QStringLiteral("vizu.test"));
        m_followers->pageSize = 3;
        // The 2000 pixel height leaves three cards with nothing to scroll, so no scroll event
        // could ask for more.
        QVERIFY(openPage(2000));
        QTRY_COMPARE(model()->itemCount(), 9);
        QTRY_VERIFY(model()->hasReachedEnd());
        // Nine reminders at three a page take three requests. The third answer already marks the
        // end, so no fourth, empty page is asked for.
        QCOMPARE(requests(), 3);
        QTRY_VERIFY(m_page->listView()->body()->endRow()->isVisible());
        QCOMPARE(m_page->listView()->body()->endRow()->textLabel()->text(),
                 QStringLiteral("—— 后面没有了 ——"));
        // The bar is still at the top, which shows that the pages came without any scrolling.
        QCOMPARE(m_page->listView()->body()->scrollArea()->verticalScrollBar()->value(), 0);
    }

    void scrollingNearTheEndLoadsOnce()
    {
        m_login->signIn(QStringLiteral("24681357|x"));
        m_followers->addReminders(1, 40, QStringLiteral("vizu.test"));
        m_followers->pageSize = 20;
        // Twenty cards overflow a 500 pixel window, so the list waits for a scroll after its first
        // page.
        QVERIFY(openPage(500));
        QTRY_COMPARE(model()->itemCount(), 20);
        QTRY_VERIFY(!model()->isBusy());
        QCOMPARE(requests(), 1);
        QScrollBar* bar = m_page->listView()->body()->scrollArea()->verticalScrollBar();
        // The range is waited for because layout follows the data. Above 500, the position 400
        // short of the end is well clear of the top.
        QTRY_VERIFY(bar->maximum() > 500);
        // Not yet near the end: nothing more is asked.
        bar->setValue(bar->maximum() - 400);
        // The load starts within the scroll change, so its absence can be checked at once. With
        // the next step, this puts the trigger distance somewhere between 100 and 400 pixels from
        // the end.
        QVERIFY(!model()->isBusy());
        bar->setValue(bar->maximum() - 100);
        QVERIFY(model()->isBusy());
        QTRY_COMPARE(model()->itemCount(), 40);
        QTRY_VERIFY(!model()->isBusy());
        // At the end, scrolling asks for nothing more.
        bar->setValue(bar->maximum());
        QVERIFY(!model()->isBusy());
        // One request for each page of 20; neither the scroll while loading nor the one at the end
        // added another.
        QCOMPARE(requests(), 2);
    }
};

QTEST_MAIN(TestFollowerListPage)
#include "test_follower_list_page.moc"
