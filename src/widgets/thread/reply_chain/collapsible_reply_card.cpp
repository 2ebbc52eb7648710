/*
 * Shows a reply cut to a fixed height with a button that expands it. The reply is always laid out
 * at its full height inside a viewport that clips it, so only the viewport's height changes. New
 * content, a resize, the toggle and layout requests from the reply all lead to relayout, which
 * measures, decides whether the reply overflows and moves the shown height to its target, animated
 * or at once. placeChildren then puts the widgets where that height asks, and updateGeometry lets
 * the parent follow.
 */
#include "widgets/thread/reply_chain/collapsible_reply_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kFadeStart = 0.55;
constexpr int kToggleGap = 4;

// Shared by all cards and read only when a height change is about to start; an animation already
// running goes on.
bool s_animationsEnabled = true;

} // namespace

// Clips the card to the height shown and reports when the card's size hints change.
class CollapsibleReplyCard::Viewport final : public QWidget {
public:
    Viewport(std::function<void()> onLayoutRequest, QWidget* parent)
        : QWidget(parent)
        , m_onLayoutRequest(std::move(onLayoutRequest))
    {}

    void watch(QWidget* child) { child->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            m_onLayoutRequest();
        }
        // The base filter returns false, so the reply still handles the event itself.
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onLayoutRequest;
};

// Over the lower part of a collapsed card: from transparent to the surface colour.
class CollapsibleReplyCard::Fade final : public QWidget {
public:
    explicit Fade(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("thread-reply-sheet-source-fade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor surface = PelorandThemeContext::colorScheme(this).surface;
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, withAlpha(surface, 0));
        // The upper 55 % stays clear: in a fade 200 high the colour sets in at 110 and is opaque
        // at 200.
        gradient.setColorAt(kFadeStart, withAlpha(surface, 0));
        gradient.setColorAt(1, surface);
        painter.fillRect(rect(), gradient);
    }
};

CollapsibleReplyCard::CollapsibleReplyCard(AppContext& context, ReplyFloorConfig config,
                                           QWidget* parent)
    : QWidget(parent)
    , m_viewport(new Viewport([this] { relayout(); }, this))
    , m_animation(new QVariantAnimation(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_floor = new ReplyFloor(context, std::move(config), m_viewport);
    m_viewport->watch(m_floor);
    m_fade = new Fade(m_viewport);

    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("thread-reply-sheet-source-toggle"));
    setButtonVariant(m_toggle, ButtonVariant::text);
    m_toggle->setCursor(Qt::PointingHandCursor);
    // Puts the chevron to the right of the text.
    m_toggle->setLayoutDirection(Qt::RightToLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });

    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        placeChildren();
        // Makes the parent ask heightForWidth again on each step, so what lies below the card
        // moves along with it.
        updateGeometry();
    });
    followTheme(this, [this] { applyToggleStyle(); });
    placeChildren();
}

CollapsibleReplyCard::~CollapsibleReplyCard() = default;

void CollapsibleReplyCard::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

void CollapsibleReplyCard::setConfig(ReplyFloorConfig config)
{
    m_floor->setConfig(std::move(config));
    // Measures the new content at once. A layout request that follows finds the same target and
    // starts nothing new.
    relayout();
}

void CollapsibleReplyCard::applyToggleStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_toggle->setText(m_expanded ? QStringLiteral("收起原文") : QStringLiteral("展开原文"));
    m_toggle->setIcon(
        appIcons::icon(m_expanded ? appIcons::chevronUp : appIcons::chevronDown, scheme.primary));
}

int CollapsibleReplyCard::measureFloor(int width) const
{
    const int natural = m_floor->hasHeightForWidth() ? m_floor->heightForWidth(width)
                                                     : m_floor->sizeHint().height();
    // The reply is placed by hand, so its minimum and maximum heights have to be applied here, as
    // a layout would do.
    return std::clamp(natural, m_floor->minimumSizeHint().height(), m_floor->maximumHeight());
}

