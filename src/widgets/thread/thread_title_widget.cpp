/*
 * Lays out and paints a header with a back button, a title and an optional page line, and fades
 * its colours between themes. setValues fills the labels and switches between the two heights. The
 * fade rests on m_from, m_to and m_progress: followThemeColors sets them, the animation advances
 * the progress, and shownColors blends them for painting and for the colour getters. At rest the
 * progress is 1 and both colour sets are equal.
 */
#include "widgets/thread/thread_title_widget.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/theme_hook.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kSinglePageHeight = 64;
constexpr int kPagedHeight = 72;
constexpr int kBackSize = 40;

} // namespace

// A compact icon button: the arrow on a circle that shows on hover.
class ThreadTitleBackButton final : public HoverButton {
public:
    explicit ThreadTitleBackButton(QWidget* parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("thread-title-back-button"));
        setToolTip(QStringLiteral("返回"));
        setAccessibleName(QStringLiteral("返回"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kBackSize, kBackSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, stateLayer::opacity(isDown())));
            // Two pixels are left free on each side, so the circle is 36 wide in the 40 pixel
            // button.
            painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        if (hasKeyboardFocus()) {
            focusRing::paintRound(painter, QRectF(rect()), scheme.primary);
        }
        appIcons::paint(painter, rect(), appIcons::arrowLeft, scheme.onSurface, 22);
    }
};

ThreadTitleWidget::ThreadTitleWidget(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_back(new ThreadTitleBackButton(this))
    , m_title(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 1, this))
    , m_pageLine(new ClampedLabel(TextRole::labelMedium, &ColorScheme::onSurfaceVariant, 1, this))
    , m_colorAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("thread-title-header"));
    m_title->setObjectName(QStringLiteral("thread-title-text"));
    m_title->setWeight(QFont::Bold);
    m_pageLine->setObjectName(QStringLiteral("thread-title-page-line"));
    // The stretches above and below keep the lines vertically centred; a hidden page line takes no
    // room, so a lone title is centred too.
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_pageLine);
    texts->addStretch(1);
    m_row->setSpacing(4);
    m_row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_row->addLayout(texts, 1);
    connect(m_back, &QAbstractButton::clicked, this, &ThreadTitleWidget::backRequested);
    // Both ends start at the current theme, so the header first appears in its final colours
    // without a fade.
    m_to = themeColors();
    m_from = m_to;
    // The animation yields a plain fraction from 0 to 1, and shownColors does the blending, so one
    // animation drives both the background and the border.
    m_colorAnimation->setStartValue(0.0);
    m_colorAnimation->setEndValue(1.0);
    m_colorAnimation->setDuration(kColorAnimationMs);
    m_colorAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_colorAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                m_progress = value.toDouble();
                update();
            });
    connect(m_colorAnimation, &QVariantAnimation::finished, this, [this] {
        m_progress = 1.0;
        m_from = m_to;
        update();
    });
    setValues(QString(), 1, 1);
}

// Any total of 1 or less counts as a single page and hides the page line. Page 3 of 12 gives "第3页
// / 共12页". The total is stored first because the size hints read it, and updateGeometry then makes
// the parent layout ask for them again.
void ThreadTitleWidget::setValues(const QString& title, int currentPage, int totalPages)
{
    m_totalPages = totalPages;
    const bool paged = totalPages > 1;
    m_row->setContentsMargins(8, paged ? 8 : 10, 16, 8);
    m_title->setDisplayText(text::singleLine(title));
    m_pageLine->setDisplayText(
        paged ? QStringLiteral("第%1页 / 共%2页").arg(currentPage).arg(totalPages) : QString());
    m_pageLine->setVisible(paged);
    setMinimumHeight(paged ? kPagedHeight : kSinglePageHeight);
    updateGeometry();
}

QString ThreadTitleWidget::title() const
{
    return m_title->text();
}

QString ThreadTitleWidget::pageLine() const
{
    // isVisibleTo ignores whether the header itself is on screen, so the page line can be read
    // before the window is shown.
    return m_pageLine->isVisibleTo(this) ? m_pageLine->text() : QString();
}

QSize ThreadTitleWidget::sizeHint() const
{
    return {320, m_totalPages > 1 ? kPagedHeight : kSinglePageHeight};
}

QSize ThreadTitleWidget::minimumSizeHint() const
{
    // The 24 are the left and right margins of 8 and 16; the texts add nothing to the minimum
    // width.
    return {kBackSize + 24, m_totalPages > 1 ? kPagedHeight : kSinglePageHeight};
}

QColor ThreadTitleWidget::backgroundColor() const
{
    return shownColors().background;
}

QColor ThreadTitleWidget::borderColor() const
{
    // The opacity must match the one paintEvent uses for the bottom line, or this getter would no
    // longer report the painted colour.
    return withAlpha(shownColors().outline, 0.5);
}

bool ThreadTitleWidget::isAnimatingColors() const
{
    return m_colorAnimation->state() == QAbstractAnimation::Running;
}

ThreadTitleWidget::Colors ThreadTitleWidget::themeColors() const
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    return {scheme.surface, scheme.outlineVariant};
}

ThreadTitleWidget::Colors ThreadTitleWidget::shownColors() const
{
    // Finished fades return the target itself, with no rounding from blending. The easing is
    // linear, so 50 of the 200 ms give a progress of 0.25.
    if (m_progress >= 1.0) {
        return m_to;
    }
    return {blendOver(m_from.background, m_to.background, m_progress),
            blendOver(m_from.outline, m_to.outline, m_progress)};
}

void ThreadTitleWidget::followThemeColors()
{
    const Colors target = themeColors();
    // Compared with the target and not with the colours shown now, so a repeated theme event
    // during a fade does not restart it.
    if (target.background == m_to.background && target.outline == m_to.outline) {
        return;
    }
    // A change during the animation starts from the colours shown at that moment.
    m_from = shownColors();
    // Must come after m_from is taken, because shownColors still needs the old target.
    m_to = target;
    // Stopping midway does not emit finished, so the handler that sets the progress to 1 does not
    // run here.
    m_colorAnimation->stop();
    if (isVisible()) {
        // Reset before the start, since the old progress belongs to the previous pair of colours.
        // A hidden header skips the fade and takes the new colours at once.
        m_progress = 0.0;
        m_colorAnimation->start();
    } else {
        m_progress = 1.0;
        m_from = m_to;
    }
    update();
}

void ThreadTitleWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChangeEvent(event)) {
        followThemeColors();
    }
}

void ThreadTitleWidget::paintEvent(QPaintEvent*)
{
    const Colors colors = shownColors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.background);
    // The border is the bottom pixel row, half transparent over the background painted just
    // before.
    painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(colors.outline, 0.5));
}
