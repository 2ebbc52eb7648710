/*
 * Draws a pill-shaped button by hand and swaps its icon and label for a turning arc and a second
 * label while work is pending. One busy flag drives this: setBusy stores it, updateSpinner starts
 * or stops the looping animation from it, and painting, sizing and hit testing fit themselves
 * around it. The animation does nothing but ask for repaints; each paint reads the arc's position
 * from its current value.
 */
#include "widgets/vote/vote_button.h"

#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/vote/vote_style.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kHeight = 40;
constexpr int kIconSize = 18;
constexpr int kGap = 8;
// Together with the icon and the gap, the paddings take 16 + 18 + 8 + 24 = 66 of the width.
// sizeHint adds that sum to the label and paintEvent subtracts it again, so both must change
// together.
constexpr int kLeadingPadding = 16;
constexpr int kTrailingPadding = 24;

} // namespace

VoteButton::VoteButton(Kind kind, appIcons::Glyph glyph, const QString& label,
                       const QString& busyLabel, QWidget* parent)
    : HoverButton(parent)
    , m_kind(kind)
    , m_glyph(glyph)
    , m_busyLabel(busyLabel)
    , m_spinner(new QVariantAnimation(this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(1.0);
    m_spinner->setDuration(CircularSpinner::kPeriodMs);
    // -1 repeats the run from 0 to 1 until stop() is called, which is why updateSpinner has to end
    // it.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void VoteButton::setBusy(bool busy)
{
    if (busy == m_busy) {
        return;
    }
    // Stored before updateSpinner, which reads it to choose between start and stop.
    m_busy = busy;
    updateSpinner();
    updateGeometry();
    update();
}

QSize VoteButton::sizeHint() const
{
    const QFontMetricsF metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    // The wider of the two labels counts, so going busy and back leaves the hint unchanged. A
    // widest label of 60.3 gives 16 + 18 + 8 + 61 + 1 + 24 = 128.
    const double label =
        std::max(metrics.horizontalAdvance(text()), metrics.horizontalAdvance(m_busyLabel));
    return {kLeadingPadding + kIconSize + kGap + int(std::ceil(label)) + 1 + kTrailingPadding,
            kHeight};
}

void VoteButton::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    // Busy is painted in the disabled colours although the widget itself stays enabled.
    const bool enabled = isEnabled() && !m_busy;
    QColor background = Qt::transparent;
    QColor border = Qt::transparent;
    QColor content;
    if (m_kind == Kind::filled) {
        background =
            enabled ? s.primary
                    : voteStyle::withOpacity(s.onSurface, stateLayer::disabledContainerOpacity);
        content = enabled ? s.onPrimary : voteStyle::withOpacity(s.onSurface, 0.38);
    } else {
        border = enabled
                     ? s.outline
                     : voteStyle::withOpacity(s.onSurface, stateLayer::disabledContainerOpacity);
        content = enabled ? s.primary : voteStyle::withOpacity(s.onSurface, 0.38);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 wide border inside the widget and on whole pixels. At a
    // height of 40 the box is 39 high and the radius 19.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    // A filled button leaves the border transparent, so its alpha of 0 selects no pen.
    painter.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, radius, radius);
    if (enabled && (isHovered() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(voteStyle::withOpacity(content, stateLayer::opacity(isDown())));
        painter.drawRoundedRect(box, radius, radius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, radius, s.primary);
    }

    const QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    const QFontMetricsF metrics(font);
    const QString label = currentLabel();
    // At the hinted width of 128 this is 128 - 66 + 1 = 63, enough for the 60.3 label. Below 66
    // the difference is held at 0, so the room never turns negative.
    const double room =
        std::max(0, width() - kLeadingPadding - kIconSize - kGap - kTrailingPadding) + 1.0;
    const double natural = metrics.horizontalAdvance(label);
    const double labelWidth = std::min(natural, room);
    const QString shown = natural <= room ? label : metrics.elidedText(label, Qt::ElideRight, room);
    const double contentWidth = kIconSize + kGap + labelWidth;
    // Centres icon and label as one group: in a width of 200 a label of 60 makes a group of 86
    // that starts at 57. A tight button starts at the leading padding instead.
    const double left = std::max<double>(kLeadingPadding, (width() - contentWidth) / 2);
    const QRectF icon(left, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    if (m_busy) {
        CircularSpinner::paintArc(painter, icon.adjusted(1, 1, -1, -1),
                                  m_spinner->currentValue().toDouble(), content, 2.0);
    } else {
        appIcons::paint(painter, icon, m_glyph, content, kIconSize);
    }
    painter.setFont(font);
    painter.setPen(content);
    painter.drawText(QRectF(icon.right() + kGap, 0, labelWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

void VoteButton::showEvent(QShowEvent* event)
{
    HoverButton::showEvent(event);
    updateSpinner();
}

void VoteButton::hideEvent(QHideEvent* event)
{
    HoverButton::hideEvent(event);
    updateSpinner();
}

void VoteButton::changeEvent(QEvent* event)
{
    HoverButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The hint is measured with the label font, so the layout has to ask for it again.
        updateGeometry();
    }
}

// QAbstractButton asks this whether a mouse position counts as on the button; a busy one answers
// no without being disabled.
bool VoteButton::hitButton(const QPoint& pos) const
{
    return !m_busy && HoverButton::hitButton(pos);
}

// The arc runs only while the button is both busy and visible, so a hidden one causes no timer
// work. It has to be called after a change to either condition; a run already under way is not
// restarted.
void VoteButton::updateSpinner()
{
    const bool run = m_busy && isVisible();
    if (run && m_spinner->state() != QAbstractAnimation::Running) {
        m_spinner->start();
    } else if (!run) {
        m_spinner->stop();
    }
}
