/*
 * Paints the glyph over a fixed square, asking the colour role for its colour at each paint, so a
 * repaint uses the scheme in force at that moment.
 */
#include "widgets/common/glyph_icon.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

GlyphIcon::GlyphIcon(appIcons::Glyph glyph, int size, ColorRole color, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
}

void GlyphIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    appIcons::paint(painter, rect(), m_glyph, m_color(PelorandThemeContext::colorScheme(this)),
                    m_size);
}
