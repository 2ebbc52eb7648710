/*
 * Paints a rounded background behind the panel's children, either through the shared card painter
 * or as a borderless fill. The colours are looked up in each paint, so a repaint is enough to show
 * a changed theme.
 */
#include "widgets/settings/settings_panel.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"

#include <QPainter>

SettingsPanel::SettingsPanel(Look look, double radius, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_radius(radius)
{}

void SettingsPanel::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::outlined) {
        paintOutlinedCard(painter, rect(), scheme, m_radius);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
