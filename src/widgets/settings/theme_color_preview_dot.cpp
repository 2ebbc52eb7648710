/*
 * Paints a colour circle with a thin outline and lets mouse events pass to the widget beneath. The
 * setters ask for a repaint when the colour really changes.
 */
#include "widgets/settings/theme_color_preview_dot.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

ThemeColorPreviewDot::ThemeColorPreviewDot(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThemeColorPreviewDot::setColor(const QColor& color)
{
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void ThemeColorPreviewDot::setOutlineColor(const QColor& color)
{
    if (color != m_outline) {
        m_outline = color;
        update();
    }
}

void ThemeColorPreviewDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid colour means that no outline was set. The fallback is looked up at each paint, so
    // it uses the scheme then in force.
    const QColor outline =
        m_outline.isValid()
            ? m_outline
            : withAlpha(PelorandThemeContext::colorScheme(this).outlineVariant, 0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(m_color);
    // The half-pixel inset keeps the 1 px outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
