/*
 * Paints a translucent rounded plate with an icon and lays a one-line label and a text button over
 * it. The plate and icon are drawn in paintEvent, while the layout places the two child widgets,
 * so both sides rely on the same padding constants. A click on the button is only passed on as
 * clearRequested.
 */
#include "widgets/thread/thread_author_filter_banner.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kPaddingX = 14;
constexpr int kPaddingY = 12;
constexpr int kIconSize = 18;
constexpr int kIconGap = 10;
constexpr double kRadius = 16;

} // namespace

ThreadAuthorFilterBanner::ThreadAuthorFilterBanner(QWidget* parent)
    : QWidget(parent)
    , m_text(new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSecondaryContainer, 1, this))
    , m_clear(new QPushButton(QStringLiteral("查看全部"), this))
{
    setObjectName(QStringLiteral("thread-author-filter-banner"));
    m_text->setObjectName(QStringLiteral("thread-author-filter-label"));
    m_text->setWeight(QFont::Bold);
    m_clear->setObjectName(QStringLiteral("thread-author-filter-clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    setButtonVariant(m_clear, ButtonVariant::text);
    auto* row = new QHBoxLayout(this);
    // The left margin keeps the icon's place free, since the layout knows nothing of it: 14 + 18 +
    // 10 starts the label at x = 42.
    row->setContentsMargins(kPaddingX + kIconSize + kIconGap, kPaddingY, kPaddingX, kPaddingY);
    row->setSpacing(8);
    // The stretch of 1 gives the label the spare width.
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    connect(m_clear, &QPushButton::clicked, this, &ThreadAuthorFilterBanner::clearRequested);
}

void ThreadAuthorFilterBanner::setLabel(const QString& label)
{
    m_text->setDisplayText(QStringLiteral("当前仅看：") + text::singleLine(label));
}

QString ThreadAuthorFilterBanner::text() const
{
    return m_text->text();
}

void ThreadAuthorFilterBanner::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(scheme.secondary, 0.15), 1));
    painter.setBrush(withAlpha(scheme.secondaryContainer, 0.72));
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole border inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const QRectF icon(kPaddingX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    appIcons::paint(painter, icon, appIcons::filterOutline, scheme.onSecondaryContainer, kIconSize);
}
