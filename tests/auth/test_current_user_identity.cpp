/*
 * Checks how the current user's identity is worked out from two sources, the login cookies and the
 * fetched profile. The resolver picks a puid out of a cookie header, and the controller joins it
 * with the profile's euid, listens to both sources and signals when the identity changes. After
 * one update call the tests change only the session or the profile and expect the controller to
 * follow. The network is replaced by a service that fails, so profiles are set by hand.
 */
#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "network/app_http_client.h"
#include "platform/in_memory_secure_store.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

ForumEndpoints endpoints()
{
    return ForumEndpoints::forDomain(QStringLiteral("https"), QStringLiteral("vizu.com"),
                                     QUrl(QStringLiteral("https://api.pelorand.app")));
}

// The domain has to be the forum's, or the session manager would drop the cookie and stay signed
// out.
AuthCookieEntry forumCookie(const QString& name, const QString& value)
{
    AuthCookieEntry e;
    e.name = name;
    e.value = value;
    e.domain = QStringLiteral("vizu.com");
    return e;
}

// The profile is set by hand here; a fetch fails at once without the network.
class OfflineProfileService final : public CurrentUserProfileHttpService {
public:
    using CurrentUserProfileHttpService::CurrentUserProfileHttpService;

    QCoro::Task<CurrentUserProfile> fetchCurrentUserProfile() override
    {
        throw HttpTransportException(QStringLiteral("offline"));
        // Never reached, but co_return is what makes this function a coroutine. The exception is
        // then kept in the task and appears when it is awaited; without this line it would be
        // thrown straight out of the call.
        co_return {};
    }
};

CurrentUserProfile withEuid(qint64 euid)
{
    CurrentUserProfile profile;
    profile.euid = euid;
    return profile;
}

} // namespace

class TestCurrentUserIdentity final : public QObject {
    Q_OBJECT

private:
    // The order matters: the service is built on the client, and the profile on the service, the
    // preferences and the session. Members are destroyed in reverse, so users go before what they
    // use.
    std::unique_ptr<AppHttpClient> m_client;
    std::unique_ptr<CurrentUserProfileHttpService> m_profileService;
    InMemoryPreferencesStore m_preferences;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<CurrentUserProfileViewModel> m_profile;
    CurrentUserIdentityResolver m_resolver;

private Q_SLOTS:
    void init()
    {
        m_client = AppHttpClient::withAuth(endpoints(), nullptr);
        m_profileService = std::make_unique<OfflineProfileService>(*m_client);
        // The store is new and empty, so a test starts signed out.
        m_session = std::make_unique<AuthSessionManager>(endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        m_profile = std::make_unique<CurrentUserProfileViewModel>(*m_session, *m_profileService,
                                                                  m_preferences);
    }

    void cleanup()
    {
        // Taken down from the top: the profile first, since it was built on the session and the
        // service, and the client last.
        m_profile.reset();
        m_session.reset();
        m_profileService.reset();
        m_client.reset();
    }

    void puidFromCookies_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("puid");
        QTest::newRow("empty") << "   " << QString();
        // uid is preferred to u wherever it stands in the header.
        QTest::newRow("uid first") << "u=2; uid=1"
                                   << "1";
        // A candidate that is not a number is passed over for the next name. The value of u is cut
        // at the first bar before the check, so 12345|x|y gives 12345.
        QTest::newRow("uid not numeric, u cut at the bar") << "uid=abc; u=12345|x|y"
                                                           << "12345";
        // xuid=1 contains uid=1, but a name counts only as a whole; puid is then the one that
        // matches.
        QTest::newRow("name must start the header or follow a semicolon") << "xuid=1; puid=77"
                                                                          << "77";
        // Decoding comes before the digit check: %31%32 becomes 12.
        QTest::newRow("percent-encoded digit") << "g=%31%32"
                                               << "12";
        QTest::newRow("blanks after the semicolon") << "a=1;   puid= 88 "
                                                    << "88";
        // The value must be digits throughout; 1a does not yield 1.
        QTest::newRow("nothing numeric") << "u=abc; g=1a" << QString();
        QTest::newRow("malformed encoding") << "u=%zz1" << QString();
    }

