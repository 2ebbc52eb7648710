#include "platform/keychain_secure_store.h"
#include "support/task_runner.h"

#include <QRegularExpression>
#include <QTest>

// Without a reachable keychain service the store keeps values for this run only and says so.
class TestKeychainSecureStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No session bus, so no secret service: the test never touches a real keychain.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelorand-test-bus");
    }

    void withoutKeychainValuesLiveForThisRunOnly()
    {
        KeychainSecureStore store(QStringLiteral("PelorandTest"));
        QVERIFY(!store.isMemoryOnly());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^No keychain service answers")));
        runTask(store.write(QStringLiteral("auth_cookies"), QStringLiteral("u=1")));
        QVERIFY(store.isMemoryOnly());
        QCOMPARE(runTask(store.read(QStringLiteral("auth_cookies"))), QStringLiteral("u=1"));
        runTask(store.remove(QStringLiteral("auth_cookies")));
        QCOMPARE(runTask(store.read(QStringLiteral("auth_cookies"))), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "test_keychain_secure_store.moc"
