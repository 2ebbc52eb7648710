/*
 * Asks after a sent reply whether to jump to the last page, with a box to skip the question next
 * time. Both buttons go through answerWith, which keeps the first answer and closes the dialog;
 * the code that opened it acts on the result. The explanation under the box is a separate label,
 * so an event filter makes it tick the box as well.
 */
#include "widgets/thread/reply_success_dialog.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 380;
constexpr int kBoxGap = 12;
// Between a check box's indicator and its text (the style sheet's spacing).
constexpr int kIndicatorSpacing = 12;

} // namespace

ReplySuccessDialog::ReplySuccessDialog(QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("reply-success-dialog"));
    setWindowTitle(QStringLiteral("发送成功"));
    card()->setFixedWidth(kCardWidth);

    m_title = new QLabel(QStringLiteral("发送成功"), card());
    m_title->setObjectName(QStringLiteral("reply-success-title"));
    m_message = new QLabel(QStringLiteral("是否跳转至末页并刷新？"), card());
    m_message->setObjectName(QStringLiteral("reply-success-message"));
    m_message->setWordWrap(true);

    m_box = new QCheckBox(QStringLiteral("不再显示"), card());
    m_box->setObjectName(QStringLiteral("reply-success-auto-jump-checkbox"));
    m_box->setCursor(Qt::PointingHandCursor);
    m_boxSubtitle =
        new QLabel(QStringLiteral("勾选并选择“跳转并刷新”后，下次会直接自动跳转。"), card());
    m_boxSubtitle->setObjectName(QStringLiteral("reply-success-auto-jump-subtitle"));
    m_boxSubtitle->setWordWrap(true);
    m_boxSubtitle->setCursor(Qt::PointingHandCursor);
    // The subtitle is part of the row: a click on it ticks the box too.
    m_boxSubtitle->installEventFilter(this);
    // Plain text stops Qt from guessing whether a label holds rich text.
    for (QLabel* label : {m_title, m_message, m_boxSubtitle}) {
        label->setTextFormat(Qt::PlainText);
    }

    m_stay = new QPushButton(QStringLiteral("留在当前页"), card());
    m_stay->setObjectName(QStringLiteral("reply-success-stay-button"));
    setButtonVariant(m_stay, ButtonVariant::text);
    m_jump = new QPushButton(QStringLiteral("跳转并刷新"), card());
    m_jump->setObjectName(QStringLiteral("reply-success-jump-button"));
    setButtonVariant(m_jump, ButtonVariant::filled);
    // Enter answers with the jump unless the focus is on another button.
    m_jump->setDefault(true);
    for (QPushButton* button : {m_stay, m_jump}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    // Staying reports false for the box even when it is ticked, in line with the subtitle: the
    // tick counts only together with the jump.
    connect(m_stay, &QPushButton::clicked, this, [this] { answerWith({false, false}); });
    connect(m_jump, &QPushButton::clicked, this, [this] {
        answerWith({true, m_box->isChecked()});
    });

    auto* boxRow = new QVBoxLayout;
    boxRow->setSpacing(2);
    boxRow->addWidget(m_box, 0, Qt::AlignLeft);
    auto* subtitleRow = new QHBoxLayout;
    // Indents the subtitle to where the box's text begins: an indicator 18 wide gives 18 + 12 =
    // 30. The width comes from the style, so it is not a constant here.
    subtitleRow->setContentsMargins(
        style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_box) + kIndicatorSpacing, 0, 0,
        0);
    subtitleRow->addWidget(m_boxSubtitle);
    boxRow->addLayout(subtitleRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_stay);
    buttons->addWidget(m_jump);

    QVBoxLayout* layout = cardLayout();
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    // The layout's own spacing is added on top of this, so it is taken off first: with a spacing
    // of 8 this adds 4, and the gap comes to 12.
    layout->addSpacing(kBoxGap - layout->spacing());
    layout->addLayout(boxRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Comes last because applyStyle touches the labels and the box, which all have to exist by
    // then.
    followTheme(this, [this] { applyStyle(); });
}

void ReplySuccessDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_message, scheme.onSurfaceVariant);
    m_box->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    m_boxSubtitle->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_boxSubtitle, scheme.onSurfaceVariant);
}

void ReplySuccessDialog::answerWith(ReplySuccessDialogResult result)
{
    // A second click before the dialog is gone must not replace the first answer.
    if (m_answer) {
        return;
    }
    // Stored before accept, so that whatever reacts to the closing already finds the answer.
    m_answer = result;
    accept();
}

void ReplySuccessDialog::mousePressEvent(QMouseEvent* event)
{
    // A click beside the card closes nothing.
    event->accept();
}

bool ReplySuccessDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button inside the label, much as a real check box does, so
    // dragging off leaves the tick alone. Returning true ends the event here; all others go on to
    // AppDialog.
    if (watched == m_boxSubtitle && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_boxSubtitle->rect().contains(mouse->position().toPoint())) {
            m_box->toggle();
            return true;
        }
    }
    return AppDialog::eventFilter(watched, event);
}

// Returns while the dialog is still open, so the answer has to be picked up after it closes.
ReplySuccessDialog* ReplySuccessDialog::openOver(QWidget* context)
{
    auto* dialog = new ReplySuccessDialog(context);
    dialog->open();
    return dialog;
}
