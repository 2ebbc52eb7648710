/*
 * Checks how the settings page model signs a user out and how the slider rules round their input.
 * Each test starts with new settings and login fixtures from init; makeModel joins them to a
 * model, along with a callback that yields either the scripted cookie manager or null. The logout
 * tests answer the model's question through a lambda, then look at the message signal, the number
 * of cookie deletions and the login session. The slider tests call free functions and need no
 * model.
 */
#include "auth/web_login_cookie_manager.h"
#include "network/forum_endpoints.h"
#include "support/app_settings_fixture.h"
#include "support/login_session_fixture.h"
#include "viewModels/settings/settings_page_view_model.h"
#include "viewModels/settings/settings_slider_rules.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The web view's cookies; deleting them fails when told to.
class ScriptedWebCookies final : public WebLoginCookieManager {
public:
    bool fail = false;
    int deletes = 0;

    QCoro::Task<QList<QNetworkCookie>> cookiesForUrl(const QUrl&) override { co_return {}; }
    QCoro::Task<> deleteAllCookies() override
    {
        // Counted before the throw, so a failed deletion still shows up as one attempt.
        ++deletes;
        if (fail) {
            throw std::runtime_error("web view gone");
        }
        co_return;
    }
};

// Wraps a fixed reply in a task, because the model expects its question callbacks to return a
// coroutine result.
QCoro::Task<bool> answer(bool yes)
{
    co_return yes;
}

} // namespace

class TestSettingsPageViewModel final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppSettingsFixture> m_fixture;
    std::unique_ptr<LoginSessionFixture> m_login;
    ScriptedWebCookies m_web;

    // The lambda returns null to stand for a web view that has not started. It captures this
    // rather than a copy of m_web, so the model works on the same object whose counters the test
    // reads.
    std::unique_ptr<SettingsPageViewModel> makeModel(bool webStarted)
    {
        return std::make_unique<SettingsPageViewModel>(
            *m_fixture->settings, m_login->session, [this, webStarted]() -> WebLoginCookieManager* {
                return webStarted ? &m_web : nullptr;
            });
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<AppSettingsFixture>();
        m_login = std::make_unique<LoginSessionFixture>(ForumEndpoints::production());
        m_login->signIn(u"1001|token"_s);
        // The test object lives for the whole run, so fail and deletes must be cleared here or
        // they would leak into the next test.
        m_web = ScriptedWebCookies();
    }

    void cleanup()
    {
        // Reverse order of init. The models are locals of the test methods, so they are destroyed
        // before the fixtures they were built on.
        m_login.reset();
        m_fixture.reset();
    }

    void sliderRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("output");
        QTest::newRow("budget rounds down") << u"budget"_s << 14.4 << 14;
        QTest::newRow("budget rounds up") << u"budget"_s << 14.5 << 15;
        // The division comes before the rounding: 104.9 / 10 = 10.49 gives 10 steps, so 100.
        // Rounding to a whole number first would give 105 and then 110.
        QTest::newRow("stride to tens") << u"stride"_s << 104.9 << 100;
        QTest::newRow("stride up to tens") << u"stride"_s << 105.0 << 110;
        QTest::newRow("stride below range") << u"stride"_s << 3.0 << 20;
        QTest::newRow("stride above range") << u"stride"_s << 999.0 << 300;
        // 1000 / 64 is about 15.6 and rounds up to 16 steps; 1055 / 64 below is about 16.5 but
        // just under the half, so it also ends at 16 × 64 = 1024.
        QTest::newRow("cache to 64s") << u"cache"_s << 1000.0 << 1024;
        QTest::newRow("cache down to 64s") << u"cache"_s << 1055.0 << 1024;
        QTest::newRow("cache below range") << u"cache"_s << 10.0 << 64;
        QTest::newRow("cache above range") << u"cache"_s << 5000.0 << 4096;
        // In the divisions rows the input is a key that tells sliderRules which range to measure,
        // not a number to round.
        QTest::newRow("trigger divisions") << u"divisions"_s << 0.6 << 24;
        QTest::newRow("target divisions") << u"divisions"_s << 0.35 << 7;
        QTest::newRow("no division in a tiny range") << u"divisions"_s << 1.0 << 0;
    }

    void sliderRules()
    {
        using namespace settingsSliders;
        QFETCH(QString, rule);
        QFETCH(double, input);
        QFETCH(int, output);
        int result = -1;
        if (rule == u"budget"_s) {
            result = roundedProbeBudget(input);
        } else if (rule == u"stride"_s) {
            result = roundedCoarseProbeStride(input);
        } else if (rule == u"cache"_s) {
            result = roundedCacheMaxEntries(input);
        } else if (input == 0.6) {
            // Comparing doubles for equality works here because the row and the condition use the
            // same literal.
            result = fractionDivisions(kTriggerMinimum, kTriggerMaximum);
        } else if (input == 0.35) {
            result = fractionDivisions(kTargetMinimum, kTargetMaximum);
        } else {
            result = fractionDivisions(1.0, 1.02);
        }
        QCOMPARE(result, output);
    }

    void formatScaleWritesTwoDecimals()
    {
        QCOMPARE(settingsSliders::formatScale(1.05), u"1.05x"_s);
        QCOMPARE(settingsSliders::formatScale(1.4), u"1.40x"_s);
        // 21 steps of 0.05 make 1.05.
        QCOMPARE(settingsSliders::fractionPosition(1.05), 21);
    }

    void failedWebClearingStillSignsOutWithTheFallbackSentence()
    {
        m_web.fail = true;
        auto model = makeModel(true);
        QSignalSpy messages(model.get(), &SettingsPageViewModel::messageRequested);
        SettingsPageViewModel::Question asked;
        model->logout([&](SettingsPageViewModel::Question question) {
            asked = question;
            return answer(true);
        });
        // Logout runs as a coroutine, so the test waits for the message before it looks at the
        // other results.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(),
                 u"已清除应用会话，内嵌网页登录态可能仍需手动刷新。"_s);
        QCOMPARE(asked, SettingsPageViewModel::logoutQuestion);
        QCOMPARE(m_web.deletes, 1);
        QVERIFY(!m_login->session.isLoggedIn());
    }

    void startedWebViewIsClearedBeforeTheLogin()
    {
        auto model = makeModel(true);
        QSignalSpy messages(model.get(), &SettingsPageViewModel::messageRequested);
        model->logout([](SettingsPageViewModel::Question) { return answer(true); });
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), u"已退出登录。"_s);
        QCOMPARE(m_web.deletes, 1);
        QVERIFY(!m_login->session.isLoggedIn());
    }

    void nothingIsSaidOnceThePageHasClosed()
    {
        auto model = makeModel(false);
        QSignalSpy messages(model.get(), &SettingsPageViewModel::messageRequested);
        QSignalSpy advanced(model.get(), &SettingsPageViewModel::advancedSettingsRequested);
        model->logout([&](SettingsPageViewModel::Question) -> QCoro::Task<bool> {
            // Closes the page while the question is still open and then says yes, so the model has
            // to notice the closing after the answer arrives.
            model->dispose();
            co_return true;
        });
        // Lets pending work run first; otherwise the zero counts below could pass just because
        // nothing had happened yet.
        QCoreApplication::processEvents();
        model->openAdvancedSettings([](SettingsPageViewModel::Question) { return answer(true); });
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 0);
        QCOMPARE(advanced.size(), 0);
    }
};

QTEST_MAIN(TestSettingsPageViewModel)
#include "test_settings_page_view_model.moc"
