#include "widgets/navigation/messages_nav_badge_icon.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kPillHeight = 16;
constexpr double kPillPadding = 4;
constexpr double kPillGap = 2;

} // namespace

MessagesNavBadgeIcon::MessagesNavBadgeIcon(bool selected, QList<UnreadMessageBadgeEntry> badges,
                                           QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_badges(std::move(badges))
{
    setObjectName(selected ? QStringLiteral("messages-nav-badge-icon-selected")
                           : QStringLiteral("messages-nav-badge-icon"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kWidth, kHeight);
}

void MessagesNavBadgeIcon::setBadges(const QList<UnreadMessageBadgeEntry>& badges)
{
    if (badges == m_badges) {
        return;
    }
    m_badges = badges;
    update();
}

QString MessagesNavBadgeIcon::countText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QColor MessagesNavBadgeIcon::pillColor(UnreadMessageBadgeKind kind, const ColorScheme& scheme)
{
    switch (kind) {
    case UnreadMessageBadgeKind::privateMessage:
        return scheme.error;
    case UnreadMessageBadgeKind::reply:
        return scheme.tertiary;
    case UnreadMessageBadgeKind::light:
        return scheme.primary;
    case UnreadMessageBadgeKind::follow:
        return scheme.secondary;
    }
    return scheme.error;
}

QColor MessagesNavBadgeIcon::pillTextColor(UnreadMessageBadgeKind kind, const ColorScheme& scheme)
{
    switch (kind) {
    case UnreadMessageBadgeKind::privateMessage:
        return scheme.onError;
    case UnreadMessageBadgeKind::reply:
        return scheme.onTertiary;
    case UnreadMessageBadgeKind::light:
        return scheme.onPrimary;
    case UnreadMessageBadgeKind::follow:
        return scheme.onSecondary;
    }
    return scheme.onError;
}

QFont MessagesNavBadgeIcon::pillFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelSmall);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QRectF MessagesNavBadgeIcon::iconRect() const
{
    return {(width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, double(kIconSize),
            double(kIconSize)};
}

QList<QRectF> MessagesNavBadgeIcon::pillRects() const
{
    const QFontMetricsF metrics(pillFont());
    QList<double> widths;
    double total = 0;
    for (const UnreadMessageBadgeEntry& badge : m_badges) {
        const double width = std::max(
            kPillHeight, metrics.horizontalAdvance(countText(badge.count)) + 2 * kPillPadding);
        widths.append(width);
        total += width;
    }
    if (!widths.isEmpty()) {
        total += kPillGap * (widths.size() - 1);
    }
    const QRectF icon = iconRect();
    const double available = width() - 2.0;
    // Start over the icon's top right; move left when the row would leave the widget, and let
    // the pills overlap when even that is not enough.
    double x = std::max(1.0, std::min(icon.right() - 8, width() - 1.0 - total));
    double overlap = 0;
    if (total > available && widths.size() > 1) {
        overlap = (total - available) / (widths.size() - 1);
    }
    const double y = std::max(0.0, icon.top() - 4);
    QList<QRectF> rects;
    for (const double width : widths) {
        rects.append(QRectF(x, y, width, kPillHeight));
        x += width + kPillGap - overlap;
    }
    return rects;
}

void MessagesNavBadgeIcon::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor iconColor = m_selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
    appIcons::paint(painter, iconRect(), m_selected ? appIcons::email : appIcons::emailOutline,
                    iconColor, kIconSize);

    const QList<QRectF> rects = pillRects();
    painter.setFont(pillFont());
    for (int i = 0; i < rects.size(); ++i) {
        const UnreadMessageBadgeEntry& badge = m_badges.at(i);
        const QRectF& pill = rects.at(i);
        // A ring in the panel's colour keeps overlapping pills apart.
        painter.setPen(QPen(scheme.surfaceContainerLow, 1.5));
        painter.setBrush(pillColor(badge.kind, scheme));
        painter.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
        painter.setPen(pillTextColor(badge.kind, scheme));
        painter.drawText(pill, Qt::AlignCenter, countText(badge.count));
    }
}
