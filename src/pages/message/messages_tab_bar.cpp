/*
 * Paints three equal tabs by hand and lets a rounded pill slide between them; the only child
 * widgets are the count badges. A click goes to setCurrentTab(), which either starts the slide or
 * places the pill at once. The slide feeds m_position, from which paintEvent() derives the pill's
 * place and each label's weight and colour. Counts come in through setCounts(), and syncBadges()
 * makes, restyles or removes the badges, while paintEvent() gives them their geometry. Tables,
 * counts, badges and rectangles share one index, the integer value of MentionTab.
 */
#include "pages/message/messages_tab_bar.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/pill_badge.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

struct TabLook {
    appIcons::Glyph glyph;
    const char16_t* label;
    // Ends the badge's object name, so it stays the same whatever the label says.
    const char16_t* key;
    // True gives the badge the error colours; false gives it the quiet ones, which depend on
    // whether the tab is selected.
    bool alert;
};

// The order has to match the values of MentionTab and the parameters of setCounts(), since all are
// indexed alike.
const TabLook kTabs[3] = {
    {appIcons::commentOutline, u"回复", u"reply", true},
    {appIcons::thumbUpOutline, u"点亮", u"light", false},
    {appIcons::emailOutline, u"私信", u"private", true},
};

constexpr int kIconSize = 18;
constexpr int kIconGap = 6;
constexpr int kBadgeGap = 6;

// The usual "ease" curve, as a page's tabs slide.
QEasingCurve easeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; the last point has to be (1, 1) for the slide to end
    // on its target.
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Blends each channel, alpha included: t = 0 gives from, 1 gives to, and 0.25 a quarter of the
// way.
QColor mixed(const QColor& from, const QColor& to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(
        float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
        float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

} // namespace

MessagesTabBar::MessagesTabBar(QWidget* parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("messages-tab-bar"));
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(easeCurve());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    // tabRect() starts 4 below the top, so the 8 extra pixels leave 4 above and 4 below the tabs.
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

bool MessagesTabBar::isIndicatorSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void MessagesTabBar::setCurrentTab(MentionTab tab, bool animate)
{
    if (tab == m_current) {
        return;
    }
    m_current = tab;
    // A double, like m_position: the animation then passes through fractions between two tabs.
    const double target = int(tab);
    // A slide still running would go on writing its own values to m_position.
    m_slide->stop();
    if (animate && isVisible() && m_position != target) {
        // From where the pill is now, also when it was still sliding elsewhere.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_position = target;
    }
    // The quiet badge's colours depend on m_current, which is therefore set before this.
    syncBadges();
    update();
}

void MessagesTabBar::setCounts(int reply, int light, int privateCount)
{
    const int counts[3] = {reply, light, privateCount};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        changed = changed || counts[i] != m_counts[i];
        // Stored even when an earlier count has already set changed; only the comparison is
        // skipped then.
        m_counts[i] = counts[i];
    }
    if (changed) {
        syncBadges();
    }
}

QRect MessagesTabBar::tabRect(int index) const
{
    const int width = this->width() / 3;
    // The last tab takes what the division leaves: a width of 362 gives 120, 120 and 122.
    return QRect(index * width, 4, index == 2 ? this->width() - 2 * width : width, kHeight);
}

QRectF MessagesTabBar::pillRect(double position) const
{
    const int from = std::clamp(int(std::floor(position)), 0, 2);
    const int to = std::min(from + 1, 2);
    const double t = position - from;
    const QRectF a = QRectF(tabRect(from)).adjusted(4, 0, -4, 0);
    const QRectF b = QRectF(tabRect(to)).adjusted(4, 0, -4, 0);
    return {a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t,
            a.height()};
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
            // Cleared because paintEvent() and the next call take a non-null pointer for a living
            // badge.
            m_badges[i] = nullptr;
            continue;
        }
        PillBadge::Look look;
        // A quiet badge stands on the selected tab's pill, which has the secondary container
        // colour too: there it takes the secondary colour, or only its digits would show.
        const bool onPill = i == int(m_current);
        look.fill = kTabs[i].alert ? &ColorScheme::error
                    : onPill       ? &ColorScheme::secondary
                                   : &ColorScheme::secondaryContainer;
        look.ink = kTabs[i].alert ? &ColorScheme::onError
                   : onPill       ? &ColorScheme::onSecondary
                                  : &ColorScheme::onSecondaryContainer;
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
            // Presses on the badge thus reach the bar and count as clicks on its tab.
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child added to a parent already on screen stays hidden until it is shown.
            badge->show();
            m_badges[i] = badge;
        } else {
            badge->setText(label);
            badge->setColors(look.fill, look.ink);
        }
    }
    update();
}

void MessagesTabBar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect(m_position);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.secondaryContainer);
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    for (int i = 0; i < 3; ++i) {
        const QRect box = tabRect(i).adjusted(4, 0, -4, 0);
        // How much of the pill lies under this tab: 1 when it sits there.
        const double selection = std::max(0.0, 1.0 - std::abs(m_position - i));
        QFont font = this->font();
        font.setWeight(selection >= 0.5 ? QFont::Bold : QFont::DemiBold);
        painter.setFont(font);
        const QString label = QString::fromUtf16(kTabs[i].label);
        const int textWidth = QFontMetrics(font).horizontalAdvance(label);
        QWidget* badge = m_badges[i];
        const int badgeWidth = badge ? badge->sizeHint().width() + kBadgeGap : 0;
        // Icon, label and badge are centred as one group, so a badge moves the label to the left.
        const int total = kIconSize + kIconGap + textWidth + badgeWidth;
        int x = box.center().x() - total / 2;
        const QColor ink = mixed(scheme.onSurfaceVariant, scheme.onSecondaryContainer, selection);
        appIcons::paint(painter, QRectF(x, box.top(), kIconSize, box.height()), kTabs[i].glyph, ink,
                        kIconSize);
        x += kIconSize + kIconGap;
        painter.setPen(ink);
        painter.drawText(QRect(x, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter, label);
        x += textWidth + kBadgeGap;
        if (badge) {
            const QSize size = badge->sizeHint();
            // Placed while painting, as the position follows from the label's width, which changes
            // with its weight.
            badge->setGeometry(x, box.center().y() - size.height() / 2, size.width(),
                               size.height());
        }
    }
    painter.setPen(QPen(scheme.outlineVariant, 1));
    // Half a pixel up centres the line on the last pixel row, which keeps it sharp under
    // antialiasing.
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
            setCurrentTab(MentionTab(i), true);
            // Sent also for the tab already selected, where setCurrentTab() does nothing. A change
            // asked by the page sends no signal, as only clicks come through here.
            Q_EMIT tabSelected(MentionTab(i));
            return;
        }
    }
}
