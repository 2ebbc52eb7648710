#include "pages/message/messages_tab_bar.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/pill_badge.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

struct TabLook {
    appIcons::Glyph glyph;
    const char16_t* label;
    const char16_t* key;
    bool alert;
};

const TabLook kTabs[3] = {
    {appIcons::commentOutline, u"回复", u"reply", true},
    {appIcons::thumbUpOutline, u"点亮", u"light", false},
    {appIcons::emailOutline, u"私信", u"private", true},
};

constexpr int kIconSize = 18;
constexpr int kIconGap = 6;
constexpr int kBadgeGap = 6;

} // namespace

MessagesTabBar::MessagesTabBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("messages-tab-bar"));
    setFixedHeight(kHeight + 8);
    setCursor(Qt::PointingHandCursor);
    setFont(PelorandThemeContext::textStyle(this, TextRole::titleSmall).font());
}

QString MessagesTabBar::badgeLabel(int count)
{
    if (count <= 0) {
        return {};
    }
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

int MessagesTabBar::count(MentionTab tab) const
{
    return m_counts[int(tab)];
}

void MessagesTabBar::setCurrentTab(MentionTab tab)
{
    if (tab == m_current) {
        return;
    }
    m_current = tab;
    syncBadges();
    update();
}

void MessagesTabBar::setCounts(int reply, int light, int privateCount)
{
    const int counts[3] = {reply, light, privateCount};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        changed = changed || counts[i] != m_counts[i];
        m_counts[i] = counts[i];
    }
    if (changed) {
        syncBadges();
    }
}

QRect MessagesTabBar::tabRect(int index) const
{
    const int width = this->width() / 3;
    return QRect(index * width, 4, index == 2 ? this->width() - 2 * width : width, kHeight);
}

QSize MessagesTabBar::sizeHint() const
{
    return {360, kHeight + 8};
}

void MessagesTabBar::syncBadges()
{
    for (int i = 0; i < 3; ++i) {
        const QString label = badgeLabel(m_counts[i]);
        if (label.isEmpty()) {
            delete m_badges[i];
            m_badges[i] = nullptr;
            continue;
        }
        PillBadge::Look look;
        look.fill = kTabs[i].alert ? &ColorScheme::error : &ColorScheme::secondaryContainer;
        look.ink = kTabs[i].alert ? &ColorScheme::onError : &ColorScheme::onSecondaryContainer;
        look.role = TextRole::labelSmall;
        look.weight = QFont::Bold;
        look.paddingX = 5;
        look.paddingY = 1;
        look.minHeight = 18;
        auto* badge = qobject_cast<PillBadge*>(m_badges[i]);
        if (!badge) {
            badge = new PillBadge(label, look, this);
            badge->setObjectName(QStringLiteral("messages-tab-badge-") +
                                 QString::fromUtf16(kTabs[i].key));
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            badge->show();
            m_badges[i] = badge;
        } else {
            badge->setText(label);
        }
    }
    update();
}

void MessagesTabBar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QRect box = tabRect(i).adjusted(4, 0, -4, 0);
        const bool selected = int(m_current) == i;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.secondaryContainer);
            painter.drawRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
        }
        QFont font = this->font();
        font.setWeight(selected ? QFont::Bold : QFont::DemiBold);
        painter.setFont(font);
        const QString label = QString::fromUtf16(kTabs[i].label);
        const int textWidth = QFontMetrics(font).horizontalAdvance(label);
        QWidget* badge = m_badges[i];
        const int badgeWidth = badge ? badge->sizeHint().width() + kBadgeGap : 0;
        const int total = kIconSize + kIconGap + textWidth + badgeWidth;
        int x = box.center().x() - total / 2;
        const QColor ink = selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
        appIcons::paint(painter, QRectF(x, box.top(), kIconSize, box.height()), kTabs[i].glyph, ink,
                        kIconSize);
        x += kIconSize + kIconGap;
        painter.setPen(ink);
        painter.drawText(QRect(x, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter, label);
        x += textWidth + kBadgeGap;
        if (badge) {
            const QSize size = badge->sizeHint();
            badge->setGeometry(x, box.center().y() - size.height() / 2, size.width(),
                               size.height());
        }
    }
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void MessagesTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            Q_EMIT tabSelected(MentionTab(i));
            return;
        }
    }
}
