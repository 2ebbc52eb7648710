/*
 * Draws and animates a two-state pill button whose arrow and label show whether a panel is open. A
 * click changes nothing here: the owner calls setExpanded, which flips the state and then restarts
 * one 0 to 1 animation. The animation's callback turns that progress into the arrow's openness and
 * the labels' fade, and paintEvent draws from those two numbers and m_expanded.
 */
#include "widgets/composer/toolbar/composer_toolbar_expand_toggle.h"

#include "theme/app_icons.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/theme_hook.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kToggleArrowSize = 18;
constexpr int kToggleHeight = 36;
constexpr int kTogglePadding = 12;
constexpr int kToggleGap = 6;
constexpr double kToggleRadius = kToggleHeight / 2.0;

} // namespace

ComposerToolbarExpandToggle::ComposerToolbarExpandToggle(QWidget* parent)
    : HoverButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("composer-toolbar-expand-toggle"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not focus it, so a press lets Qt look further up the
    // parents for a widget that takes the click's focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label());
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Progress runs from 0 to 1 in both directions. The fade takes it as it is, while the arrow
    // mirrors it when closing: at progress 0.25 the openness is 0.25 on opening and 0.75 on
    // closing.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        m_fade = progress;
        m_openness = m_expanded ? progress : 1 - progress;
        update();
    });
    followTheme(this, [this] {
        setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
        // sizeHint measures the labels in the current font, so a new font must make the layout ask
        // again.
        updateGeometry();
    });
}

QString ComposerToolbarExpandToggle::labelFor(bool expanded)
{
    return expanded ? QStringLiteral("收起非兼容格式") : QStringLiteral("展开非兼容格式");
}

QString ComposerToolbarExpandToggle::label() const
{
    return labelFor(m_expanded);
}

void ComposerToolbarExpandToggle::setExpanded(bool expanded)
{
    // An unchanged state returns early, so a repeated call does not replay the turn and the fade.
    if (m_expanded == expanded) {
        return;
    }
    // The state flips before the animation starts, because the callback picks its direction from
    // m_expanded and paintEvent takes the opposite state's label as the old one.
    m_expanded = expanded;
    setAccessibleName(label());
    // Qt ignores start() on a running animation, so it is stopped first to begin again from 0.
    m_animation->stop();
    m_animation->start();
}

QSize ComposerToolbarExpandToggle::sizeHint() const
{
    // The wider of the two labels sets the width, so toggling does not shift the neighbours. With
    // a 100-pixel label the width is 24 + 18 + 6 + 100 = 148.
    const QFontMetrics metrics(font());
    const int text = std::max(metrics.horizontalAdvance(labelFor(false)),
                              metrics.horizontalAdvance(labelFor(true)));
    return {kTogglePadding * 2 + kToggleArrowSize + kToggleGap + text, kToggleHeight};
}

void ComposerToolbarExpandToggle::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    if (const double layer = stateLayer::opacity(isDown(), isHovered()); layer > 0) {
        QColor over = scheme.primary;
        over.setAlphaF(layer);
        painter.setBrush(over);
        painter.drawRoundedRect(box, kToggleRadius, kToggleRadius);
    }
    const QRectF arrow(kTogglePadding, (height() - kToggleArrowSize) / 2.0, kToggleArrowSize,
                       kToggleArrowSize);
    painter.save();
    // The origin moves to the arrow's centre and the glyph is drawn around it, so the arrow turns
    // in place; at openness 0.5 it stands at 90 degrees.
    painter.translate(arrow.center());
    painter.rotate(180.0 * m_openness);
    appIcons::paint(painter, arrow.translated(-arrow.center()), appIcons::chevronDown,
                    scheme.primary, kToggleArrowSize);
    painter.restore();

    const QRectF text(arrow.right() + kToggleGap, 0, width() - arrow.right() - kToggleGap,
                      height());
    painter.setFont(font());
    painter.setPen(scheme.primary);
    // The old label fades out beneath the new one: at a fade of 0.25 it has opacity 0.75 and the
    // new one 0.25. Once settled at 1 it is skipped.
    if (m_fade < 1) {
        painter.setOpacity(1 - m_fade);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, labelFor(!m_expanded));
    }
    painter.setOpacity(m_fade);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label());
    // Full opacity returns before the focus ring, which would otherwise fade with the label.
    painter.setOpacity(1);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, kToggleRadius, scheme.primary);
    }
}
