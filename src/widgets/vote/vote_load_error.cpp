/*
 * Lays out an icon with a heading, an explanation and a retry button inside the card shell. It
 * loads nothing itself: a click on the button is passed on as retryRequested(), and the receiver
 * has to act on it. The contents are built once, while fonts, colours and the icon are set in a
 * theme callback.
 */
#include "widgets/vote/vote_load_error.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/vote/vote_button.h"
#include "widgets/vote/vote_card_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 22;

} // namespace

VoteLoadError::VoteLoadError(QWidget* parent)
    : QWidget(parent)
    , m_retry(new VoteButton(VoteButton::Kind::outlined, appIcons::refresh, QStringLiteral("重试"),
                             QStringLiteral("重试")))
{
    setObjectName(QStringLiteral("vote-load-error"));
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(column);
    // The fixed size reserves the icon's square independently of the pixmap, which is set only in
    // the theme callback.
    icon->setFixedSize(kIconSize, kIconSize);
    auto* title = new QLabel(QStringLiteral("投票加载失败"), column);
    title->setObjectName(QStringLiteral("vote-load-error-title"));
    header->addWidget(icon);
    header->addWidget(title, 1);
    columnLayout->addLayout(header);

    auto* message = new QLabel(
        QStringLiteral("网络状态不稳定时可能会出现这个问题，你可以稍后再试一次。"), column);
    message->setObjectName(QStringLiteral("vote-load-error-message"));
    message->setWordWrap(true);
    columnLayout->addWidget(message);

    // The button was made in the initializer list, before the column existed, so it gets its
    // parent here.
    m_retry->setParent(column);
    m_retry->setObjectName(QStringLiteral("vote-retry-button"));
    // Adds to the layout's own spacing of 6, which leaves 12 pixels between message and button.
    columnLayout->addSpacing(6);
    // The alignment keeps the button at its own width; without it, it could be stretched across
    // the card.
    columnLayout->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &VoteButton::clicked, this, &VoteLoadError::retryRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VoteCardShell(column, this));

    followTheme(this, [this, icon, title, message] {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        // The colour is baked into the pixmap, so a theme change has to render the icon anew.
        icon->setPixmap(appIcons::icon(appIcons::alertCircleOutline, s.error, kIconSize)
                            .pixmap(kIconSize, kIconSize));
        QFont bold = PelorandThemeContext::font(this, TextRole::titleSmall);
        bold.setWeight(QFont::Bold);
        title->setFont(bold);
        setTextColor(title, s.onSurface);
        message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(message, s.onSurfaceVariant);
    });
}
