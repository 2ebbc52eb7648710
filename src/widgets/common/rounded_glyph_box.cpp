/*
 * Paints one icon in the middle of a filled rounded square, whose size is fixed in the constructor
 * while its colours are looked up at each paint.
 */
#include "widgets/common/rounded_glyph_box.h"

#include "theme/pelorand_theme_context.h"

#include <QPainter>

RoundedGlyphBox::RoundedGlyphBox(appIcons::Glyph glyph, const QString& tooltip, Look look,
                                 QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_look(look)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(look.boxSize, look.boxSize);
}

void RoundedGlyphBox::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The look names members of ColorScheme rather than colours, so the box follows the current
    // scheme.
    painter.setBrush(scheme.*m_look.fill);
    painter.drawRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    appIcons::paint(painter, QRectF(rect()), m_glyph, scheme.*m_look.ink, m_look.iconSize);
}
