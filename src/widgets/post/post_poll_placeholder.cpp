/*
 * Paints a fixed-height card with an icon, a bold title and the poll's number, all in theme
 * colours. The colour scheme and fonts are read again on each paint, so a repaint is enough to
 * pick up a new theme.
 */
#include "widgets/post/post_poll_placeholder.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"

#include <QPainter>

namespace {

constexpr int kHeight = 56;
constexpr int kPadding = 14;
constexpr int kIcon = 22;

} // namespace

PostPollPlaceholder::PostPollPlaceholder(qint64 voteId, QWidget* parent)
    : QWidget(parent)
    , m_voteId(voteId)
{
    setObjectName(QStringLiteral("post-vote-%1").arg(voteId));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PostPollPlaceholder::sizeHint() const
{
    return {360, kHeight};
}

QSize PostPollPlaceholder::minimumSizeHint() const
{
    // The icon with padding on both sides: 22 + 2 * 14 = 50 pixels wide.
    return {kIcon + 2 * kPadding, kHeight};
}

void PostPollPlaceholder::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), s);
    appIcons::paint(painter, QRectF(kPadding, (height() - kIcon) / 2.0, kIcon, kIcon),
                    appIcons::poll, s.primary, kIcon);
    QFont title = PelorandThemeContext::font(this, TextRole::bodyLarge);
    title.setBold(true);
    const QFont detail = PelorandThemeContext::font(this, TextRole::bodySmall);
    // Text starts 10 pixels after the icon, at 14 + 22 + 10 = 46.
    const int left = kPadding + kIcon + 10;
    const QString name = QStringLiteral("投票");
    painter.setFont(title);
    painter.setPen(s.onSurface);
    const int titleWidth = QFontMetrics(title).horizontalAdvance(name);
    painter.drawText(QRect(left, 0, titleWidth, height()), Qt::AlignVCenter, name);
    painter.setFont(detail);
    painter.setPen(s.onSurfaceVariant);
    // The number gets the width left after the title and the right padding; the clamp to 0 stops a
    // narrow card from giving a negative width.
    painter.drawText(QRect(left + titleWidth + 8, 0,
                           std::max(0, width() - left - titleWidth - 8 - kPadding), height()),
                     Qt::AlignVCenter, QStringLiteral("编号 %1").arg(m_voteId));
}
