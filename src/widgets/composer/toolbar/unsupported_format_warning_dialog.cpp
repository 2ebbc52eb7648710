/*
 * Builds and runs a small modal-style warning and turns its outcome into one yes/no answer for a
 * coroutine. The constructor creates the controls, and the confirm button's handler stores the
 * state of the tick box in m_answer before it accepts the dialog.
 * showUnsupportedFormatWarningDialog() opens a dialog for each call, suspends until that dialog
 * has finished or gone, and combines the finish code with the stored answer. Fonts and text
 * colours are kept apart in applyStyle() so that they can be set again when the theme changes.
 */
#include "widgets/composer/toolbar/unsupported_format_warning_dialog.h"

#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/theme_hook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWarningCardWidth = 360;

} // namespace

UnsupportedFormatWarningDialog::UnsupportedFormatWarningDialog(QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("composer_unsupported_format_warning_dialog"));
    setWindowTitle(QStringLiteral("非兼容格式提示"));
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    setCardColor(blendOver(scheme.surface, scheme.surfaceTint, 0.11));
    card()->setFixedWidth(kWarningCardWidth);

    m_title = new QLabel(QStringLiteral("非兼容格式提示"), card());
    m_title->setObjectName(QStringLiteral("composer_unsupported_format_warning_title"));
    m_message = new QLabel(QStringLiteral("这类格式在官方客户端及网页端可能无法正常显示"), card());
    m_message->setObjectName(QStringLiteral("composer_unsupported_format_warning_message"));
    m_message->setWordWrap(true);
    for (QLabel* label : {m_title, m_message}) {
        // Plain text is set explicitly because QLabel otherwise guesses from the content whether
        // to read it as rich text.
        label->setTextFormat(Qt::PlainText);
    }
    m_doNotShow = new QCheckBox(QStringLiteral("不再显示"), card());
    m_doNotShow->setObjectName(QStringLiteral("composer_unsupported_format_warning_do_not_show"));
    m_doNotShow->setCursor(Qt::PointingHandCursor);

    m_confirm = new QPushButton(QStringLiteral("知道了"), card());
    m_confirm->setObjectName(QStringLiteral("composer_unsupported_format_warning_confirm_button"));
    setButtonVariant(m_confirm, ButtonVariant::text);
    m_confirm->setCursor(Qt::PointingHandCursor);
    // As the default button it also answers the Enter key, which then takes the same path as a
    // click.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The answer is stored before accept(), because accept() finishes the dialog and whoever
        // waits on that may read answer() right away.
        m_answer = m_doNotShow->isChecked();
        accept();
    });

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_confirm);
    cardLayout()->addWidget(m_title);
    cardLayout()->addWidget(m_message);
    cardLayout()->addSpacing(4);
    cardLayout()->addWidget(m_doNotShow, 0, Qt::AlignLeft);
    cardLayout()->addSpacing(8);
    cardLayout()->addLayout(actions);
    // Registered last, since applyStyle() writes to labels that must exist by then.
    followTheme(this, [this] { applyStyle(); });
}

void UnsupportedFormatWarningDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_message, scheme.onSurfaceVariant);
}

QCoro::Task<bool> showUnsupportedFormatWarningDialog(QWidget* context)
{
    auto* dialog = new UnsupportedFormatWarningDialog(context);
    dialog->open();
    // The parent may delete the dialog while the coroutine is suspended, so after the wait it is
    // reached only through this pointer, which turns null with the dialog.
    const QPointer<UnsupportedFormatWarningDialog> guard(dialog);
    const std::optional<int> code = co_await DialogFinishWaiter::wait(dialog);
    if (!guard) {
        co_return false;
    }
    // An empty code compares unequal to Accepted and so gives false. Accepted with the box ticked
    // gives true; Accepted without the tick, or with no stored answer, gives false.
    const bool answer = code == QDialog::Accepted && guard->answer().value_or(false);
    // Deletion waits for the event loop, so the dialog is still whole if this coroutine was
    // resumed from within one of its signals.
    guard->deleteLater();
    co_return answer;
}
