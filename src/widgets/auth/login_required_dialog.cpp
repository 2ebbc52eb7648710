/*
 * Fills the card of an AppDialog with a title, a message and two buttons, all worded by the given
 * policy. The buttons end the dialog through QDialog's reject and accept, so the answer is the
 * dialog's result. Fonts and colours are set apart from the layout, once at the end of
 * construction and again after a palette or style change, so a theme switch reaches an open
 * dialog.
 */
#include "widgets/auth/login_required_dialog.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 360;

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

LoginRequiredDialog::LoginRequiredDialog(const AuthGuardPolicy& policy, QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("login-required-dialog"));
    setWindowTitle(policy.title);
    card()->setFixedWidth(kCardWidth);

    m_title = new QLabel(policy.title, card());
    m_title->setObjectName(QStringLiteral("login-required-title"));
    m_message = new QLabel(policy.message, card());
    m_message->setObjectName(QStringLiteral("login-required-message"));
    m_message->setWordWrap(true);
    // Without a fixed format QLabel guesses, and policy text that looks like markup would be
    // rendered as rich text.
    for (QLabel* label : {m_title, m_message}) {
        label->setTextFormat(Qt::PlainText);
    }

    m_cancel = new QPushButton(policy.cancelLabel, card());
    m_cancel->setObjectName(QStringLiteral("login-required-cancel-button"));
    setButtonVariant(m_cancel, ButtonVariant::text);
    m_confirm = new QPushButton(policy.confirmLabel, card());
    m_confirm->setObjectName(QStringLiteral("login-required-confirm-button"));
    setButtonVariant(m_confirm, ButtonVariant::filled);
    // Enter presses the default button, and AppDialog focuses it on opening over a window unless
    // another initial focus is set.
    m_confirm->setDefault(true);
    for (QPushButton* button : {m_cancel, m_confirm}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    cardLayout()->addWidget(m_title);
    cardLayout()->addWidget(m_message);
    cardLayout()->addSpacing(8);
    cardLayout()->addLayout(buttons);
    applyStyle();
}

void LoginRequiredDialog::changeEvent(QEvent* event)
{
    AppDialog::changeEvent(event);
    // The type check also matters during construction: setWindowTitle raises a change event before
    // the labels exist. applyStyle alters only the labels, so it does not trigger this handler
    // again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyStyle();
    }
}

void LoginRequiredDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_message, scheme.onSurfaceVariant);
}