    void puidFromCookies()
    {
        QFETCH(QString, header);
        QFETCH(QString, puid);
        QCOMPARE(CurrentUserIdentityResolver::resolveCurrentUserPuidFromCookies(header),
                 puid.isNull() ? std::nullopt : std::optional<QString>(puid));
    }

    void signedOutIsUnauthenticatedWhateverTheProfile()
    {
        // Set before the controller exists, so a known euid is there to be ignored.
        m_profile->setProfile(withEuid(456));
        CurrentUserIdentityController controller;
        controller.update(*m_session, *m_profile, m_resolver);
        QCOMPARE(controller.identity(), CurrentUserIdentity::unauthenticated());
        QCOMPARE(controller.currentActorKey(), std::nullopt);
    }

    void followsSignInProfileAndSignOut()
    {
        CurrentUserIdentityController controller;
        controller.update(*m_session, *m_profile, m_resolver);
        // Attached after the first update, so the counts below cover only what the sources cause.
        QSignalSpy changed(&controller, &ChangeNotifier::changed);

        runTask(m_session->saveLoginCookieEntries(
            {forumCookie(QStringLiteral("u"), QStringLiteral("123|a"))}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(controller.isAuthenticated());
        QCOMPARE(controller.identity().puid, QStringLiteral("123"));
        QCOMPARE(controller.currentActorKey(), QStringLiteral("puid:123"));

        // No update call here: the controller hears of the new profile by itself.
        m_profile->setProfile(withEuid(456));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(controller.identity().euid, 456);
        // The puid still names the actor.
        QCOMPARE(controller.currentActorKey(), QStringLiteral("puid:123"));
        // An equal profile leaves the identity the same, so listeners must not be called again.
        m_profile->setProfile(withEuid(456));
        QCOMPARE(changed.size(), 2);

        // Signing out takes the euid away along with the puid, and with a single signal.
        runTask(m_session->clearLoginCookies());
        QCOMPARE(changed.size(), 3);
        QCOMPARE(controller.identity(), CurrentUserIdentity::unauthenticated());
    }

    void euidNamesTheActorWithoutPuid()
    {
        CurrentUserIdentityController controller;
        controller.update(*m_session, *m_profile, m_resolver);
        runTask(m_session->saveLoginCookieEntries(
            {forumCookie(QStringLiteral("us"), QStringLiteral("opaque"))}));
        // The user is signed in, but no cookie holds a puid and no profile has arrived, so there
        // is no key to file data under yet.
        QCOMPARE(controller.currentActorKey(), std::nullopt);
        m_profile->setProfile(withEuid(456));
        QCOMPARE(controller.currentActorKey(), QStringLiteral("euid:456"));
    }

    void updateSwitchesSourcesAndDisposeStopsListening()
    {
        CurrentUserIdentityController controller;
        controller.update(*m_session, *m_profile, m_resolver);
        AuthSessionManager other(endpoints(), std::make_shared<InMemorySecureStore>());
        runTask(other.saveLoginCookieEntries(
            {forumCookie(QStringLiteral("uid"), QStringLiteral("9"))}));
        // update() works out the identity at once from the new session, without waiting for a
        // signal from it.
        controller.update(other, *m_profile, m_resolver);
        QCOMPARE(controller.identity().puid, QStringLiteral("9"));
        // The old session is no longer heard.
        runTask(m_session->saveLoginCookieEntries(
            {forumCookie(QStringLiteral("uid"), QStringLiteral("1"))}));
        QCOMPARE(controller.identity().puid, QStringLiteral("9"));
        // Without a resolver nobody is signed in.
        controller.update(&other, m_profile.get(), nullptr);
        QVERIFY(!controller.isAuthenticated());

        // Signed in again first, so that the last check can tell a kept identity from one that was
        // never there.
        controller.update(other, *m_profile, m_resolver);
        QSignalSpy changed(&controller, &ChangeNotifier::changed);
        controller.dispose();
        runTask(other.clearLoginCookies());
        QCOMPARE(changed.size(), 0);
        // After dispose() the controller keeps its last identity, even though the session behind
        // it has signed out.
        QVERIFY(controller.isAuthenticated());
    }
};

// Supplies a main() without a GUI; the moc include must follow the class, whose generated code it
// holds.
QTEST_GUILESS_MAIN(TestCurrentUserIdentity)
#include "test_current_user_identity.moc"