int CollapsibleReplyCard::targetShownHeight(int fullHeight) const
{
    if (m_overflowing && !m_expanded) {
        // The flag comes from the last relayout, while fullHeight may be measured for another
        // width, where the reply can be shorter than the collapsed height.
        return std::min(fullHeight, kCollapsedHeight);
    }
    return fullHeight;
}

int CollapsibleReplyCard::shownHeight() const
{
    // A negative m_shown means that no height has been set yet; the target stands in for it.
    return m_shown < 0 ? targetShownHeight(m_fullHeight) : int(std::lround(m_shown));
}

int CollapsibleReplyCard::heightForWidth(int width) const
{
    const int toggle = m_overflowing ? kToggleGap + m_toggle->sizeHint().height() : 0;
    // During an animation the card's own width gets the moving height. Other widths get the height
    // at rest, since the moving one belongs to the current width.
    if (m_animation->state() == QAbstractAnimation::Running && width == this->width()) {
        return shownHeight() + toggle;
    }
    return targetShownHeight(measureFloor(width)) + toggle;
}

QSize CollapsibleReplyCard::sizeHint() const
{
    const int width = m_floor->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize CollapsibleReplyCard::minimumSizeHint() const
{
    return {0, 0};
}

void CollapsibleReplyCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    applyToggleStyle();
    relayout();
}

void CollapsibleReplyCard::relayout()
{
    m_fullHeight = measureFloor(width());
    // Not measured before the card has a width.
    const bool overflowing = width() > 0 ? m_fullHeight > kCollapsedHeight : m_overflowing;
    if (overflowing != m_overflowing) {
        m_overflowing = overflowing;
        if (!overflowing && m_expanded) {
            // A reply that fits has no toggle. Dropping the expanded state means it starts
            // collapsed if it overflows again later.
            m_expanded = false;
            applyToggleStyle();
        }
    }
    const double target = targetShownHeight(m_fullHeight);
    const bool running = m_animation->state() == QAbstractAnimation::Running;
    // Compares with where the animation is heading, not with where it is. Each step can resize the
    // card and lead back here; in a run from 160 to 500 that has reached 300, the target is still
    // 500, so it goes on. Compared with 300, it would restart at every step. If the reply grows to
    // 540 or the toggle is clicked, the run starts anew from 300.
    const double endValue = running ? m_animation->endValue().toDouble() : m_shown;
    if (target != endValue) {
        m_animation->stop();
        // The first height, and changes while the card is hidden, are taken over without a run.
        if (s_animationsEnabled && isVisible() && m_shown >= 0) {
            m_animation->setStartValue(m_shown);
            m_animation->setEndValue(target);
            m_animation->start();
        } else {
            m_shown = target;
        }
    }
    placeChildren();
    updateGeometry();
}

void CollapsibleReplyCard::placeChildren()
{
    const int shown = shownHeight();
    m_viewport->setGeometry(0, 0, width(), shown);
    // Takes the full height, not the shown one, so the reply is not laid out again at each step of
    // the animation.
    m_floor->setGeometry(0, 0, width(), m_fullHeight);
    // m_expanded changes before the run starts, so the fade goes at once on expanding and is
    // already there while the card closes.
    const bool collapsed = m_overflowing && !m_expanded;
    m_fade->setGeometry(0, 0, width(), shown);
    m_fade->setVisible(collapsed);
    m_fade->raise();
    // A collapsed card is asleep: its buttons, links and images do not react.
    m_floor->setAttribute(Qt::WA_TransparentForMouseEvents, collapsed);
    const QSize toggle = m_toggle->sizeHint();
    m_toggle->setGeometry(width() - toggle.width(), shown + kToggleGap, toggle.width(),
                          toggle.height());
    m_toggle->setVisible(m_overflowing);
}

void CollapsibleReplyCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the reply differently, so its full height and whether it overflows are
    // worked out again.
    relayout();
}
