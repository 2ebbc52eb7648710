/*
 * Tests the personal page: its grid arithmetic and width limits, the header and status chips in
 * each login state, and the coin card's receive and refresh actions. Most tests sign in or not,
 * adjust the fake gift state, open the page in a window and then read widgets by object name. The
 * coin tests also read the server's request log, since the order and number of calls are part of
 * what they check. The session feeds an identity object and a profile view model that point at
 * each other's surroundings, so init wires them together and cleanup unhooks the identity before
 * destroying the profile.
 */
#include "pages/user/me_page.h"
#include "services/thread/thread_gift_service.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/login_session_fixture.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "theme/pelorand_theme_context.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/app_context.h"
#include "viewModels/gift/hcoin_asset_view_model.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/user/current_user_profile_view_model.h"
#include "viewModels/user/me_page_view_model.h"
#include "widgets/common/cross_fade_switcher.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/user/hcoin_asset_card.h"
#include "widgets/user/me_feature_grid.h"
#include "widgets/user/me_feature_placeholder_page.h"
#include "widgets/user/me_feature_status_chip.h"
#include "widgets/user/me_header_card.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Requests are looked up by these names, so they must equal the hosts that the fixture's client is
// sent to. The receive list and the receive go to the first, the balance to the second.
const QString kLiteHost = QStringLiteral("lite-api.vizu.test");
const QString kApiHost = QStringLiteral("api.vizu.test");

} // namespace

