/*
 * Builds the panel that picks a thread's visibility and animates the switch inside it. A click on
 * a segment compares its option with m_visibility and emits a signal when they differ; nothing
 * moves until the owner answers with setVisibility, which changes the stored value, both labels
 * and the thumb together. The track paints the thumb and is the parent of both labels, so the
 * thumb lies beneath their text. Panel and track colours are read from the theme at paint time,
 * while applyStyle sets the fonts and colours of the two text lines.
 */
#include "widgets/composer/publish/visibility_selector.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/publish/visibility_option_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kPanelRadius = 28;
constexpr int kPanelPadding = 20;
constexpr int kTrackInset = 4;
constexpr int kSlideMs = 220;

} // namespace

// The switch's track with the sliding selection behind the two segments.
class VisibilitySwitchTrack final : public QWidget {
public:
    explicit VisibilitySwitchTrack(QWidget* parent)
        : QWidget(parent)
        , m_slide(new QVariantAnimation(this))
    {
        m_slide->setDuration(kSlideMs);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        // m_position is the one value paintEvent needs to place the thumb, so a step of the slide
        // is just a new position and a repaint.
        connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_position = value.toDouble();
            update();
        });
    }

    // 0 for the first segment, 1 for the second.
    void slideTo(double target)
    {
        // Stopped before anything else, so that a slide still running cannot overwrite a position
        // set directly below.
        m_slide->stop();
        // A hidden track jumps straight to the target; this is also how the constructor places the
        // thumb without a slide.
        if (!isVisible()) {
            m_position = target;
            update();
            return;
        }
        // Starting from the current position avoids a jump when the choice changes mid-slide:
        // caught at 0.6 and sent back to 0, the thumb runs from 0.6 to 0 over the full 220 ms.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on all sides keeps the 1 pixel outline within the widget.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withAlpha(scheme.outlineVariant, 0.55), 1));
        painter.setBrush(withAlpha(scheme.surfaceContainerHighest, 0.92));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

        // For a width of 308, half is (308 - 8) / 2 = 150: the thumb starts at x 4 for position 0
        // and at 154 for position 1, where it ends at 304, again 4 from the edge.
        const double half = (width() - 2.0 * kTrackInset) / 2;
        const QRectF thumb(kTrackInset + m_position * half, kTrackInset, half,
                           height() - 2.0 * kTrackInset);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.shadow, 0.10));
        painter.drawRoundedRect(thumb.translated(0, 1.5), thumb.height() / 2, thumb.height() / 2);
        painter.setBrush(scheme.primaryContainer);
        painter.drawRoundedRect(thumb, thumb.height() / 2, thumb.height() / 2);
    }

private:
    QVariantAnimation* m_slide;
    double m_position = 0;
};

VisibilitySelector::VisibilitySelector(ThreadPublishVisibility visibility, QWidget* parent)
    : QWidget(parent)
    , m_visibility(visibility)
{
    setObjectName(QStringLiteral("thread_publish_visibility_selector"));
    m_heading = new QLabel(QStringLiteral("可见性"), this);
    m_line = new QLabel(QStringLiteral("发送后的可见范围。"), this);
    m_line->setWordWrap(true);
    m_track = new VisibilitySwitchTrack(this);
    m_public = new VisibilityOptionLabel(appIcons::earth, QStringLiteral("公开可见"), m_track);
    m_public->setObjectName(QStringLiteral("thread_publish_visibility_public"));
    m_selfOnly = new VisibilityOptionLabel(appIcons::accountLockOutline,
                                           QStringLiteral("仅自己可见"), m_track);
    m_selfOnly->setObjectName(QStringLiteral("thread_publish_visibility_self_only"));

    auto* segments = new QHBoxLayout(m_track);
    // Margins equal to the thumb's inset, no spacing and equal stretch put the segments over the
    // two halves computed in the track's paintEvent. Change these values together with that code.
    segments->setContentsMargins(kTrackInset, kTrackInset, kTrackInset, kTrackInset);
    segments->setSpacing(0);
    segments->addWidget(m_public, 1);
    segments->addWidget(m_selfOnly, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelPadding, kPanelPadding - 4, kPanelPadding, kPanelPadding);
    layout->setSpacing(4);
    layout->addWidget(m_heading);
    layout->addWidget(m_line);
    layout->addSpacing(10);
    layout->addWidget(m_track);

    for (const ThreadPublishVisibility option :
         {ThreadPublishVisibility::publicVisible, ThreadPublishVisibility::selfOnly}) {
        // The option is captured by value because the loop variable is gone by the time of a
        // click.
        connect(this->option(option), &QAbstractButton::clicked, this, [this, option] {
            if (option != m_visibility) {
                Q_EMIT visibilityChosen(option);
            }
        });
    }
    // Set here directly: setVisibility would return at once, since m_visibility already holds this
    // value.
    m_public->setSelected(visibility == ThreadPublishVisibility::publicVisible);
    m_selfOnly->setSelected(visibility == ThreadPublishVisibility::selfOnly);
    m_track->slideTo(visibility == ThreadPublishVisibility::selfOnly ? 1 : 0);
    followTheme(this, [this] { applyStyle(); });
}

VisibilityOptionLabel* VisibilitySelector::option(ThreadPublishVisibility visibility) const
{
    // Any value other than selfOnly yields the public segment.
    return visibility == ThreadPublishVisibility::selfOnly ? m_selfOnly : m_public;
}

void VisibilitySelector::setVisibility(ThreadPublishVisibility visibility)
{
    // Setting the current value again leaves a running slide alone. No signal is emitted from this
    // method, so an owner may call it while handling visibilityChosen.
    if (visibility == m_visibility) {
        return;
    }
    m_visibility = visibility;
    m_public->setSelected(visibility == ThreadPublishVisibility::publicVisible);
    m_selfOnly->setSelected(visibility == ThreadPublishVisibility::selfOnly);
    m_track->slideTo(visibility == ThreadPublishVisibility::selfOnly ? 1 : 0);
}

void VisibilitySelector::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont heading = PelorandThemeContext::font(this, TextRole::titleMedium);
    heading.setWeight(QFont::Bold);
    m_heading->setFont(heading);
    setTextColor(m_heading, scheme.onSurface);
    m_line->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_line, scheme.onSurfaceVariant);
    update();
}

void VisibilitySelector::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, 0.55), 1));
    painter.setBrush(withAlpha(scheme.surfaceContainerHigh, 0.84));
    painter.drawRoundedRect(panel, kPanelRadius, kPanelRadius);
}
