#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "platform/in_memory_secure_store.h"
#include "services/message/unread_message_schema_service.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_routes.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestUnreadMessageBadgeViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeUserState> m_user;
    ManualClock m_clock;
    InMemoryPreferencesStore m_preferences;
    std::unique_ptr<ReplyPageLocatorCacheService> m_cache;
    std::unique_ptr<AppSettingsViewModel> m_settings;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<CurrentUserProfileHttpService> m_profileService;
    std::unique_ptr<CurrentUserProfileViewModel> m_profile;
    CurrentUserIdentityResolver m_resolver;
    std::unique_ptr<CurrentUserIdentityController> m_identity;
    std::unique_ptr<UnreadMessageSchemaService> m_schema;
    std::unique_ptr<UnreadMessageBadgeViewModel> m_badges;

    int schemaRequests() const
    {
        return int(m_forum.server().findRequests(m_forum.endpoints().gamesApiHost).size());
    }

    int schemaRequestsFor(const QString& puid) const
    {
        int count = 0;
        for (const FakeHttpRequest& request :
             m_forum.server().findRequests(m_forum.endpoints().gamesApiHost)) {
            count += request.queryValue(QStringLiteral("puid")) == puid ? 1 : 0;
        }
        return count;
    }

    void signIn(const QString& puid = QStringLiteral("24681357"))
    {
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = puid + QStringLiteral("|x");
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        m_forum.reset({.cookies = m_session.get()});
        m_user = registerFakeUserRoutes(m_forum.server(), m_forum.endpoints());
        m_user->lightCount = 150;
        m_user->followCount = 1;
        m_user->privateMessageCount = 2;
        m_preferences = InMemoryPreferencesStore();
        m_cache = std::make_unique<ReplyPageLocatorCacheService>(
            std::make_unique<ReplyPageLocatorCacheStore>(m_preferences), m_clock,
            ReplyPageLocatorCacheService::defaultSaveDelay);
        m_settings = std::make_unique<AppSettingsViewModel>(*m_cache, m_forum.client().apiConfig(),
                                                            m_preferences);
        m_profileService = std::make_unique<CurrentUserProfileHttpService>(m_forum.client());
        m_profile = std::make_unique<CurrentUserProfileViewModel>(*m_session, *m_profileService,
                                                                  m_preferences);
        m_identity = std::make_unique<CurrentUserIdentityController>();
        m_identity->update(*m_session, *m_profile, m_resolver);
        m_schema = std::make_unique<UnreadMessageSchemaService>(m_forum.client());
        m_badges = std::make_unique<UnreadMessageBadgeViewModel>();
        m_badges->update(*m_identity, *m_schema, *m_settings);
    }

    void cleanup()
    {
        // Requests still on their way would never answer once the client goes.
        QTRY_VERIFY(!m_badges->isRefreshing() && !m_profile->isRefreshing());
        m_badges.reset();
        m_schema.reset();
        m_identity.reset();
        m_profile.reset();
        m_profileService.reset();
        m_settings.reset();
        // A client without the session's cookies, before the session goes.
        m_forum.reset();
        m_session.reset();
        m_cache.reset();
    }

    void signedOutShowsNothingAndAsksNothing()
    {
        QCOMPARE(m_badges->counts(), UnreadMessageBadgeCounts());
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), std::nullopt);
        runTask(m_badges->refresh());
        QCOMPARE(schemaRequests(), 0);
    }

    void signInFetchesAtOnceAndEveryInterval()
    {
        signIn();
        QTRY_COMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{150, 1, 0, 2}));
        QCOMPARE(m_badges->visibleBadges(),
                 (QList<UnreadMessageBadgeEntry>{{UnreadMessageBadgeKind::privateMessage, 2},
                                                 {UnreadMessageBadgeKind::light, 150},
                                                 {UnreadMessageBadgeKind::follow, 1}}));
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), 60);
        QCOMPARE(m_forum.server()
                     .lastRequest(m_forum.endpoints().gamesApiHost)
                     ->queryValue(QStringLiteral("puid")),
                 QStringLiteral("24681357"));

        // A shorter interval restarts the timer, and its ticks fetch again.
        runTask(m_settings->updateUnreadMessageBadgeRefreshIntervalSeconds(1));
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), 1);
        m_user->replyCount = 7;
        QTRY_COMPARE_WITH_TIMEOUT(m_badges->counts().replyCount, 7, kTryHangGuardMs);

        // Interval 0: no timer.
        runTask(m_settings->updateUnreadMessageBadgeRefreshIntervalSeconds(0));
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), std::nullopt);
    }

    void badgeSettingsFollowWithoutRequests()
    {
        signIn();
        QTRY_VERIFY(!m_badges->visibleBadges().isEmpty());
        QTRY_VERIFY(!m_badges->isRefreshing());
        const int requests = schemaRequests();
        QSignalSpy changed(m_badges.get(), &ChangeNotifier::changed);

        runTask(m_settings->updateShowPrivateMessageUnreadBadge(false));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_badges->visibleBadges().size(), 2);
        QCOMPARE(schemaRequests(), requests);

        // All off: no timer and nothing shown; one back on fetches again.
        runTask(m_settings->updateShowLightUnreadBadge(false));
        runTask(m_settings->updateShowFollowUnreadBadge(false));
        runTask(m_settings->updateShowReplyUnreadBadge(false));
        QVERIFY(m_badges->visibleBadges().isEmpty());
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), std::nullopt);
        runTask(m_settings->updateShowFollowUnreadBadge(true));
        QTRY_COMPARE(schemaRequests(), requests + 1);
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), 60);
    }

    void signOutClearsAndDropsTheRefreshUnderWay()
    {
        signIn();
        QTRY_VERIFY(m_badges->isRefreshing() || !m_badges->visibleBadges().isEmpty());
        runTask(m_session->clearLoginCookies());
        QCOMPARE(m_badges->counts(), UnreadMessageBadgeCounts());
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(), std::nullopt);
        QTRY_VERIFY(!m_badges->isRefreshing());
        QCOMPARE(m_badges->counts(), UnreadMessageBadgeCounts());
    }

    void failedRefreshKeepsTheCounts()
    {
        signIn();
        QTRY_COMPARE(m_badges->counts().lightCount, 150);
        QTRY_VERIFY(!m_badges->isRefreshing());
        m_forum.server().setResponse("GET", m_forum.endpoints().userSpaceHost,
                                     QStringLiteral("/pcmapi/pc/space/v1/getReddot"),
                                     FakeHttpResponse::json("{}", 500));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to refresh unread message badges: ")));
        runTask(m_badges->refresh());
        QCOMPARE(m_badges->lastError(), QStringLiteral("消息提醒刷新失败"));
        QCOMPARE(m_badges->counts().lightCount, 150);

        // The messages page's counts replace the fetched ones and clear the error.
        m_badges->syncCountsFromMessagesPage(3, std::nullopt, -2);
        QCOMPARE(m_badges->lastError(), std::nullopt);
        QCOMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{3, 1, 0, 2}));
    }

    // The messages page hands in its counts while a refresh is on its way: the refresh's
    // answer is dropped, so the badges keep the page's counts until the next refresh.
    void messagesPageCountsWinOverARefreshUnderWay()
    {
        const auto gate = std::make_shared<FakeAnswerGate>();
        m_user->schemaGate = gate;
        signIn();
        QTRY_COMPARE(schemaRequests(), 1);
        QVERIFY(m_badges->isRefreshing());
        m_badges->syncCountsFromMessagesPage(std::nullopt, 4, 12);
        QCOMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{0, 0, 12, 4}));
        gate->release();
        QTRY_VERIFY(!m_badges->isRefreshing());
        QCOMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{0, 0, 12, 4}));

        runTask(m_badges->refresh());
        QCOMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{150, 1, 0, 2}));
    }

    // Counts belong to one account: a switch zeroes them at once; a refresh still running for
    // the old account is dropped and followed by one for the new account as soon as it ends.
    void accountSwitch_data()
    {
        QTest::addColumn<bool>("duringRefresh");
        QTest::addColumn<int>("interval");
        QTest::newRow("during a refresh") << true << 60;
        QTest::newRow("during a refresh, interval 0") << true << 0;
        QTest::newRow("no refresh running") << false << 60;
        QTest::newRow("no refresh running, interval 0") << false << 0;
    }

    void accountSwitch()
    {
        QFETCH(bool, duringRefresh);
        QFETCH(int, interval);
        const QString second = QStringLiteral("13572468");
        FakeUserAccount account;
        account.avatarUrl = QStringLiteral("http://img.vizu.test/avatars/second.png");
        account.lightCount = 9;
        m_user->otherAccounts.insert(second, account);
        const auto gate = std::make_shared<FakeAnswerGate>();
        if (duringRefresh) {
            m_user->schemaGate = gate;
        }
        runTask(m_settings->updateUnreadMessageBadgeRefreshIntervalSeconds(interval));
        QList<UnreadMessageBadgeCounts> shown;
        const QObject scope;
        connect(m_badges.get(), &ChangeNotifier::changed, &scope,
                [&shown, this] { shown.append(m_badges->counts()); });

        signIn();
        if (duringRefresh) {
            QTRY_COMPARE(schemaRequestsFor(QStringLiteral("24681357")), 1);
        } else {
            QTRY_COMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{150, 1, 0, 2}));
            QTRY_VERIFY(!m_badges->isRefreshing());
        }
        shown.clear();
        signIn(second);
        QCOMPARE(m_badges->counts(), UnreadMessageBadgeCounts());
        if (duringRefresh) {
            QCOMPARE(schemaRequestsFor(second), 0);
            gate->release();
        }
        QTRY_COMPARE(m_badges->counts(), (UnreadMessageBadgeCounts{9, 0, 0, 0}));
        QTRY_VERIFY(!m_badges->isRefreshing());
        QCOMPARE(schemaRequestsFor(second), 1);
        // The old account's counts never showed for the new one.
        for (const UnreadMessageBadgeCounts& counts : std::as_const(shown)) {
            QVERIFY(counts.lightCount != 150);
        }
        QCOMPARE(m_badges->refreshTimerIntervalSeconds(),
                 interval > 0 ? std::optional<int>(interval) : std::nullopt);
    }

    void countsCopyAndHash()
    {
        const UnreadMessageBadgeCounts counts{1, 2, 3, 4};
        QCOMPARE(counts.copyWith(7, std::nullopt, 9), (UnreadMessageBadgeCounts{7, 2, 3, 9}));
        QCOMPARE(counts.copyWith(std::nullopt, 5, std::nullopt),
                 (UnreadMessageBadgeCounts{1, 2, 5, 4}));
        QCOMPARE(qHash(counts), qHash(UnreadMessageBadgeCounts{1, 2, 3, 4}));
        QVERIFY(qHash(counts) != qHash(UnreadMessageBadgeCounts{1, 3, 3, 4}));
    }
};

QTEST_GUILESS_MAIN(TestUnreadMessageBadgeViewModel)
#include "test_unread_message_badge_view_model.moc"
