/*
 * Drives navigation through widgets and a router, checking the login question, the gate page,
 * results passed back from pages, and the helpers that replace or leave a page. Many of the calls
 * are coroutines that finish only once a dialog is answered or a page is closed. A test therefore
 * starts such a call with keep, clicks or pops as a user would, and then waits for the shared
 * Outcome. Tests that need routes build their own AppRouterHarness, and they compare router
 * locations as well as visible pages.
 */
#include "navigation/app_navigation_extensions.h"
#include "navigation/auth_navigation_guard.h"
#include "navigation/thread_detail_blocked_navigation_result.h"
#include "pages/auth/auth_required_gate_page.h"
#include "support/ui/app_router_harness.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/floating_snack_bar.h"

#include <QLabel>
#include <QPushButton>

namespace {

// done is kept apart from value because an invalid QVariant is a proper result here: it alone
// could not tell a finished call from one still waiting.
struct Outcome {
    bool done = false;
    QVariant value;
};

// Lets a test watch a task without blocking on it. Both parameters are taken by value, so the
// coroutine owns the task and shares the outcome for as long as it runs; references could dangle
// once it is suspended.
template <typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome)
{
    // The value is stored before done is set, so a test that sees done can read the value at once.
    outcome->value = QVariant::fromValue(co_await std::move(task));
    outcome->done = true;
}

