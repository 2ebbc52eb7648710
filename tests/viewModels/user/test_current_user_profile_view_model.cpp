/*
 * Checks how the signed-in user's profile is loaded, stored and dropped as the session changes.
 * The model sits between a session, whose sign-ins and sign-outs start or end its work, an HTTP
 * service talking to a fake forum, and a preferences store that keeps the last profile. Tests
 * change the session's cookies, then compare the profile shown, the profile stored and the number
 * of requests sent. The session is created before the forum's client, which reads its cookies, and
 * is released after it.
 */
#include "auth/auth_session_manager.h"
#include "platform/in_memory_secure_store.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_routes.h"
#include "support/task_runner.h"
#include "userdata/current_user_profile_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "viewModels/user/current_user_profile_view_model.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// One refresh asks this path once, so the tests count refreshes by it.
const QString kReddotPath = QStringLiteral("/pcmapi/pc/space/v1/getReddot");

// signedInStartShowsTheStoredThenTheFetchedProfile needs this name to differ from the fake
// account's, or its wait for the fetched name would end at once.
CurrentUserProfile storedProfile()
{
    CurrentUserProfile profile;
    profile.username = QStringLiteral("旧名字");
    profile.euid = 42;
    profile.updatedAtMs = 5;
    return profile;
}

} // namespace

class TestCurrentUserProfileViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeUserState> m_user;
    // Shared by the model and by the short-lived CurrentUserProfileStore objects the tests create,
    // so both sides see the same stored profile.
    InMemoryPreferencesStore m_preferences;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<CurrentUserProfileHttpService> m_service;
    std::unique_ptr<CurrentUserProfileViewModel> m_model;

    void signIn(const QString& puid = QStringLiteral("24681357"))
    {
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        // The puid is the part before the bar; the fake forum looks up other accounts by that part
        // alone.
        cookie.value = puid + QStringLiteral("|x");
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
    }

    int reddotRequests() const
    {
        return int(
            m_forum.server().findRequests(m_forum.endpoints().userSpaceHost, kReddotPath).size());
    }

    // Left to the tests, not init, because several of them need the stored profile or the session
    // set up before the model exists.
    std::unique_ptr<CurrentUserProfileViewModel> makeModel()
    {
        return std::make_unique<CurrentUserProfileViewModel>(*m_session, *m_service, m_preferences);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        // The client carries the session's cookies from here on. The service is made further down,
        // from the client this reset leaves.
        m_forum.reset({.cookies = m_session.get()});
        m_user = registerFakeUserRoutes(m_forum.server(), m_forum.endpoints());
        // Empties the store, so a profile saved by one test does not reach the next.
        m_preferences = InMemoryPreferencesStore();
        m_service = std::make_unique<CurrentUserProfileHttpService>(m_forum.client());
    }

    void cleanup()
    {
        // Requests still on their way would never answer once the client goes.
        if (m_model) {
            QTRY_VERIFY(!m_model->isRefreshing());
        }
        m_model.reset();
        m_service.reset();
        // A client without the session's cookies, before the session goes.
        m_forum.reset();
        m_session.reset();
    }

    void signedOutStartDropsTheStoredProfile()
    {
        CurrentUserProfileStore(m_preferences).save(storedProfile());
        m_model = makeModel();
        runTask(m_model->initialize());
        QCOMPARE(m_model->profile(), std::nullopt);
        // Dropping the shown profile is not enough: the stored copy must go too, or the next start
        // would find it.
        QCOMPARE(CurrentUserProfileStore(m_preferences).load(), std::nullopt);
        // Signed out, a refresh asks nothing.
        runTask(m_model->refreshProfile());
        QCOMPARE(reddotRequests(), 0);
    }

    void signedInStartShowsTheStoredThenTheFetchedProfile()
    {
        signIn();
        CurrentUserProfileStore(m_preferences).save(storedProfile());
        m_model = makeModel();
        QSignalSpy changed(m_model.get(), &ChangeNotifier::changed);
        // Start-up shows the stored copy before its first frame and asks the forum after it.
        m_model->showStoredProfile();
        QCOMPARE(m_model->profile(), storedProfile());
        QVERIFY(!m_model->isRefreshing());
        runTask(m_model->initialize());
        // initialize() finishes without waiting for the forum, so the stored copy is still the one
        // shown.
        QCOMPARE(m_model->profile(), storedProfile());
        // Reads through the optional on each poll, which relies on the model keeping the old
        // profile while the refresh runs.
        QTRY_COMPARE(m_model->profile()->username, m_user->username);
        QCOMPARE(m_model->profile()->euid, m_user->euid);
        QCOMPARE(CurrentUserProfileStore(m_preferences).load(), m_model->profile());
        QVERIFY(!m_model->isRefreshing());
        QCOMPARE(reddotRequests(), 1);
        // A lower bound, so further notifications do not fail the test.
        QVERIFY(changed.size() >= 3);
    }

    void refreshesShareOneRequest()
    {
        m_model = makeModel();
        // Signed out at this point, so this sends nothing and the one request counted below
        // belongs to the sign-in.
        runTask(m_model->initialize());
        signIn();
        // The sign-in started a refresh; the login page's joins it.
        QVERIFY(m_model->isRefreshing());
        // Ends together with the refresh it joined, so the profile can be read straight after
        // without polling.
        runTask(m_model->refreshProfile());
        QCOMPARE(reddotRequests(), 1);
        QCOMPARE(m_model->profile()->username, m_user->username);
    }

    void failedRefreshFallsBackToTheStoredProfile()
    {
        signIn();
        CurrentUserProfileStore(m_preferences).save(storedProfile());
        // Fails the refresh with status 500. Neither initialize() nor showStoredProfile() is
        // called here, so the profile can come from the failure path alone.
        m_forum.server().setResponse("GET", m_forum.endpoints().userSpaceHost, kReddotPath,
                                     FakeHttpResponse::json("{}", 500));
        m_model = makeModel();
        // Must be set before the refresh. Qt Test also fails the test if the announced warning
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to refresh current user profile: ")));
        runTask(m_model->refreshProfile());
        QCOMPARE(m_model->profile(), storedProfile());
    }

    void signOutRemovesTheProfile()
    {
        m_model = makeModel();
        runTask(m_model->initialize());
        signIn();
        QTRY_VERIFY(m_model->profile().has_value());
        runTask(m_session->clearLoginCookies());
        // Compared without waiting: the profile is gone by the time the cookies are cleared.
        QCOMPARE(m_model->profile(), std::nullopt);
        QCOMPARE(CurrentUserProfileStore(m_preferences).load(), std::nullopt);
        // New cookies for a session that stays signed in start nothing.
        signIn();
        QTRY_VERIFY(!m_model->isRefreshing());
        const int before = reddotRequests();
        signIn();
        QCOMPARE(reddotRequests(), before);
        // A started refresh shows as running right after the sign-in, so this also catches a
        // request that has not reached the server yet.
        QVERIFY(!m_model->isRefreshing());
    }

    // A refresh belongs to the login it started under: when it ends after a switch to another
    // account, or after a sign-out, nothing of it is stored or shown; the new account's own
    // refresh is sent at once and kept.
    void aRefreshOfAnEndedLoginIsDropped_data()
    {
        QTest::addColumn<bool>("switchAccount");
        QTest::newRow("another account") << true;
        QTest::newRow("signed out") << false;
    }

    // The gate keeps the first login's answer back until that login has ended, which fixes the
    // order of events in both rows.
    void aRefreshOfAnEndedLoginIsDropped()
    {
        QFETCH(bool, switchAccount);
        FakeUserAccount second;
        second.username = QStringLiteral("第二账号");
        second.euid = 777;
        second.avatarUrl = QStringLiteral("http://img.vizu.test/avatars/second.png");
        m_user->otherAccounts.insert(QStringLiteral("13572468"), second);
        const auto gate = std::make_shared<FakeAnswerGate>();
        m_user->reddotGate = gate;
        m_model = makeModel();
        runTask(m_model->initialize());

        signIn();
        // The first account's request has to be on its way before the login changes.
        QTRY_COMPARE(reddotRequests(), 1);
        if (switchAccount) {
            signIn(QStringLiteral("13572468"));
            QCOMPARE(m_model->profile(), std::nullopt);
            // Its own request, not the first account's.
            QTRY_COMPARE(reddotRequests(), 2);
            // This happens with the gate still shut: the second account does not wait for the
            // first one's answer.
            QTRY_VERIFY(m_model->profile().has_value());
            QCOMPARE(m_model->profile()->username, second.username);
        } else {
            runTask(m_session->clearLoginCookies());
        }
        // The first account's answer comes last, when it could overwrite the newer profile if it
        // were kept.
        gate->release();
        QTRY_VERIFY(!m_model->isRefreshing());
        if (switchAccount) {
            QCOMPARE(m_model->profile()->euid, qint64(777));
            QCOMPARE(CurrentUserProfileStore(m_preferences).load()->username, second.username);
            // Still two: the late answer did not set off another refresh.
            QCOMPARE(reddotRequests(), 2);
        } else {
            QCOMPARE(m_model->profile(), std::nullopt);
            QCOMPARE(CurrentUserProfileStore(m_preferences).load(), std::nullopt);
        }
    }
};

// Needs an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCurrentUserProfileViewModel)
#include "test_current_user_profile_view_model.moc"