class TestMePage final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeGiftState> m_gifts;
    std::unique_ptr<ThreadGiftService> m_giftService;
    std::unique_ptr<LoginSessionFixture> m_login;
    std::unique_ptr<CurrentUserProfileHttpService> m_profileService;
    // A plain member that the profile view model is built on, so it is declared before the view
    // model and thus outlives it. init assigns a fresh store before building that view model.
    InMemoryPreferencesStore m_preferences;
    std::unique_ptr<CurrentUserProfileViewModel> m_profile;
    std::unique_ptr<UnreadMessageBadgeViewModel> m_badges;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // Turns null when the window deletes the page, after which child() finds nothing.
    QPointer<MePage> m_page;

    // The page in a window of this width, over the current session.
    MePage* openPage(int width = 1280)
    {
        // Uses the services and view models from init. Some tests sign in before this call and
        // others while the page is open, so the page has to follow the identity either way.
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying(&m_login->identity,
                                    QStringLiteral("CurrentUserIdentityController"));
        m_context->provideNotifying(m_profile.get(), QStringLiteral("CurrentUserProfileViewModel"));
        m_context->provideNotifying(m_badges.get(), QStringLiteral("UnreadMessageBadgeViewModel"));
        m_context->provideValue(m_giftService.get(), QStringLiteral("ThreadGiftService"));
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new MePage(*m_context);
        layout->addWidget(m_page);
        // A child of the window, outside the layout, so it takes no space from the page whose
        // width is measured.
        new SnackBarHost(m_window.get());
        m_window->resize(width, 900);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return m_page;
    }

    // With the default cookie the puid is 24681357, the part before the bar.
    void signIn(const QString& cookie = QStringLiteral("24681357|x")) { m_login->signIn(cookie); }

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return m_page ? m_page->findChild<T*>(name) : nullptr;
    }

    // Tells a chip that isn't there (nullopt) from a chip with an empty label.
    std::optional<QString> chipText(const QString& id) const
    {
        const auto* chip = child<MeFeatureStatusChip>(QStringLiteral("me-feature-status-") + id);
        return chip ? std::optional<QString>(chip->label()) : std::nullopt;
    }

    // Matches the end of the path, so a test names the call and needn't know the prefix in front
    // of it.
    int requests(const QString& host, const QString& pathEnd) const
    {
        int count = 0;
        for (const FakeHttpRequest& request : m_forum.server().findRequests(host)) {
            count += request.path.endsWith(pathEnd) ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Everything here is rebuilt for each test or data row, in dependency order: the forum first,
    // then the services on its client, then the view models on the login and services.
    void init()
    {
        m_forum.reset();
        m_gifts = registerFakeGiftRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_giftService = std::make_unique<ThreadGiftService>(m_forum.client());
        m_login = std::make_unique<LoginSessionFixture>(m_forum.endpoints());
        m_profileService = std::make_unique<CurrentUserProfileHttpService>(m_forum.client());
        m_preferences = InMemoryPreferencesStore();
        m_profile = std::make_unique<CurrentUserProfileViewModel>(m_login->session,
                                                                  *m_profileService, m_preferences);
        // Connects the identity to this test's profile view model, which is how a profile's euid
        // can reach the page's header action.
        m_login->identity.update(&m_login->session, m_profile.get(), &m_login->resolver);
        m_badges = std::make_unique<UnreadMessageBadgeViewModel>();
    }

    void cleanup()
    {
        // The page is destroyed first, while everything that it reads still exists, and running
        // requests are ended before the services behind them go.
        m_window.reset();
        FakeForumFixture::endRequests(m_forum.client());
        m_context.reset();
        m_badges.reset();
        // The identity was given the profile's address in init. It has to let go of it before the
        // next line destroys the profile.
        m_login->identity.update(nullptr, nullptr, nullptr);
        m_profile.reset();
        m_profileService.reset();
        m_login.reset();
        m_giftService.reset();
    }

    // The rows fix both the thresholds and the widths. Several columns share the width less 12
    // between neighbours, rounded down: two in 1200 give (1200 - 12) / 2 = 594, three in 760 give
    // (760 - 24) / 3 = 245, and four in 928 give (928 - 36) / 4 = 223.
    void columnsRule_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("itemWidth");
        QTest::newRow("one, narrow") << 1 << 300 << 1 << 300;
        // From 420 on, a lone item stops filling the row and is 220 wide; at 300 it still takes
        // the full width.
        QTest::newRow("one, from 420") << 1 << 420 << 1 << 220;
        QTest::newRow("two, wide") << 2 << 1200 << 2 << 594;
        QTest::newRow("three from 760") << 3 << 760 << 3 << 245;
        // One pixel under the threshold, three items fall back to two columns: (759 - 12) / 2 =
        // 373, with the half pixel dropped.
        QTest::newRow("three below 760") << 3 << 759 << 2 << 373;
        QTest::newRow("four from 760") << 4 << 928 << 4 << 223;
        QTest::newRow("five below 760") << 5 << 700 << 2 << 344;
        // Under 250 even two items are stacked, and each takes the whole width.
        QTest::newRow("two below 250") << 2 << 249 << 1 << 249;
        // With no items the answer is still one column, never zero, so the count can be used as a
        // divisor.
        QTest::newRow("none") << 0 << 500 << 1 << 500;
    }

    void columnsRule()
    {
        QFETCH(int, items);
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, itemWidth);
        QCOMPARE(MeFeatureGrid::columns(items, width), columns);
        QCOMPARE(MeFeatureGrid::itemWidth(items, width), itemWidth);
    }

    // The content is at most 960 wide from a 1024 px window on; the sections lay their entries
    // out by the columns rule.
    void widthRule_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("activityRows");
        // -1: the viewport's width less the margins of 16.
        QTest::newRow("1280") << 1280 << 960 << 1;
        // In a 700 pixel window the content is at most 668 wide, under the 760 that three columns
        // need, so the three activity cards take two rows. At 1280 they fit into one.
        QTest::newRow("700") << 700 << -1 << 2;
        QTest::newRow("480") << 480 << -1 << 2;
    }

    void widthRule()
    {
        QFETCH(int, window);
        QFETCH(int, content);
        QFETCH(int, activityRows);
        QVERIFY(openPage(window));
        const auto* header = child(QStringLiteral("me-header-button"));
        const QWidget* viewport = m_page->scrollArea()->viewport();
        // The 32 is the margin of 16 on both sides. The width settles after the window is shown,
        // hence the retry.
        QTRY_COMPARE(header->width(), content > 0 ? content : viewport->width() - 32);
        // Guards the comparison above: a viewport much narrower than the window would satisfy the
        // -1 rows without showing that the page fills the window.
        QVERIFY(viewport->width() > window - 32);
        const QList<MeFeatureCard*> activity =
            child(QStringLiteral("me-section-activity"))->findChild<MeFeatureGrid*>()->cards();
        QCOMPARE(activity.size(), 3);
        // Cards in one row share a y, so the number of different y values is the number of rows.
        QSet<int> rows;
        for (const MeFeatureCard* card : activity) {
            rows.insert(card->y());
            QCOMPARE(card->height(), MeFeatureCard::kHeight);
        }
        QCOMPARE(rows.size(), activityRows);
        // The account section's two entries share one row.
        const auto* profile = child(QStringLiteral("me-feature-profile"));
        const auto* settings = child(QStringLiteral("me-feature-settings"));
        QCOMPARE(profile->y(), settings->y());
        QCOMPARE(profile->width(), settings->width());
    }

    void followChip_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("chip");
        // The count of 7 must not show while signed out, where the chip asks for a login instead.
        // Above 99 the number is capped, so 150 reads "99+".
        QTest::newRow("signed out") << false << 7 << "先登录";
        QTest::newRow("0") << true << 0 << "";
        QTest::newRow("7") << true << 7 << "7 新";
        QTest::newRow("150") << true << 150 << "99+ 新";
    }

    void followChip()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, count);
        QFETCH(QString, chip);
        if (signedIn) {
            signIn();
        }
        QVERIFY(openPage());
        // Set after the page is open, so the chip has to follow a change of the badge view model.
        // The fourth count is the one for followers.
        m_badges->setCountsForTesting(0, 0, 0, count);
        // value_or lets the row with count 0 pass whether the chip is absent or empty.
        QCOMPARE(chipText(QStringLiteral("followers")).value_or(QString()), chip);
        // The profile entry has a chip just while the user is signed out.
        QCOMPARE(chipText(QStringLiteral("profile")).has_value(), !signedIn);
    }

    // What the header shows and what its tap opens.
    void header_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("title");
        // The rows run from no login to a full profile. An euid from the profile is preferred to
        // the puid from the cookie: the second and third rows share a cookie and differ by the
        // profile alone. With neither, a signed-in user gets a header without an action.
        QTest::newRow("signed out") << "" << false << int(MeHeaderAction::login) << "未登录";
        QTest::newRow("euid") << "24681357|x" << true << int(MeHeaderAction::userHomeByEuid)
                              << "小明";
        QTest::newRow("puid only")
            << "24681357|x" << false << int(MeHeaderAction::userHomeByPuid) << "个人中心";
        QTest::newRow("neither") << "not-digits" << false << int(MeHeaderAction::none)
                                 << "个人中心";
    }

    void header()
    {
        QFETCH(QString, cookie);
        QFETCH(bool, profile);
        QFETCH(int, action);
        QFETCH(QString, title);
        if (!cookie.isEmpty()) {
            signIn(cookie);
        }
        if (profile) {
            CurrentUserProfile shown;
            // The name carries a line break and U+202E, a control character that reverses text
            // direction. trimmed() in the check below removes white space but not that character,
            // so the page itself has to strip it for the title to match.
            shown.username = QStringLiteral("小明\n\u202E");
            shown.euid = 42;
            m_profile->setProfile(shown);
        }
        QVERIFY(openPage());
        QCOMPARE(int(m_page->viewModel()->headerAction()), action);
        QCOMPARE(child<QLabel>(QStringLiteral("me-header-title"))->text().trimmed(), title);
        const MeHeaderCard* card = m_page->headerCard();
        QCOMPARE(card->state().hasAction, action != int(MeHeaderAction::none));
        // The subtitle belongs to the signed-out header, so its presence follows the empty cookie
        // and not the action.
        QCOMPARE(card->state().subtitle.has_value(), cookie.isEmpty());
        // No avatar address: the person icon, no picture.
        QVERIFY(!child(QStringLiteral("me-header-avatar-image")));
        QVERIFY(child(QStringLiteral("me-header-chevron")));
    }

    void receiveCollectsEveryItemThenRefreshes()
    {
        // Added to the two items that the fake already offers, so the receive must send three ids
        // and not a fixed or partial list.
        m_gifts->receivable.append({QStringLiteral("r-1003"), 5, QStringLiteral("活动"), 0});
        signIn();
        QVERIFY(openPage());
        HcoinAssetCard* coins = m_page->coinCard();
        // The balance is part of the label's object name, and two dashes stand for one not yet
        // read. That is why the name here ends in three dashes.
        QCOMPARE(coins->balanceLabel()->objectName(), QStringLiteral("me-hcoin-balance---"));
        QTest::mouseClick(child<QPushButton>(QStringLiteral("me-hcoin-receive-button")),
                          Qt::LeftButton);
        // The fake's balance reads 120 when nothing has been received, as the refresh tests show,
        // so 160 means that the received items are counted in.
        QTRY_VERIFY(child(QStringLiteral("me-hcoin-balance-160")));
        QTRY_COMPARE(coins->viewModel()->receiveStatus(), HcoinAssetViewModel::receiveSucceeded);
        const QList<FakeHttpRequest> lite = m_forum.server().findRequests(kLiteHost);
        // One request for the list and one that receives all its ids together, in the list's
        // order.
        QCOMPARE(lite.size(), 2);
        QVERIFY(lite.at(0).path.endsWith(QLatin1String("getToReceiveList")));
        QVERIFY(lite.at(1).jsonBody()["ids"] ==
                nlohmann::json::parse(R"(["r-1001","r-1002","r-1003"])"));
        QCOMPARE(lite.at(1).queryValue(QStringLiteral("puid")), QStringLiteral("24681357"));
        // The balance was read after the receive, forced.
        QCOMPARE(requests(kApiHost, QStringLiteral("getHcoin")), 1);
        // The arrival times are compared because the two calls go to different hosts, and the
        // request lists alone don't show which came first.
        QVERIFY(m_forum.server().lastRequest(kApiHost)->receivedAt >= lite.at(1).receivedAt);
        // The badge slides and fades in, and comes to rest in its area: in place, opaque, at
        // most 180 wide, beside the refresh button.
        CrossFadeSwitcher* status = coins->receiveStatusArea();
        auto* badge = child<PillBadge>(QStringLiteral("me-hcoin-receive-status-success"));
        QVERIFY(badge);
        QCOMPARE(status->currentPage(), badge);
        // The checks that follow describe the badge at rest; during the switch it is still moving
        // and partly transparent.
        QTRY_VERIFY(!status->isSwitching());
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->pos(), QPoint(0, 0));
        // The fade works through a graphics effect, which has to be gone once the badge is fully
        // shown.
        QVERIFY(!badge->graphicsEffect());
        QCOMPARE(badge->text(), HcoinAssetViewModel::receiveSucceeded);
        QVERIFY(badge->width() <= HcoinAssetCard::kStatusMaxWidth);
        // The area takes a moment to fit its new page, so the width is retried.
        QTRY_COMPARE(status->width(), badge->width());
        QVERIFY(status->geometry().right() < coins->refreshButton()->geometry().left());
        // And it is drawn: the pill's fill shows on the card.
        QVERIFY(badge->width() > badge->height());
        const QPoint pill = badge->mapTo(coins, QPoint(3, badge->height() / 2));
        QCOMPARE(coins->grab().toImage().pixelColor(pill).rgb(),
                 PelorandThemeContext::colorScheme(badge).tertiaryContainer.rgb());
        // The badge goes after its 1600 ms, the same way, and leaves the empty area.
        QTRY_VERIFY_WITH_TIMEOUT(!coins->viewModel()->receiveStatus(), kTryHangGuardMs);
        QCOMPARE(status->currentPage(), child(QStringLiteral("me-hcoin-receive-status-empty")));
        QTRY_VERIFY(!status->isSwitching());
        // The badge is hidden and not deleted, so the pointer taken earlier can still be used.
        QVERIFY(badge->isHidden());
        QVERIFY(!child(QStringLiteral("me-hcoin-receive-status-empty"))->graphicsEffect());
    }

    // Where a coin action stops, and what the user is told.
    void coinFailures_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("liteRequests");
        // Two requests: the list succeeds, then the receive gets the error.
        QTest::newRow("receive fails after the list") << "24681357|x"
                                                      << "receive"
                                                      << "领取H币失败，请稍后重试。" << 2;
        // The empty list ends the action after one request, as there are no ids to send.
        QTest::newRow("nothing to receive")
            << "24681357|x"
            << "empty" << HcoinAssetViewModel::nothingToReceive << 1;
        // Signed in without a usable puid, so the action stops before any request and the user is
        // told that the account is incomplete.
        QTest::newRow("no puid") << "not-digits"
                                 << "" << HcoinAssetViewModel::incompleteAccount << 0;
        // No message is expected in this row; the card asks for a login instead.
        QTest::newRow("signed out") << ""
                                    << ""
                                    << "" << 0;
    }

    void coinFailures()
    {
        QFETCH(QString, cookie);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(int, liteRequests);
        if (!cookie.isEmpty()) {
            signIn(cookie);
        }
        if (setup == QLatin1String("empty")) {
            m_gifts->receivable.clear();
        } else if (setup == QLatin1String("receive")) {
            // Queued for POST, so the list request isn't affected and the error goes to the
            // receive that follows it.
            m_forum.server().queueResponses("POST", kLiteHost, {},
                                            FakeHttpResponse::json("{}", 500));
        }
        QVERIFY(openPage());
        HcoinAssetCard* coins = m_page->coinCard();
        // Both spies exist before the click, because the login request is emitted during the click
        // and is counted without waiting.
        QSignalSpy messages(coins, &HcoinAssetCard::messageRequested);
        QSignalSpy login(coins, &HcoinAssetCard::loginRequested);
        QTest::mouseClick(coins->receiveButton(), Qt::LeftButton);
        if (cookie.isEmpty()) {
            QCOMPARE(login.size(), 1);
            QCOMPARE(messages.size(), 0);
        } else {
            QTRY_COMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), message);
            // The signal's second argument is a width for the message; 0 is passed except for the
            // one message that brings its own.
            QCOMPARE(messages.at(0).at(1).toInt(), setup == QLatin1String("empty")
                                                       ? HcoinAssetViewModel::nothingToReceiveWidth
                                                       : 0);
        }
        // The action has to be over before requests are counted, and the card must be usable again
        // after a failure.
        QTRY_VERIFY(coins->viewModel()->canAct());
        QCOMPARE(m_forum.server().findRequests(kLiteHost).size(), liteRequests);
        // No refresh and no badge after a failure.
        QCOMPARE(requests(kApiHost, QStringLiteral("getHcoin")), 0);
        QVERIFY(!coins->viewModel()->receiveStatus());
        QVERIFY(coins->receiveButton()->isEnabled());
    }

    void refreshFailureKeepsTheBalance()
    {
        signIn();
        QVERIFY(openPage());
        HcoinAssetCard* coins = m_page->coinCard();
        QSignalSpy messages(coins, &HcoinAssetCard::messageRequested);
        QTest::mouseClick(coins->refreshButton(), Qt::LeftButton);
        // The first read gives the balance that the failed one must leave alone.
        QTRY_VERIFY(child(QStringLiteral("me-hcoin-balance-120")));
        // A refusal that carries its own text is shown to the user word for word, unlike the
        // general message for a failed receive.
        m_gifts->balanceRefusal = QStringLiteral("服务繁忙");
        QTest::mouseClick(coins->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("服务繁忙"));
        QVERIFY(child(QStringLiteral("me-hcoin-balance-120")));
    }

    // One account's balance never shows for the next: a sign-out takes it away, and a balance
    // that arrives after it is dropped.
    void theBalanceBelongsToItsAccount()
    {
        signIn();
        QVERIFY(openPage());
        HcoinAssetCard* coins = m_page->coinCard();
        QTest::mouseClick(coins->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(child(QStringLiteral("me-hcoin-balance-120")));
        // Clearing the cookies is the sign-out. The balance label has to go back to dashes without
        // a new request.
        runTask(m_login->session.clearLoginCookies());
        QTRY_VERIFY(child(QStringLiteral("me-hcoin-balance---")));

        signIn();
        // The same account signs in again, and the card must be ready before the click, or the
        // click would start nothing.
        QTRY_VERIFY(coins->viewModel()->canAct());
        QTest::mouseClick(coins->refreshButton(), Qt::LeftButton);
        // Checked right after the click, which proves that the refresh is still running when the
        // next line signs the user out.
        QVERIFY(coins->viewModel()->isRefreshing());
        runTask(m_login->session.clearLoginCookies());
        // The answer for the account that left arrives, and is dropped.
        QVERIFY(FakeForumFixture::endRequests(m_forum.client(), 5000));
        // Delivers what the finished request left in the event queue, so a late balance would have
        // had its chance to appear before the checks.
        QCoreApplication::processEvents();
        // One read before the first sign-out and one after the second sign-in. The second did
        // reach the server, so the empty balance comes from dropping its answer and not from a
        // request that was never sent.
        QCOMPARE(requests(kApiHost, QStringLiteral("getHcoin")), 2);
        QVERIFY(child(QStringLiteral("me-hcoin-balance---")));
        QVERIFY(!coins->viewModel()->balance());
    }

    void draftsOpenAPlaceholder()
    {
        // Opened without a sign-in: this entry needs no account.
        QVERIFY(openPage());
        QTest::mouseClick(child(QStringLiteral("me-feature-drafts")), Qt::LeftButton);
        QVERIFY(m_page->placeholderPage());
        QVERIFY(m_page->placeholderPage()->isVisible());
        QCOMPARE(m_page->placeholderPage()->title(), QStringLiteral("草稿箱"));
        // Emitting the signal stands in for the page's back button. The removal is waited for, as
        // it needn't be complete when the signal returns.
        Q_EMIT m_page->placeholderPage()->backRequested();
        QTRY_VERIFY(!m_page->placeholderPage());
    }
};

QTEST_MAIN(TestMePage)
#include "test_me_page.moc"
