/*
 * Drives the first-launch report service against a fake forum server and an in-memory preferences
 * store, checking both the request that goes out and the flags left behind. Each call of run
 * builds a fresh service, so what one run remembers for the next goes through the shared
 * preferences, much as between two launches of a program. Store, server and package details are
 * reset before each test, so a second run inside a test sees the first run's flags but not those
 * of another test.
 */
#include "network/auth_interceptor.h"
#include "services/statistics/first_launch_statistics_report_service.h"
#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"

#include <QTest>

namespace {

using Key = FirstLaunchStatisticsReportService;

// The count is written through the pointer at each question, so the int must outlive the
// callback's last call; run keeps it on its stack until runTask has returned.
FirstLaunchStatisticsReportService::ConsentCallback answering(std::optional<bool> answer,
                                                              int* asked)
{
    // The lambda is a coroutine and reads its captures through the lambda object, so that object
    // has to stay alive until the task has finished.
    return [answer, asked]() -> QCoro::Task<std::optional<bool>> {
        ++*asked;
        co_return answer;
    };
}

} // namespace

class TestFirstLaunchStatisticsReportService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    InMemoryPreferencesStore m_preferences;
    PackageInfo m_package;
    const QString m_host = QStringLiteral("api.pelorand.test");

    FirstLaunchStatisticsReportService service()
    {
        // Both lambdas look at this object when called: the first hands out the address of the one
        // shared store, the second a copy of m_package as it is at that moment.
        return FirstLaunchStatisticsReportService(
            m_forum.endpoints(), [this] { return &m_preferences; }, [this] { return m_package; });
    }

    // Returns how often the question was put, so a test can tell a remembered decision (0) from a
    // new one (1).
    int run(std::optional<bool> answer)
    {
        int asked = 0;
        auto s = service();
        runTask(s.requestConsentAndReportCurrentVersionIfNeeded(answering(answer, &asked)));
        return asked;
    }

    QList<FakeHttpRequest> reports() const
    {
        return m_forum.server().findRequests(m_host, Key::reportPath);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_preferences = InMemoryPreferencesStore();
        m_forum.reset();
        m_forum.server().setResponse("POST", m_host, Key::reportPath, FakeHttpResponse::text("ok"));
        m_package = PackageInfo{QStringLiteral("Pelorand"), QStringLiteral("pelorand"),
                                QStringLiteral(" 1.2.0 "), QStringLiteral("7")};
    }

    // Both parts are trimmed and the plus sign appears only if both are left: " 1.2.0 " and " 7 "
    // give "1.2.0+7", while two blanks and "7" give just "7".
    void reportedVersionRules_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << " 1.2.0 "
                              << " 7 "
                              << "1.2.0+7";
        QTest::newRow("build only") << "  "
                                    << "7"
                                    << "7";
        QTest::newRow("version only") << "1.2.0"
                                      << ""
                                      << "1.2.0";
        QTest::newRow("neither") << ""
                                 << " "
                                 << "";
    }
    void reportedVersionRules()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, expected);
        QCOMPARE(Key::reportedVersion(PackageInfo{{}, {}, version, build}), expected);
    }

    void agreeingSendsOnce()
    {
        QCOMPARE(run(true), 1);
        QCOMPARE(m_preferences.getBool(Key::decisionRecordedKey), std::optional<bool>(true));
        QCOMPARE(m_preferences.getBool(Key::reportSentKey), std::optional<bool>(true));
        QCOMPARE(reports().size(), 1);
        const FakeHttpRequest report = reports().first();
        QCOMPARE(report.body, QByteArray("1.2.0+7"));
        QCOMPARE(report.header("content-type"), QByteArray("text/plain; charset=UTF-8"));
        // The report must stay apart from forum traffic, so it carries neither a cookie nor the
        // user agent that AuthInterceptor uses.
        QVERIFY(!report.hasHeader("cookie"));
        QVERIFY(report.header("user-agent") != AuthInterceptor::userAgent);
        // Never asked or sent again.
        QCOMPARE(run(true), 0);
        QCOMPARE(reports().size(), 1);
    }

    void refusingIsRemembered()
    {
        QCOMPARE(run(false), 1);
        // The flag says that a decision was made, not which one, so it is true after a refusal as
        // well.
        QCOMPARE(m_preferences.getBool(Key::decisionRecordedKey), std::optional<bool>(true));
        QVERIFY(!m_preferences.containsKey(Key::reportSentKey));
        // This run would agree if asked, so the empty request list shows that the earlier refusal
        // decided it.
        QCOMPARE(run(true), 0);
        QVERIFY(reports().isEmpty());
    }

    void noAnswerAsksAgainNextTime()
    {
        QCOMPARE(run(std::nullopt), 1);
        // A missing answer writes no key at all, which is what lets the next run ask again.
        QVERIFY(m_preferences.keys().isEmpty());
        QCOMPARE(run(true), 1);
        QCOMPARE(reports().size(), 1);
    }

    void sentFlagAloneCountsAsDecided()
    {
        m_preferences.setBool(Key::reportSentKey, true);
        QCOMPARE(run(true), 0);
        QVERIFY(reports().isEmpty());
    }

    void emptyVersionSendsNothingButDecides()
    {
        // An empty version and a blank build number leave nothing to report, as in the "neither"
        // row above, yet the sent flag is still set.
        m_package.version.clear();
        m_package.buildNumber = QStringLiteral(" ");
        run(true);
        QCOMPARE(m_preferences.getBool(Key::reportSentKey), std::optional<bool>(true));
        QVERIFY(reports().isEmpty());
    }

    void failedReportIsNotRetried()
    {
        m_forum.server().setResponse("POST", m_host, Key::reportPath,
                                     FakeHttpResponse::closeWithoutAnswer());
        run(true);
        QCOMPARE(m_preferences.getBool(Key::reportSentKey), std::optional<bool>(true));
        // The network layer may retry a dropped connection; the service never reports again.
        const auto attempts = reports().size();
        QCOMPARE(run(true), 0);
        QCOMPARE(reports().size(), attempts);
    }
};

QTEST_GUILESS_MAIN(TestFirstLaunchStatisticsReportService)
#include "test_first_launch_statistics_report_service.moc"
