/*
 * Runs UserFavoritesPage in a real window against a fake forum server and checks what it shows
 * when signed out, loading, failed, empty and filled. Before each test, init builds a login
 * session, one fake account and the service, and leaves the user signed out. A test then fills the
 * account's favorites, signs in if it needs to, and calls openPage, which hands the page its
 * services through an AppContext. Answers arrive through the event loop, so results that depend on
 * them are polled with the QTRY macros. The page is looked into by object name.
 */
#include "pages/user/user_favorites_page.h"
#include "services/thread/thread_edit_notices.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_home_routes.h"
#include "support/login_session_fixture.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "viewModels/user/user_favorites_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/tonal_icon_button.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kEuid = QStringLiteral("1234567890123");

} // namespace

class TestUserFavoritesPage final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<LoginSessionFixture> m_login;
    std::shared_ptr<FakeUserHomeState> m_state;
    std::unique_ptr<UserHomeService> m_service;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // The window owns the page through its layout. This pointer turns null when the window goes,
    // so child() then finds nothing instead of reading a deleted page.
    QPointer<UserFavoritesPage> m_page;
    ThreadEditNotices m_edits;

    // Needs init to have run, since the context is given bare pointers to the identity, the
    // service and m_edits, which must outlive the page. Returns null if the window is not exposed
    // in time, so callers wrap it in QVERIFY to stop the test there.
    UserFavoritesPage* openPage()
    {
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying(&m_login->identity,
                                    QStringLiteral("CurrentUserIdentityController"));
        m_context->provideValue(m_service.get(), QStringLiteral("UserHomeService"));
        m_context->provideValue(&m_edits, QStringLiteral("ThreadEditNotices"));
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new UserFavoritesPage(*m_context);
        layout->addWidget(m_page);
        m_window->resize(900, 800);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) ? m_page.data() : nullptr;
    }

    // An empty name means that no notice is up. The page must exist, as it is not checked here.
    QString noticeName() const
    {
        return m_page->notice() ? m_page->notice()->objectName() : QString();
    }

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return m_page ? m_page->findChild<T*>(name) : nullptr;
    }

    // Replaces the first account's favorites with threads 7000, 7001 and so on, titled by index.
    // Entries from boardFrom on get board 788 and those before it 55, so (45, 30) puts 7000 to
    // 7029 on board 55 and 7030 to 7044 on 788. By default all are on 788.
    void setFavorites(int count, int boardFrom = 0)
    {
        FakeUserHomeAccount& account = m_state->accounts.first();
        account.favorites.clear();
        for (int i = 0; i < count; ++i) {
            account.favorites.append(
                FakeUserHomeState::thread(7000 + i, QStringLiteral("收藏 %1").arg(i), 5,
                                          QStringLiteral("n"), i >= boardFrom ? 788 : 55));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // The session is built first because the forum reset takes a pointer to it for its cookies.
    void init()
    {
        m_login = std::make_unique<LoginSessionFixture>(m_forum.endpoints());
        m_forum.reset({.cookies = &m_login->session});
        m_state = registerFakeUserHomeRoutes(m_forum.server(), m_forum.endpoints());
        m_state->add(kEuid, 24681357, QStringLiteral("演示账号"));
        m_service = std::make_unique<UserHomeService>(m_forum.client());
    }

    // Tears down users before what they use: the page goes while its context and service still
    // exist, the context before the service it points to, and the session last because the forum
    // was given its cookies.
    void cleanup()
    {
        m_window.reset();
        FakeForumFixture::endRequests(m_forum.client());
        m_context.reset();
        m_service.reset();
        m_forum.reset();
        m_login.reset();
    }

    // Follows one open page through sign-in and sign-out, so it has to react to the identity
    // changing rather than read it once on opening. The 61 favorites do not fit in one page of
    // results.
    void signedOutThenIn()
    {
        setFavorites(61);
        QVERIFY(openPage());
        QCOMPARE(noticeName(), QStringLiteral("favorites-login-required"));
        QCOMPARE(child<QLabel>(QStringLiteral("favorites-notice-text"))->text(),
                 UserFavoritesPage::loginNotice);
        QVERIFY(child(QStringLiteral("favorites-login-button"))->isVisible());
        QVERIFY(m_page->notice()->backButton()->isVisible());

        // The euid comes from one lookup of the own home by puid.
        m_login->signIn(QStringLiteral("24681357|x"));
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-7000")));
        QVERIFY(!m_page->notice());
        QCOMPARE(m_page->viewModel()->cachedEuid(), std::optional<QString>(kEuid));
        QCOMPARE(m_page->title(), QStringLiteral("收藏"));

        // Scrolling to the end loads the other pages.
        QScrollBar* bar = m_page->listBody()->scrollArea()->verticalScrollBar();
        // The maximum grows as pages are added, so each poll has to scroll again. Returning true
        // lets the scroll sit inside the polled condition.
        const auto scrolledToEnd = [bar] {
            bar->setValue(bar->maximum());
            return true;
        };
        QTRY_VERIFY(scrolledToEnd() && m_page->viewModel()->threads().size() == 61);
        QVERIFY(m_page->viewModel()->isEnd());

        runTask(m_login->session.clearLoginCookies());
        QCOMPARE(noticeName(), QStringLiteral("favorites-login-required"));
        // Signing out drops the view model as well, so the former user's favorites do not stay
        // behind the login notice.
        QVERIFY(!m_page->viewModel());
    }

    void emptyAndErrorStates()
    {
        setFavorites(0);
        m_login->signIn(QStringLiteral("24681357|x"));
        // Queued before the page opens, because a signed-in page looks up its euid right away.
        // This single failure is used up by the first lookup, and the retry gets the account's
        // normal answer.
        m_forum.server().queueResponses("GET", m_forum.endpoints().userSpaceHost,
                                        QStringLiteral("/24681357"), FakeHttpResponse(500));
        QVERIFY(openPage());
        QTRY_COMPARE(noticeName(), QStringLiteral("favorites-error"));
        QCOMPARE(child<QLabel>(QStringLiteral("favorites-notice-text"))->text(),
                 UserFavoritesViewModel::unresolvedMessage);
        auto* retry = child<QPushButton>(QStringLiteral("favorites-retry-button"));
        // Stops the test if the button is missing, before the click below would use a null
        // pointer.
        QVERIFY(retry && retry->isVisible());
        retry->click();
        QTRY_COMPARE(noticeName(), QStringLiteral("favorites-empty"));
        QCOMPARE(child<QLabel>(QStringLiteral("favorites-notice-text"))->text(),
                 UserFavoritesPage::emptyNotice);
    }

    // A thread whose edit is saved shows its new title in the list at once.
    void aSavedEditRenamesItsCard()
    {
        setFavorites(3);
        m_login->signIn(QStringLiteral("24681357|x"));
        QVERIFY(openPage());
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-7001")));
        // Looks the card up by name on each call, so it still reads the right label if the list
        // has rebuilt its cards. The card itself must exist, which the wait above ensures for
        // 7001.
        const auto titleOf = [this](const QString& card) {
            auto* label = child(card)->findChild<ClampedLabel*>(u"user-home-thread-title"_s);
            return label ? label->text() : QString();
        };
        QCOMPARE(titleOf(u"user-home-thread-7001"_s), u"收藏 1"_s);
        // The fake account keeps the old title, so the new one can reach the card only through
        // this notice and not through a reload.
        m_edits.announce(u"7001"_s, u"改过的标题"_s);
        QTRY_COMPARE(titleOf(u"user-home-thread-7001"_s), u"改过的标题"_s);
        // The neighbouring card keeps its title, which shows that the notice is matched by thread
        // id.
        QCOMPARE(titleOf(u"user-home-thread-7000"_s), u"收藏 0"_s);
    }

    // The second account: the first page holds only other boards, the second the board's.
    void otherBoardsFirstNeverShowTheEmptyState()
    {
        setFavorites(45, 30);
        // Comes before opening because the view model is used directly below, and a signed-out
        // page has none.
        m_login->signIn(QStringLiteral("24681357|x"));
        QVERIFY(openPage());
        bool sawEmpty = false;
        // Checks on every change, since an empty notice that came and went between two polls would
        // be missed by a check at the end.
        connect(m_page->viewModel(), &ChangeNotifier::changed, this,
                [&] { sawEmpty = sawEmpty || noticeName() == QLatin1String("favorites-empty"); });
        QTRY_VERIFY(child(QStringLiteral("user-home-thread-7030")));
        QVERIFY(!sawEmpty);
        // The entries of the other board are filtered out for good, not just shown later.
        QVERIFY(!child(QStringLiteral("user-home-thread-7000")));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestUserFavoritesPage)
#include "test_user_favorites_page.moc"
