#include "widgets/navigation/messages_nav_badge_icon.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kPillHeight = 16;
constexpr double kPillPadding = 4;
constexpr double kPillGap = 2;
// Between the envelope and the pills, so that their rings leave it whole.
constexpr double kGlyphGap = 1;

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

QRectF MessagesNavBadgeIcon::glyphRect() const
{
    // The envelope fills the icon's box but for 2 at the sides and 4 above and below.
    return iconRect().adjusted(2, 4, -2, -4);
}

QList<QRectF> MessagesNavBadgeIcon::pillRects() const
{
    const QFontMetricsF metrics(pillFont());
    QList<double> widths;
    for (const UnreadMessageBadgeEntry& badge : m_badges) {
        widths.append(std::max(kPillHeight, metrics.horizontalAdvance(countText(badge.count)) +
                                                2 * kPillPadding));
    }
    // Beside the envelope, never over it: one row at the icon's top right, or a second row
    // under it when the room beside the envelope runs out. A row still too long lets its pills
    // overlap each other.
    const double start = glyphRect().right() + kGlyphGap;
    const double available = width() - 1.0 - start;
    const auto rowWidth = [&widths](qsizetype from, qsizetype to) {
        double total = 0;
        for (qsizetype i = from; i < to; ++i) {
            total += widths.at(i) + (i > from ? kPillGap : 0);
        }
        return total;
    };
    qsizetype firstRow = widths.size();
    if (rowWidth(0, widths.size()) > available) {
        firstRow = 1;
        while (firstRow < widths.size() && rowWidth(0, firstRow + 1) <= available) {
            ++firstRow;
        }
        firstRow = std::max(firstRow, (widths.size() + 1) / 2);
    }
    const double top = std::max(0.0, iconRect().top() - 4);
    QList<QRectF> rects;
    const auto placeRow = [&](qsizetype from, qsizetype to, double y) {
        const double total = rowWidth(from, to);
        const double overlap =
            total > available && to - from > 1 ? (total - available) / double(to - from - 1) : 0;
        double x = start;
        for (qsizetype i = from; i < to; ++i) {
            rects.append(QRectF(x, y, widths.at(i), kPillHeight));
            x += widths.at(i) + kPillGap - overlap;
        }
    };
    placeRow(0, firstRow, top);
    placeRow(firstRow, widths.size(), top + kPillHeight);
    return rects;
}

QList<QRectF> MessagesNavBadgeIcon::countRects() const
{
    QList<QRectF> rects = pillRects();
    // A pill that the next one in its row overlaps shows its count in the part left free.
    for (qsizetype i = 0; i + 1 < rects.size(); ++i) {
        const QRectF& next = rects.at(i + 1);
        if (qFuzzyCompare(next.top(), rects.at(i).top()) && next.left() < rects.at(i).right()) {
            rects[i].setRight(next.left());
        }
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
    const QList<QRectF> counts = countRects();
    painter.setFont(pillFont());
    for (int i = 0; i < rects.size(); ++i) {
        const UnreadMessageBadgeEntry& badge = m_badges.at(i);
        const QRectF& pill = rects.at(i);
        // A ring in the panel's colour keeps overlapping pills apart.
        painter.setPen(QPen(scheme.surfaceContainerLow, 1.5));
        painter.setBrush(pillColor(badge.kind, scheme));
        painter.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
        painter.setPen(pillTextColor(badge.kind, scheme));
        painter.drawText(counts.at(i), Qt::AlignCenter, countText(badge.count));
    }
}
