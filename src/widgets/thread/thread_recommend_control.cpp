/*
 * Draws one pill out of up to two buttons, each painting its share of a common outline. A new
 * state enters through setState, which stores it, enables or hides the parts, sets up the spinner
 * and asks for a repaint. While painting, the parts read the state back from the control and get
 * their colours from ThreadRecommendVisual::resolve. Clicks only go out as signals and leave the
 * state as it is. The geometry is set by place, which has to run again when the size, the font or
 * the number of parts changes.
 */
#include "widgets/thread/thread_recommend_control.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/thread_bottom_bar_layout.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace threadBottomBar;

namespace {

constexpr double kSpinnerStroke = 2.2;

QPainterPath stadium(const QRectF& box)
{
    QPainterPath path;
    const double radius = box.height() / 2;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

ThreadRecommendVisual ThreadRecommendVisual::resolve(ThreadRecommendState state,
                                                     const ColorScheme& scheme)
{
    switch (state) {
    case ThreadRecommendState::unknown: {
        // A scheme may come without a tertiary colour; the border then takes the secondary one
        // instead of tinting an invalid colour.
        const QColor accent = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
        return {appIcons::helpCircleOutline, withAlpha(scheme.tertiaryContainer, 0.70),
                scheme.onTertiaryContainer, withAlpha(accent, 0.18), false};
    }
    case ThreadRecommendState::checking:
        // The icon is filled in here but not painted: the spinner flag makes the segment leave its
        // place to the spinner.
        return {appIcons::thumbUpOutline, scheme.surfaceContainerHighest,
                withAlpha(scheme.onSurfaceVariant, 0.80), withAlpha(scheme.outlineVariant, 0.55),
                true};
    case ThreadRecommendState::recommended:
        return {appIcons::thumbUp, scheme.primaryContainer, scheme.onPrimaryContainer,
                withAlpha(scheme.primary, 0.16), false};
    case ThreadRecommendState::notRecommended:
        break;
    }
    // Reached by notRecommended, and by a value outside the named states, so every call returns a
    // complete look.
    return {appIcons::thumbUpOutline, scheme.surfaceContainerHighest, scheme.onSurfaceVariant,
            withAlpha(scheme.outlineVariant, 0.55), false};
}

namespace {

// One part of the control: a button whose surface is its share of the control's stadium.
class RecommendPart : public HoverButton {
public:
    RecommendPart(ThreadRecommendControl* control, const QString& name, const QString& label)
        : HoverButton(control)
        , m_control(control)
    {
        setObjectName(name);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Fills this part of the outline `whole` (in this part's coordinates), lighter or darker
    // with `overlay` on hover and press, and draws the outline; returns the outline.
    QPainterPath paintSurface(QPainter& painter, const QRectF& whole, QColor fill,
                              const QColor& overlay, const QColor& border)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outline = stadium(whole);
        // The fill covers the part's full rectangle. The clip cuts it to the rounded outline,
        // while the widget's own bounds keep it off the neighbouring part.
        painter.setClipPath(outline);
        if (isEnabled() && (isDown() || isHovered())) {
            fill = blendOver(fill, overlay, stateLayer::opacity(isDown()));
        }
        painter.fillRect(rect(), fill);
        // The clip has to go before the outline is drawn, as it runs along the middle of the line
        // and would cut away its outer half.
        painter.setClipping(false);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        return outline;
    }

    ThreadRecommendControl* m_control;
};

} // namespace

// The "推荐" part: the whole stadium alone, or the left end of the segmented pill.
class ThreadRecommendControl::Segment final : public RecommendPart {
public:
    explicit Segment(ThreadRecommendControl* control)
        : RecommendPart(control, QStringLiteral("thread-bottom-recommend-main"),
                        QStringLiteral("推荐"))
    {
        setText(QStringLiteral("推荐"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        const ThreadRecommendVisual visual =
            ThreadRecommendVisual::resolve(m_control->state(), scheme);
        QPainter painter(this);
        // Alone it is the whole stadium; else the outline of the pill it starts.
        const QRectF whole = QRectF(m_control->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The segment lies at the control's origin, so the control's rectangle needs no shift.
        // Next to the probe button the right end of the outline falls outside this widget and is
        // not seen.
        paintSurface(painter, whole, visual.background, visual.content, visual.border);
        if (hasKeyboardFocus()) {
            // The ring follows the whole pill one pixel inside its outline, so in the segmented
            // shape only its left end shows here.
            painter.setClipRect(rect());
            focusRing::paint(painter, stadium(whole.adjusted(1, 1, -1, -1)), scheme.primary);
            painter.setClipping(false);
        }
        const double iconTop = (height() - kIconSize) / 2.0;
        // The spinner is a child widget that place puts on this same spot, so the label does not
        // move when the icon gives way to it.
        if (!visual.spinner) {
            appIcons::paint(painter, QRectF(kPillPadding, iconTop, kIconSize, kIconSize),
                            visual.icon, visual.content, kIconSize);
        }
        painter.setFont(pillFont(PelorandThemeContext::font(this, TextRole::labelMedium)));
        painter.setPen(visual.content);
        const double textLeft = kPillPadding + kIconSize + kIconGap;
        painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// The probe button at the right end of the segmented pill.
class ThreadRecommendControl::ProbeButton final : public RecommendPart {
public:
    explicit ProbeButton(ThreadRecommendControl* control)
        : RecommendPart(control, QStringLiteral("thread-bottom-recommend-refresh"),
                        QStringLiteral("探测推荐状态"))
    {
        setToolTip(QStringLiteral("探测推荐状态"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        const ThreadRecommendVisual visual =
            ThreadRecommendVisual::resolve(m_control->state(), scheme);
        const bool checking = m_control->state() == ThreadRecommendState::checking;
        QPainter painter(this);
        // The outline belongs to the whole control, so it is shifted back by this button's
        // position. With a segment 70 wide the button stands at x = 71 and the pill begins at -71
        // before the inset, which brings its right end into view here.
        const QRectF whole =
            QRectF(m_control->rect()).translated(-pos()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The state shows only in the border, which therefore matches the segment's and lets the
        // outline run on in one colour. The fill does not change with the state.
        paintSurface(painter, whole, scheme.surfaceContainerLow, scheme.onSurfaceVariant,
                     visual.border);
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()).adjusted(0, 2, -2, -2), 0, scheme.primary);
        }
        const QColor iconColor =
            checking ? withAlpha(scheme.onSurfaceVariant, 0.45) : scheme.onSurfaceVariant;
        appIcons::paint(
            painter,
            QRectF((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
            appIcons::refresh, iconColor, kIconSize);
    }
};

ThreadRecommendControl::ThreadRecommendControl(QWidget* parent)
    : QWidget(parent)
    , m_main(new Segment(this))
    , m_probe(new ProbeButton(this))
    , m_spinner(new CircularSpinner(kIconSize, m_main))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->setStrokeWidth(kSpinnerStroke);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    connect(m_main, &QAbstractButton::clicked, this, &ThreadRecommendControl::recommendTapped);
    connect(m_probe, &QAbstractButton::clicked, this, &ThreadRecommendControl::probeTapped);
    setState(ThreadRecommendState::unknown, false);
    // The first call above changes nothing; name the control and its parts now.
    setObjectName(QStringLiteral("thread-bottom-recommend-segmented"));
    // setState has placed nothing so far, because the shape it was given equals the initial one;
    // without this call the parts would wait for a resize event to get their geometry.
    place();
}

void ThreadRecommendControl::setState(ThreadRecommendState state, bool autoProbe)
{
    // Has to be compared before m_autoProbe is overwritten below.
    const bool shapeChanged = autoProbe != m_autoProbe;
    m_state = state;
    m_autoProbe = autoProbe;
    setObjectName(autoProbe ? QStringLiteral("thread-bottom-recommend-single")
                            : QStringLiteral("thread-bottom-recommend-segmented"));
    const bool checking = state == ThreadRecommendState::checking;
    m_main->setEnabled(!checking);
    m_probe->setEnabled(!checking);
    m_probe->setVisible(!autoProbe);
    const ThreadRecommendVisual visual =
        ThreadRecommendVisual::resolve(state, PelorandThemeContext::colorScheme(this));
    // The spinner holds its own colour, unlike the parts, which resolve theirs at each paint.
    // After a theme change it therefore has to be set again.
    m_spinner->setColor(visual.content);
    m_spinner->setVisible(visual.spinner);
    // Only the probe button's coming or going changes the width. A new state alone does not, since
    // the label is fixed and the spinner takes the icon's place.
    if (shapeChanged) {
        updateGeometry();
        place();
    }
    update();
    m_main->update();
    m_probe->update();
}

int ThreadRecommendControl::mainWidth() const
{
    // The same font the segment paints its label with; a different one here would make the text
    // too long or too short for its part.
    const QFont font = pillFont(PelorandThemeContext::font(this, TextRole::labelMedium));
    return int(std::ceil(measurePillWidth(font, QStringLiteral("推荐"))));
}

QSize ThreadRecommendControl::sizeHint() const
{
    // The extra 1 is the column of the divider. With a segment of 70 the control is 70 wide alone
    // and 71 plus the probe button's width otherwise.
    const int width = mainWidth() + (m_autoProbe ? 0 : 1 + kProbeButtonWidth);
    return {width, kControlHeight};
}

void ThreadRecommendControl::place()
{
    const int main = mainWidth();
    m_main->setGeometry(0, 0, main, height());
    m_spinner->move(kPillPadding, (height() - kIconSize) / 2);
    if (!m_autoProbe) {
        // Starts one pixel after the segment and leaves that column uncovered, so the divider the
        // control paints there stays visible.
        m_probe->setGeometry(main + 1, 0, kProbeButtonWidth, height());
    }
}

void ThreadRecommendControl::paintEvent(QPaintEvent*)
{
    // Without the probe button there is nothing to divide, and the segment covers the whole width.
    if (m_autoProbe) {
        return;
    }
    // The divider between the two parts, in the border colour.
    const ThreadRecommendVisual visual =
        ThreadRecommendVisual::resolve(m_state, PelorandThemeContext::colorScheme(this));
    QPainter painter(this);
    painter.fillRect(QRect(mainWidth(), 0, 1, height()), visual.border);
}

void ThreadRecommendControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ThreadRecommendControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChangeEvent(event)) {
        // The values are unchanged, but the call gives the spinner its new colour and repaints the
        // parts. Since setState then sees no change of shape, the geometry is renewed separately
        // below: a new font can change the width of the label.
        setState(m_state, m_autoProbe);
        updateGeometry();
        place();
    }
}
