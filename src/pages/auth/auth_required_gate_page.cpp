/*
 * Builds a panel with a lock, the message and a login button, and on the first show queues one
 * coroutine that asks the navigation guard for a decision. A goToLogin decision and the button
 * both end in the same login callback. Either callback may be empty, and then nothing happens.
 */
#include "pages/auth/auth_required_gate_page.h"

#include "theme/app_icons.h"
#include "utils/detach.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

AuthRequiredGatePage::AuthRequiredGatePage(AuthGuardPolicy policy, bool signedIn,
                                           LoginAction onLogin, BackAction onBack,
                                           const QString& message, QWidget* parent)
    : PageScaffold(Frame::feedback, {}, parent)
    , m_policy(std::move(policy))
    , m_signedIn(signedIn)
    , m_onLogin(std::move(onLogin))
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("auth-required-gate-page"));
    auto* panel = new StatePanel;
    panel->setIcon({appIcons::lock, &ColorScheme::primary});
    panel->setTitle(message);
    panel->setAction(QStringLiteral("去登录"), appIcons::login, ButtonVariant::filled);
    panel->iconWidget()->setObjectName(QStringLiteral("auth-required-gate-icon"));
    panel->titleLabel()->setObjectName(QStringLiteral("auth-required-gate-message"));
    panel->actionButton()->setObjectName(QStringLiteral("auth-required-gate-login-button"));
    setBody(panel);

    connect(this, &PageScaffold::backRequested, this, [this] {
        if (m_onBack) {
            m_onBack();
        }
    });
    connect(panel, &StatePanel::actionTriggered, this, [this] {
        if (m_onLogin) {
            detach(m_onLogin(this), this, QStringLiteral("open the login page"));
        }
    });
}

void AuthRequiredGatePage::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    if (m_promptScheduled) {
        return;
    }
    // Set before the timer fires, so a second show event in between does not queue another prompt.
    m_promptScheduled = true;
    // After the first frame.
    QTimer::singleShot(0, this,
                       [this] { detach(prompt(), this, QStringLiteral("ask for a login")); });
}

QCoro::Task<> AuthRequiredGatePage::prompt()
{
    // The page may have been hidden between the show event and this turn of the event loop; then
    // no question is asked.
    if (m_prompted || !isVisible()) {
        co_return;
    }
    m_prompted = true;
    QPointer<AuthRequiredGatePage> guard(this);
    auto checking = AuthNavigationGuard::checkAccess(this, m_signedIn, m_policy);
    const AuthGuardDecision decision = co_await std::move(checking);
    // The page can be destroyed while the coroutine waits for the decision, so the guard is tested
    // first, before any member is read. A page hidden meanwhile does not open the login either.
    if (!guard || decision != AuthGuardDecision::goToLogin || !isVisible() || !m_onLogin) {
        co_return;
    }
    auto login = m_onLogin(this);
    co_await std::move(login);
}
