/*
 * Builds a card with a title, a question and two buttons, and turns the answer into the dialog's
 * result. PelorandApp::requestConsent opens it and compares that result with QDialog::Accepted.
 */
#include "app/first_launch_consent_dialog.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

FirstLaunchConsentDialog::FirstLaunchConsentDialog(QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("first-launch-consent-dialog"));
    auto* title = new QLabel(QStringLiteral("安装量统计"), card());
    title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    auto* message = new QLabel(
        QStringLiteral("发送当前该应用版本信息，以统计安装量？（该信息出现一次，后续不再出现）"),
        card());
    message->setWordWrap(true);
    message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));

    auto* refuse = new QPushButton(QStringLiteral("拒绝"), card());
    refuse->setObjectName(QStringLiteral("first-launch-consent-refuse"));
    setButtonVariant(refuse, ButtonVariant::text);
    auto* agree = new QPushButton(QStringLiteral("同意"), card());
    agree->setObjectName(QStringLiteral("first-launch-consent-agree"));
    setButtonVariant(agree, ButtonVariant::filled);
    // The default button is the one Enter presses while no other push button has the focus.
    agree->setDefault(true);
    // Refusing yields QDialog::Rejected, which requestConsent reports as false, an actual answer,
    // unlike the nullopt of a window closed while asking.
    connect(refuse, &QPushButton::clicked, this, &QDialog::reject);
    connect(agree, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refuse);
    buttons->addWidget(agree);
    cardLayout()->addWidget(title);
    cardLayout()->addSpacing(12);
    cardLayout()->addWidget(message);
    cardLayout()->addSpacing(20);
    cardLayout()->addLayout(buttons);
}

// Accepts the press without calling the base class, so it neither triggers the base handling nor
// travels on to the parent.
void FirstLaunchConsentDialog::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