// Gives null when no login dialog is open, and tests use that to prove that no question was asked.
// It searches anew on each call, so a result should not be kept after the dialog has been
// answered.
ConfirmDialog* loginDialog()
{
    return AppRouterHarness::dialog<ConfirmDialog>(QStringLiteral("login-required-dialog"));
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace

// Needed for the policy column: QTest keeps column values by meta-type, and QFETCH reads them back
// the same way.
Q_DECLARE_METATYPE(AuthGuardPolicy)

class TestAppNavigation final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void policies_data()
    {
        QTest::addColumn<AuthGuardPolicy>("policy");
        QTest::addColumn<QString>("message");
        QTest::newRow("user home")
            << AuthGuardPolicy::userHome() << "访问用户主页需要先登录，是否前往登录页？";
        QTest::newRow("thread dislike")
            << AuthGuardPolicy::threadDislike() << "点踩主贴需要先登录，是否前往登录页？";
        QTest::newRow("thread report")
            << AuthGuardPolicy::threadReport() << "举报主贴需要先登录，是否前往登录页？";
        QTest::newRow("reply report")
            << AuthGuardPolicy::replyReport() << "举报回帖需要先登录，是否前往登录页？";
    }

    void policies()
    {
        QFETCH(AuthGuardPolicy, policy);
        QFETCH(QString, message);
        QCOMPARE(policy.message, message);
        QCOMPARE(policy.title, QStringLiteral("需要登录"));

        QWidget window;
        window.resize(600, 400);
        window.show();
        // Signed in: no question.
        QCOMPARE(runTask(AuthNavigationGuard::checkAccess(&window, true, policy)),
                 AuthGuardDecision::allow);
        QVERIFY(!loginDialog());

        // Signed out: the dialog decides.
        auto outcome = std::make_shared<Outcome>();
        // The check cannot finish before the dialog is answered. Starting it through keep leaves
        // the test free to find the dialog and click.
        QCoro::Task<> holder =
            keep(AuthNavigationGuard::checkAccess(&window, false, policy), outcome);
        // Waits with the event loop running, as the dialog need not be there when the call
        // returns.
        QTRY_VERIFY(loginDialog());
        ConfirmDialog* dialog = loginDialog();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("login-required-title"))->text(),
                 QStringLiteral("需要登录"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("login-required-message"))->text(),
                 message);
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("取消"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("去登录"));
        click(dialog->confirmButton());
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value.value<AuthGuardDecision>(), AuthGuardDecision::goToLogin);
    }

    void cancelAndOutsideClickStay_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("cancel") << false;
        QTest::newRow("outside") << true;
    }

    void cancelAndOutsideClickStay()
    {
        QFETCH(bool, outside);
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto outcome = std::make_shared<Outcome>();
        QCoro::Task<> holder =
            keep(AuthNavigationGuard::checkAccess(&window, false, AuthGuardPolicy::replyReport()),
                 outcome);
        QTRY_VERIFY(loginDialog());
        if (outside) {
            // The point is in the dialog widget's own coordinates. "Outside" thus means its
            // top-left corner, away from the buttons, and not a click on another widget.
            QTest::mouseClick(loginDialog(), Qt::LeftButton, {}, QPoint(3, 3));
        } else {
            click(loginDialog()->cancelButton());
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value.value<AuthGuardDecision>(), AuthGuardDecision::stay);
        // Waited for separately, because the decision can arrive while the dialog is still
        // closing.
        QTRY_VERIFY(!loginDialog());
    }

    void userHomeWhileSignedOutAsksFirst()
    {
        AppRouterHarness app;
        // The helpers are given a widget rather than a router and work from there, so the context
        // has to be a page inside the harness.
        QWidget* context = app.find(QStringLiteral("thread-list-page"));
        UserHomeIdentityOptions ids;
        ids.puid = QStringLiteral("12345678");

        // Cancel: nothing changes.
        auto first = std::make_shared<Outcome>();
        QCoro::Task<> one = keep(AppNavigationExtensions::pushUserHome(context, ids), first);
        QTRY_VERIFY(loginDialog());
        QCOMPARE(
            loginDialog()->findChild<QLabel*>(QStringLiteral("login-required-message"))->text(),
            QStringLiteral("访问用户主页需要先登录，是否前往登录页？"));
        click(loginDialog()->cancelButton());
        QTRY_VERIFY(first->done);
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));

        // Confirm: the login page, and no user home after it.
        auto second = std::make_shared<Outcome>();
        QCoro::Task<> two = keep(AppNavigationExtensions::pushUserHome(context, ids), second);
        QTRY_VERIFY(loginDialog());
        click(loginDialog()->confirmButton());
        QTRY_VERIFY(app.shown(QStringLiteral("login-page")));
        // The call stays pending while the login page is open, which shows that it waits for the
        // login to end and not just for the dialog.
        QVERIFY(!second->done);
        QVERIFY(app.completeLogin());
        QTRY_VERIFY(second->done);
        // Even a successful login does not carry on to the user home. The caller gets an invalid
        // value, the location is the start page again, and the user has to repeat the request.
        QVERIFY(!second->value.isValid());
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));
    }

    void userHomeWhileSignedInOpensAtOnce()
    {
        AppRouterHarness app;
        // Has to come before the push, since the login state decides whether the question is
        // asked.
        app.signIn();
        QWidget* context = app.find(QStringLiteral("thread-list-page"));
        UserHomeIdentityOptions ids;
        ids.euid = QStringLiteral("1234567890123");
        auto outcome = std::make_shared<Outcome>();
        QCoro::Task<> holder = keep(AppNavigationExtensions::pushUserHome(context, ids), outcome);
        QTRY_VERIFY(app.shown(QStringLiteral("user-home-page")));
        // The kind of id travels in the query: an euid is marked by idType=euid.
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/user/1234567890123?idType=euid"));
        QVERIFY(!loginDialog());

        // Invalid ids: no location, a log line, no navigation and no dialog.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to build the user home location")));
        // The euid from above is still set, so the options now hold two ids at once, and that
        // combination is refused. The expected warning is registered before the call, because
        // QTest matches only messages that come later and fails the test if none does.
        ids.puid = QStringLiteral("12345678");
        QVERIFY(!runTask(AppNavigationExtensions::pushUserHome(context, ids)).isValid());
    }

    void gatePromptsOnceAndGivesWayAfterLogin()
    {
        AppRouterHarness app;
        // Going straight to a protected location while signed out shows the gate page there
        // instead of the user home.
        app.router->go(QStringLiteral("/user/12345678"));
        auto* gate = app.find<AuthRequiredGatePage>(QStringLiteral("auth-required-gate-page"));
        QVERIFY(gate);
        QCOMPARE(gate->findChild<QLabel*>(QStringLiteral("auth-required-gate-message"))->text(),
                 QStringLiteral("登录后可访问用户主页。"));
        QTRY_VERIFY(loginDialog());
        click(loginDialog()->cancelButton());
        QTRY_VERIFY(!loginDialog());
        // The gate remembers that it has asked. Cancelling closes the dialog only, and the gate
        // stays in place with its own login button.
        QVERIFY(gate->prompted());
        QVERIFY(gate->isVisible());

        // The button stays and opens the login page; the question is not asked again.
        click(gate->findChild<QPushButton*>(QStringLiteral("auth-required-gate-login-button")));
        QVERIFY(app.shown(QStringLiteral("login-page")));
        QVERIFY(!loginDialog());
        QVERIFY(app.completeLogin());
        // No further navigation is requested here: after the login, the user home takes the gate's
        // place by itself.
        QTRY_VERIFY(app.shown(QStringLiteral("user-home-page")));
        QTRY_VERIFY(!app.find(QStringLiteral("auth-required-gate-page")));

        // Signing out puts the gate back.
        app.signOut();
        // The login state is followed while a page is open, not just on entry, so signing out
        // replaces the user home without a navigation.
        QTRY_VERIFY(app.shown(QStringLiteral("auth-required-gate-page")));
    }

    void gateConfirmOpensTheLogin()
    {
        AppRouterHarness app;
        app.router->go(QStringLiteral("/user/12345678"));
        QTRY_VERIFY(loginDialog());
        click(loginDialog()->confirmButton());
        QTRY_VERIFY(app.shown(QStringLiteral("login-page")));
        // The login page's back button returns to the gate, whose back button leaves it.
        click(app.shownWidget(QStringLiteral("login-page"))
                  ->findChild<QWidget*>(QStringLiteral("page-app-bar-back-button")));
        // Checked without waiting, so the back button has to change the page within the click
        // itself. The same holds for the next step.
        QVERIFY(app.shown(QStringLiteral("auth-required-gate-page")));
        click(app.find(QStringLiteral("feedback-back-button")));
        QVERIFY(app.shown(QStringLiteral("thread-list-page")));
    }

    void blockedThreadShowsItsMessage()
    {
        AppRouterHarness app;
        QWidget* context = app.find(QStringLiteral("thread-list-page"));
        auto blocked = std::make_shared<Outcome>();
        // The id is given with spaces to show that it is trimmed: " 42 " with page 2 and reply "7"
        // gives /thread/42?page=2&targetPid=7.
        QCoro::Task<> one = keep(AppNavigationExtensions::pushThreadDetail(
                                     context, QStringLiteral(" 42 "), 2, QStringLiteral("7")),
                                 blocked);
        // Compared right after the start, so the push has to happen before the coroutine first
        // suspends.
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/thread/42?page=2&targetPid=7"));
        // A page that cannot be shown closes itself with this result type. The push helper
        // consumes it: the message goes to the snack bar and the caller receives an invalid value,
        // as if the page had been left without a result.
        app.router->pop(QVariant::fromValue(
            ThreadDetailBlockedNavigationResult{QStringLiteral("该帖子不可见。")}));
        QTRY_VERIFY(blocked->done);
        QVERIFY(!blocked->value.isValid());
        auto* bar = app.window->findChild<FloatingSnackBar*>();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->message(), QStringLiteral("该帖子不可见。"));

        // Any other result reaches the caller.
        auto other = std::make_shared<Outcome>();
        QCoro::Task<> two =
            keep(AppNavigationExtensions::pushThreadDetail(context, QStringLiteral("42")), other);
        // The second push has already taken place, so this pop closes the new thread page and
        // hands its text to the waiting call.
        app.router->pop(QStringLiteral("done"));
        QTRY_VERIFY(other->done);
        QCOMPARE(other->value, QVariant(QStringLiteral("done")));
    }

    void popOrGoHelpers()
    {
        AppRouterHarness app;
        // On the first page of a branch: go to the thread list.
        app.router->go(QStringLiteral("/me"));
        AppNavigationExtensions::popOrGoThreadList(app.find(QStringLiteral("me-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));

        // On a pushed page: only pop.
        app.router->go(QStringLiteral("/me"));
        QWidget* me = app.find(QStringLiteral("me-page"));
        // The task is held in a variable and not awaited, as it can finish only after the settings
        // page has closed, further down.
        QCoro::Task<QVariant> settings = AppNavigationExtensions::pushSettings(me);
        QVERIFY(app.shown(QStringLiteral("settings-page")));
        // A page under another one does not leave, nor does it close the page above it.
        AppNavigationExtensions::popOrGoThreadList(me);
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me/settings"));
        AppNavigationExtensions::popOrGoThreadList(app.find(QStringLiteral("settings-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me"));

        // Nothing to go back to: the messages page on its private-message tab.
        app.router->go(QStringLiteral("/messages"));
        AppNavigationExtensions::popOrGoMessages(app.find(QStringLiteral("messages-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/messages?tab=private"));
        // The location can be asked for from the shell as well as from a page, and it includes the
        // query.
        QCOMPARE(AppNavigationExtensions::currentRouterUri(app.find(QStringLiteral("main-shell"))),
                 std::optional<QUrl>(QUrl(QStringLiteral("/messages?tab=private"))));

        // Switching the tab rewrites the query of the same location, from tab=private to
        // tab=light.
        AppNavigationExtensions::replaceMessages(app.find(QStringLiteral("messages-page")),
                                                 MentionTab::light);
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/messages?tab=light"));
    }

    void replaceThreadDetailKeepsThePage()
    {
        AppRouterHarness app;
        app.router->open(QStringLiteral("/thread/9"));
        // QPointer turns null when the widget is deleted. The last check can therefore tell a page
        // that was kept from one that was rebuilt, which the location alone would not show.
        QPointer<QWidget> thread = app.find(QStringLiteral("thread-page"));
        // The nullopt argument adds nothing to the location; only the page and onlyPuid appear in
        // it.
        AppNavigationExtensions::replaceThreadDetail(thread, QStringLiteral("9"), 3, std::nullopt,
                                                     QStringLiteral("12345678"));
        QCOMPARE(app.router->currentLocation(),
                 QStringLiteral("/thread/9?page=3&onlyPuid=12345678"));
        QVERIFY(thread && thread->isVisible());
    }

    void withoutRouterNothingHappens()
    {
        // A widget outside the router's window stands for a caller with no router to find. The
        // calls must then end with an empty result and must not wait.
        QWidget alone;
        QVERIFY(!runTask(AppNavigationExtensions::pushSettings(&alone), 0).isValid());
        QVERIFY(!runTask(AppNavigationExtensions::pushLogin(&alone), 0));
        QVERIFY(!runTask(AppNavigationExtensions::pushThreadDetail(&alone, QStringLiteral("1")), 0)
                     .isValid());
        UserHomeIdentityOptions ids;
        ids.puid = QStringLiteral("12345678");
        QVERIFY(!runTask(AppNavigationExtensions::pushUserHome(&alone, ids), 0).isValid());
        // pushUserHome must not ask for a login either when there is no router to lead to the
        // login page.
        QVERIFY(!loginDialog());
        // These calls return nothing to compare; the test passes if they come back without a
        // crash.
        AppNavigationExtensions::goThreadList(&alone);
        AppNavigationExtensions::popOrGoThreadList(&alone);
        AppNavigationExtensions::popOrGoMessages(&alone);
        AppNavigationExtensions::replaceMessages(&alone, MentionTab::light);
        QCOMPARE(AppNavigationExtensions::currentRouterUri(&alone), std::nullopt);
    }
};

// Creates a full QApplication, which the widgets, dialogs and simulated clicks need.
QTEST_MAIN(TestAppNavigation)
#include "test_app_navigation.moc"
