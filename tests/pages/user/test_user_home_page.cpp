/*
 * Runs UserHomePage in a real window against a fake forum server and checks its loading page,
 * tabs, scrolling, paging and title updates. Before each test, init adds one account with demo
 * lists and signs in as a different user, so the page shows someone else's home. A test opens the
 * page by euid or puid, waits for a known card, then clicks or scrolls and looks at the widgets,
 * the view model and the number of requests the server has received. Those counts tell a list that
 * was kept from one that was loaded again.
 */
#include "pages/user/user_home_page.h"
#include "pages/user/user_home_page_view.h"
#include "pages/user/user_home_sticky_tab_bar.h"
#include "services/thread/thread_edit_notices.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_home_routes.h"
#include "support/login_session_fixture.h"
#include "utils/app_context.h"
#include "viewModels/user/user_home_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/page_scaffold.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/user/user_home_display_option.h"
#include "widgets/user/user_home_display_select_widget.h"
#include "widgets/user/user_home_info_widget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The euid of the account that init adds under puid 24681357, so tests can open the same home by
// either id.
const QString kEuid = QStringLiteral("1234567890123");

} // namespace

class TestUserHomePage final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<LoginSessionFixture> m_login;
    std::shared_ptr<FakeUserHomeState> m_state;
    std::unique_ptr<UserHomeService> m_service;
    ThreadEditNotices m_edits;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // Turns null when the window deletes the page, which child() relies on.
    QPointer<UserHomePage> m_page;

    // The context holds bare pointers to the identity, the service and m_edits, so these must
    // outlive the page. A smaller height leaves less room for the list. Returns null if the window
    // is not exposed in time.
    UserHomePage* openPage(const AuthorIdentity& identity, int height = 800)
    {
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying(&m_login->identity,
                                    QStringLiteral("CurrentUserIdentityController"));
        m_context->provideValue(m_service.get(), QStringLiteral("UserHomeService"));
        m_context->provideValue(&m_edits, QStringLiteral("ThreadEditNotices"));
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new UserHomePage(*m_context, identity);
        layout->addWidget(m_page);
        m_window->resize(1000, height);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) ? m_page.data() : nullptr;
    }

    // Usable only after openPage has succeeded, as neither this nor model() checks for null.
    UserHomePageView* view() const { return m_page->view(); }
    UserHomeViewModel* model() const { return view()->viewModel(); }

    // Matches on the end of the path, so callers can give just the last part, such as "/42" or
    // "getThreadList". Tests that look for new requests take a count first and compare with it
    // later.
    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            count += request.path.endsWith(path) ? 1 : 0;
        }
        return count;
    }

    // Finds hidden widgets too, so a result proves that a widget exists but not that it can be
    // seen. Tests check isVisible() where that matters.
    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return m_page ? m_page->findChild<T*>(name) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // The session comes first because the forum reset takes a pointer to it. The demo lists hold
    // thread 5010000 and reply 5011000, the cards that the tests wait for.
    void init()
    {
        m_login = std::make_unique<LoginSessionFixture>(m_forum.endpoints());
        m_forum.reset({.cookies = &m_login->session});
        m_state = registerFakeUserHomeRoutes(m_forum.server(), m_forum.endpoints());
        FakeUserHomeAccount& account = m_state->add(kEuid, 24681357, QStringLiteral("夜行者"));
        account.followStatus = 2;
        FakeUserHomeState::fillDemoLists(account, 1, QStringLiteral("pic.vizu.test"));
        m_service = std::make_unique<UserHomeService>(m_forum.client());
        m_login->signIn(QStringLiteral("13572468|x"));
    }

    // The page goes first, while its context and service still exist. The context then goes before
    // the service it points to, and the session last, after the forum that was given its cookies.
    void cleanup()
    {
        m_window.reset();
        FakeForumFixture::endRequests(m_forum.client());
        m_context.reset();
        m_service.reset();
        m_forum.reset();
        m_login.reset();
    }

    void showsTheLoadingPageUntilTheHomeArrives()
    {
        // Set before opening so that the answer is held back. Without it the home could arrive
        // while openPage waits for the window, and the loading page would be gone before it is
        // checked.
        m_state->gate = std::make_shared<FakeAnswerGate>();
        QVERIFY(openPage(AuthorIdentity::euid(kEuid)));
        QVERIFY(view()->loadingPage()->isVisible());
        QVERIFY(view()->loadingPage()->backButton()->isVisible());
        m_state->gate->release();
        // There is no info card until the home has arrived, so the pointer is tested first on each
        // poll.
        QTRY_VERIFY(view()->infoCard() && view()->infoCard()->isVisible());
        QVERIFY(!view()->loadingPage()->isVisible());
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-5010000")));
        QVERIFY(child(QStringLiteral("user-home-back")));
    }

    void failedHomeKeepsTheLoadingPage()
    {
        // No account has this euid, so the lookup cannot give a home.
        QVERIFY(openPage(AuthorIdentity::euid(QStringLiteral("42"))));
        // Makes sure that the page has asked for the home, so the checks below do not pass merely
        // because nothing was sent.
        QTRY_COMPARE(requestsTo(QStringLiteral("/42")), 1);
        QTRY_VERIFY(!model()->userHome());
        QVERIFY(view()->loadingPage()->isVisible());
        QVERIFY(!view()->infoCard());
    }

    // Goes from threads to replies and back on one page. This is also the test that opens the home
    // by puid instead of euid.
    void tabsSwitchTheListAndScrollToItsStart()
    {
        QVERIFY(openPage(AuthorIdentity::puid(QStringLiteral("24681357"))));
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-5010000")));
        QScrollBar* bar = view()->body()->scrollArea()->verticalScrollBar();
        QTest::mouseClick(view()->tabBar()->option(DisplayStatus::replies), Qt::LeftButton);
        QCOMPARE(model()->displayStatus(), DisplayStatus::replies);
        QTRY_VERIFY(child(QStringLiteral("user-home-reply-5011000")));
        QVERIFY(!child(QStringLiteral("user-home-thread-5010000")));
        // The replies need to be laid out first, or there would be too little to scroll for the
        // tab bar to leave the view.
        QTRY_VERIFY(bar->maximum() > 1000);
        // Scrolled past the tab bar, its pinned copy shows.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(view()->stickyTabBar()->isVisible());
        QVERIFY(view()->stickyTabBar()->selector()->option(DisplayStatus::replies)->isChecked());
        bar->setValue(0);
        QTRY_VERIFY(!view()->stickyTabBar()->isVisible());
        // Back to threads: no new request, the entries were kept, and the list starts under
        // the card.
        const int threadRequests = requestsTo(QStringLiteral("getThreadList"));
        // The list is at the top here, so the switch itself has to move it to the start offset
        // checked below.
        QTest::mouseClick(view()->tabBar()->option(DisplayStatus::threads), Qt::LeftButton);
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-5010000")));
        QCOMPARE(requestsTo(QStringLiteral("getThreadList")), threadRequests);
        // The same rule as in scrollTarget: the card's height plus 32, so a card 400 high gives
        // 432.
        QTRY_COMPARE(bar->value(), view()->infoCard()->height() + 32);
        // The selected tab again neither reloads nor scrolls.
        bar->setValue(10);
        QTest::mouseClick(view()->tabBar()->option(DisplayStatus::threads), Qt::LeftButton);
        QCOMPARE(bar->value(), 10);
    }

    // A thread whose edit is saved shows its new title at once in the cards of the tab shown:
    // its own card, and the card of each reply in it.
    void aSavedEditRenamesTheThreadInItsCards_data()
    {
        QTest::addColumn<DisplayStatus>("tab");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("label");
        QTest::newRow("threads") << DisplayStatus::threads
                                 << QStringLiteral("user-home-thread-5010000")
                                 << QStringLiteral("user-home-thread-title");
        QTest::newRow("replies") << DisplayStatus::replies
                                 << QStringLiteral("user-home-reply-5011000")
                                 << QStringLiteral("mention-thread-source-title");
    }

    void aSavedEditRenamesTheThreadInItsCards()
    {
        QFETCH(DisplayStatus, tab);
        QFETCH(QString, card);
        QFETCH(QString, label);
        QVERIFY(openPage(AuthorIdentity::euid(kEuid)));
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-5010000")));
        // The page opens on threads, so for that row this click changes nothing and both rows can
        // share the same steps.
        QTest::mouseClick(view()->tabBar()->option(tab), Qt::LeftButton);
        QTRY_VERIFY(child(card));
        // Kept to compare with the card found at the end.
        QWidget* shown = child(card);
        const auto titleOf = [&] { return shown->findChild<ClampedLabel*>(label)->text(); };
        const QString renamed = QStringLiteral("改过的标题");
        // Guards against a demo title that already equals the new one, which would let the test
        // pass without any update.
        QVERIFY(titleOf() != renamed);

        m_edits.announce(QStringLiteral("5010000"), renamed);
        QTRY_COMPARE(titleOf(), renamed);
        // The same widget is still there, so the title was changed in place and the card was not
        // rebuilt.
        QCOMPARE(child(card), shown);
    }

    // The target is the card's height plus 32, capped at the scroll bar's maximum: 400 + 32 = 432
    // fits in 5000 but is cut to 300 in the short list. A card of -1 stands for no card, where the
    // target is 0.
    void scrollTarget_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("target");
        QTest::newRow("400 high") << 400 << 5000 << 432;
        QTest::newRow("short list") << 400 << 300 << 300;
        QTest::newRow("no card") << -1 << 5000 << 0;
    }

    void scrollTarget()
    {
        QFETCH(int, card);
        QFETCH(int, maximum);
        QFETCH(int, target);
        // Turns the -1 of the data row into an empty optional, as the function expects for a
        // missing card.
        QCOMPARE(UserHomePageView::contentStartOffset(
                     card < 0 ? std::nullopt : std::optional<int>(card), maximum),
                 target);
    }

    void scrollingToTheEndLoadsAllThreads()
    {
        QVERIFY(openPage(AuthorIdentity::euid(kEuid), 700));
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-5010000")));
        QScrollBar* bar = view()->body()->scrollArea()->verticalScrollBar();
        // Scrolls again on each poll because the maximum moves as pages are added, and returns
        // true so it can be part of the condition.
        const auto scrolledToEnd = [bar] {
            bar->setValue(bar->maximum());
            return true;
        };
        // Ends as soon as the third request is out, which may be before its answer is in. The next
        // line waits for that.
        QTRY_VERIFY(scrolledToEnd() && requestsTo(QStringLiteral("getThreadList")) == 3);
        QTRY_VERIFY(model()->isEnd(DisplayStatus::threads));
        // Counted again after the end is reached, to show that no fourth request followed.
        QCOMPARE(requestsTo(QStringLiteral("getThreadList")), 3);
        // 70 threads, every seventh of another board.
        QCOMPARE(model()->entryCount(DisplayStatus::threads), 60);
        QTRY_VERIFY(view()->body()->endRow()->isVisible());
    }
};

QTEST_MAIN(TestUserHomePage)
#include "test_user_home_page.moc"
