/*
 * Paints one icon-and-label pill whose colours follow its selected and enabled states. Its width
 * comes from the same threadBottomBar functions that the bar uses to decide what fits, so the font
 * and spacing here must stay in step with them. A new look, theme or font renews both the size
 * hint and the picture.
 */
#include "widgets/thread/thread_bottom_action_pill.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/action_chip_painting.h"
#include "widgets/thread/thread_bottom_bar_layout.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

ThreadBottomActionPill::ThreadBottomActionPill(appIcons::Glyph icon, const QString& label,
                                               QWidget* parent)
    : HoverButton(parent)
    , m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ThreadBottomActionPill::setLook(appIcons::Glyph icon, const QString& label, bool selected)
{
    // The bar calls this at every relayout, so an unchanged look returns before it asks for a new
    // layout or repaint.
    if (icon == m_icon && label == text() && selected == m_selected) {
        return;
    }
    m_icon = icon;
    m_selected = selected;
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize ThreadBottomActionPill::sizeHint() const
{
    const QFont font =
        threadBottomBar::pillFont(PelorandThemeContext::font(this, TextRole::labelMedium));
    const double width = threadBottomBar::measurePillWidth(font, text());
    return {int(std::ceil(width)), threadBottomBar::kIconSize + 2 * threadBottomBar::kPillPadding};
}

void ThreadBottomActionPill::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    actionChip::Look look{scheme.surfaceContainerHighest, scheme.onSurfaceVariant};
    if (m_selected) {
        look = {scheme.primaryContainer, scheme.onPrimaryContainer};
    }
    // Comes after the selected colours on purpose: a disabled pill keeps its container colour and
    // only its content is dimmed.
    if (!isEnabled()) {
        look.content = withAlpha(scheme.onSurface, 0.38);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and press are masked here, so a disabled pill shows neither.
    const bool live = isEnabled();
    actionChip::paintStadium(painter, QRectF(rect()), look, live && isHovered(), live && isDown(),
                             hasKeyboardFocus(), scheme.primary);
    using namespace threadBottomBar;
    const double iconTop = (height() - kIconSize) / 2.0;
    appIcons::paint(painter, QRectF(kPillPadding, iconTop, kIconSize, kIconSize), m_icon,
                    look.content, kIconSize);
    painter.setFont(pillFont(PelorandThemeContext::font(this, TextRole::labelMedium)));
    painter.setPen(look.content);
    const double textLeft = kPillPadding + kIconSize + kIconGap;
    // At the hinted width this rectangle is 4 wider than the rounded-up text: 2 from the slack in
    // measurePillWidth and 2 taken from the right padding. That keeps the last character from
    // being cut.
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - kPillPadding + 2, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void ThreadBottomActionPill::changeEvent(QEvent* event)
{
    HoverButton::changeEvent(event);
    if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange) {
        // The size hint is measured from the theme's font, so a repaint alone would leave the old
        // width.
        updateGeometry();
        update();
    }
}
