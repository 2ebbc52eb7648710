#include "pages/auth/auth_required_gate_page.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "widgets/common/fullscreen_feedback_scaffold.h"
#include "widgets/navigation/glyph_icon.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

AuthRequiredGatePage::AuthRequiredGatePage(AuthGuardPolicy policy, bool signedIn,
                                           LoginAction onLogin, BackAction onBack,
                                           const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_policy(std::move(policy))
    , m_signedIn(signedIn)
    , m_onLogin(std::move(onLogin))
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("auth-required-gate-page"));

    auto* column = new QWidget;
    column->setMaximumWidth(420);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    auto* icon = new GlyphIcon(
        appIcons::lock, 44, [](const ColorScheme& scheme) { return scheme.primary; }, column);
    icon->setObjectName(QStringLiteral("auth-required-gate-icon"));
    m_message = new QLabel(message, column);
    m_message->setObjectName(QStringLiteral("auth-required-gate-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_loginButton = new QPushButton(QStringLiteral("去登录"), column);
    m_loginButton->setObjectName(QStringLiteral("auth-required-gate-login-button"));
    m_loginButton->setCursor(Qt::PointingHandCursor);
    setButtonVariant(m_loginButton, ButtonVariant::filled);
    columnLayout->addWidget(icon, 0, Qt::AlignHCenter);
    columnLayout->addWidget(m_message);
    columnLayout->addSpacing(4);
    columnLayout->addWidget(m_loginButton, 0, Qt::AlignHCenter);

    auto* scaffold = new FullscreenFeedbackScaffold(column, this);
    connect(scaffold, &FullscreenFeedbackScaffold::backRequested, this, [this] {
        if (m_onBack) {
            m_onBack();
        }
    });
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        if (m_onLogin) {
            detach(m_onLogin(this), this, QStringLiteral("open the login page"));
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    applyStyle();
}

void AuthRequiredGatePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_promptScheduled) {
        return;
    }
    m_promptScheduled = true;
    // After the first frame.
    QTimer::singleShot(0, this,
                       [this] { detach(prompt(), this, QStringLiteral("ask for a login")); });
}

QCoro::Task<> AuthRequiredGatePage::prompt()
{
    if (m_prompted || !isVisible()) {
        co_return;
    }
    m_prompted = true;
    QPointer<AuthRequiredGatePage> guard(this);
    auto checking = AuthNavigationGuard::checkAccess(this, m_signedIn, m_policy);
    const AuthGuardDecision decision = co_await std::move(checking);
    if (!guard || decision != AuthGuardDecision::goToLogin || !isVisible() || !m_onLogin) {
        co_return;
    }
    auto login = m_onLogin(this);
    co_await std::move(login);
}

void AuthRequiredGatePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyStyle();
    }
}

void AuthRequiredGatePage::applyStyle()
{
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, PelorandThemeContext::colorScheme(this).onSurface);
    m_message->setPalette(palette);
    m_loginButton->setIcon(
        appIcons::icon(appIcons::login, PelorandThemeContext::colorScheme(this).onPrimary, 18));
}
