/*
 * Draws a clickable chip made of an icon and a count, and keeps a child spinner ready to stand
 * where the icon is drawn. Setters store a value and do work only when it differs; painting and
 * measuring then read the stored state and the current theme. Text and theme changes also announce
 * a new size, since the width follows the measured count.
 */
#include "widgets/thread/count_action_chip.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/action_chip_painting.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
constexpr double kSelectedBorderOpacity = 0.22;

// The one source of the chip's colours: the painting and the spinner both take theirs from here,
// so they agree in either state.
actionChip::Look chipLook(const QWidget* widget, bool selected)
{
    if (!selected) {
        return actionChip::neutralLook(widget);
    }
    const ColorScheme scheme = PelorandThemeContext::colorScheme(widget);
    return {scheme.tertiaryContainer, scheme.onTertiaryContainer,
            withAlpha(scheme.tertiary, kSelectedBorderOpacity)};
}

} // namespace

CountActionChip::CountActionChip(appIcons::Glyph glyph, QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
    , m_spinner(new CircularSpinner(kIconSize, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->setStrokeWidth(2);
    // The same place paintEvent gives the icon while the chip has its hinted height, so turning
    // busy moves nothing.
    m_spinner->move(actionChip::kPaddingX, (actionChip::kHeight - kIconSize) / 2);
    updateSpinner();
}

void CountActionChip::setGlyph(appIcons::Glyph glyph)
{
    if (glyph != m_glyph) {
        m_glyph = glyph;
        update();
    }
}

void CountActionChip::setCountText(const QString& text)
{
    if (text != m_countText) {
        m_countText = text;
        // The size policy is fixed, so a longer count gets its room only once the layout asks for
        // the new hint.
        updateGeometry();
        update();
    }
}

void CountActionChip::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        // The content colour depends on the selection, and the spinner holds its own copy of it.
        updateSpinner();
        update();
    }
}

void CountActionChip::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        updateSpinner();
        update();
    }
}

void CountActionChip::updateSpinner()
{
    m_spinner->setColor(chipLook(this, m_selected).content);
    m_spinner->setVisible(m_busy);
}

QSize CountActionChip::sizeHint() const
{
    // Measured with the font paintEvent sets; a different one would cut the count off or leave a
    // gap.
    const int text = QFontMetrics(actionChip::labelFont(this)).horizontalAdvance(m_countText);
    return {2 * actionChip::kPaddingX + kIconSize + kIconGap + text, actionChip::kHeight};
}

void CountActionChip::paintEvent(QPaintEvent*)
{
    const actionChip::Look look = chipLook(this, m_selected);
    QPainter painter(this);
    actionChip::paintStadium(painter, QRectF(rect()), look, isHovered(), isDown(),
                             hasKeyboardFocus(), PelorandThemeContext::colorScheme(this).primary);
    const QRectF icon(actionChip::kPaddingX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    if (!m_busy) {
        appIcons::paint(painter, icon, m_glyph, look.content, kIconSize);
    }
    painter.setFont(actionChip::labelFont(this));
    painter.setPen(look.content);
    const double textLeft = icon.right() + kIconGap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_countText);
}

void CountActionChip::changeEvent(QEvent* event)
{
    if (isThemeChangeEvent(event)) {
        // The spinner's colour was set from the old theme, and the label font may now measure
        // differently.
        updateSpinner();
        updateGeometry();
    }
    HoverButton::changeEvent(event);
}
