#include "widgets/navigation/messages_nav_badge_icon.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/compact_count.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPillGap = 2;
constexpr int kNarrowArea = 22;
constexpr int kWideArea = 40;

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
    setFixedSize(kBoxWidth + 2 * kSideRoom, kBoxHeight + 2 * kTopRoom);
    syncPills();
}

void MessagesNavBadgeIcon::setBadges(const QList<UnreadMessageBadgeEntry>& badges)
{
    if (badges == m_badges) {
        return;
    }
    const bool hadBadges = !m_badges.isEmpty();
    m_badges = badges;
    syncPills();
    if (hadBadges != !m_badges.isEmpty()) {
        // The icon moves between the centre and the box's corner.
        update();
    }
}

QString MessagesNavBadgeIcon::countText(int count)
{
    return formatCompactCount(count);
}

QColor MessagesNavBadgeIcon::pillColor(UnreadMessageBadgeKind kind)
{
    switch (kind) {
    case UnreadMessageBadgeKind::light:
        return QColor(0xEF, 0x6C, 0x00);
    case UnreadMessageBadgeKind::follow:
        return QColor(0x19, 0x76, 0xD2);
    case UnreadMessageBadgeKind::reply:
        return QColor(0xD3, 0x2F, 0x2F);
    case UnreadMessageBadgeKind::privateMessage:
        return QColor(0x6B, 0x72, 0x80);
    }
    return QColor(0x6B, 0x72, 0x80);
}

QRectF MessagesNavBadgeIcon::boxRect() const
{
    return {double(kSideRoom), double(kTopRoom), double(kBoxWidth), double(kBoxHeight)};
}

QRectF MessagesNavBadgeIcon::iconRect() const
{
    const QRectF box = boxRect();
    if (m_badges.isEmpty()) {
        return {box.center().x() - kIconSize / 2.0, box.center().y() - kIconSize / 2.0,
                double(kIconSize), double(kIconSize)};
    }
    return {box.left(), box.bottom() - kIconSize, double(kIconSize), double(kIconSize)};
}

QRectF MessagesNavBadgeIcon::pillAreaRect() const
{
    if (m_badges.isEmpty()) {
        return {};
    }
    const bool wide = m_badges.size() > 2;
    const double width = wide ? kWideArea : kNarrowArea;
    const double raise = wide ? 4 : 1;
    const QRectF box = boxRect();
    const double right = box.right() + kSideRoom;
    return {right - width, box.top() - raise, width, box.height() + raise};
}

QList<QRectF> MessagesNavBadgeIcon::pillRects() const
{
    QList<QRectF> rects;
    for (const MessagesNavBadgePill* pill : m_pills) {
        rects.append(QRectF(pill->geometry()));
    }
    return rects;
}

void MessagesNavBadgeIcon::syncPills()
{
    while (m_pills.size() > m_badges.size()) {
        delete m_pills.takeLast();
    }
    while (m_pills.size() < m_badges.size()) {
        auto* pill = new MessagesNavBadgePill(this);
        pill->show();
        m_pills.append(pill);
    }
    for (qsizetype i = 0; i < m_badges.size(); ++i) {
        m_pills.at(i)->setEntry(m_badges.at(i));
    }
    if (m_pills.isEmpty()) {
        return;
    }
    // A wrap aligned to the end: pills fill a row while they fit, each row flush right.
    const QRectF area = pillAreaRect();
    const int areaWidth = int(area.width());
    QList<QList<MessagesNavBadgePill*>> rows(1);
    int used = 0;
    for (MessagesNavBadgePill* pill : m_pills) {
        const int width = pill->preferredWidth();
        if (!rows.last().isEmpty() && used + kPillGap + width > areaWidth) {
            rows.append(QList<MessagesNavBadgePill*>());
            used = 0;
        }
        used += (rows.last().isEmpty() ? 0 : kPillGap) + width;
        rows.last().append(pill);
    }
    int top = int(area.top());
    for (const QList<MessagesNavBadgePill*>& row : rows) {
        int right = int(area.right());
        for (qsizetype i = row.size() - 1; i >= 0; --i) {
            MessagesNavBadgePill* pill = row.at(i);
            const int width = pill->preferredWidth();
            pill->setGeometry(right - width, top, width, MessagesNavBadgePill::kHeight);
            right -= width + kPillGap;
        }
        top += MessagesNavBadgePill::kHeight + kPillGap;
    }
}

void MessagesNavBadgeIcon::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor iconColor = m_selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
    appIcons::paint(painter, iconRect(), m_selected ? appIcons::email : appIcons::emailOutline,
                    iconColor, kIconSize);
}

MessagesNavBadgePill::MessagesNavBadgePill(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MessagesNavBadgePill::setEntry(const UnreadMessageBadgeEntry& entry)
{
    if (entry == m_entry) {
        return;
    }
    m_entry = entry;
    setObjectName(QStringLiteral("messages-nav-badge-") + unreadMessageBadgeKindName(entry.kind));
    // Shown by the destination that holds the icon: the pill itself lets the pointer through.
    setToolTip(unreadMessageBadgeDescription(entry));
    update();
}

QFont MessagesNavBadgePill::countFont()
{
    QFont font = PelorandThemeContext::font(nullptr, TextRole::labelSmall);
    font.setPixelSize(8);
    font.setWeight(QFont::ExtraBold);
    return font;
}

int MessagesNavBadgePill::preferredWidth() const
{
    const QFontMetrics metrics(countFont());
    return std::max(kMinWidth, metrics.horizontalAdvance(text()) + 2 * kPadding);
}

void MessagesNavBadgePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = Qt::white;
    border.setAlphaF(0.8);
    painter.setPen(QPen(border, 1));
    painter.setBrush(MessagesNavBadgeIcon::pillColor(m_entry.kind));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(Qt::white);
    painter.setFont(countFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
