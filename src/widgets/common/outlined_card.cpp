#include "widgets/common/outlined_card.h"

#include "theme/color/color_scheme.h"

#include <QPainter>

void paintOutlinedCard(QPainter& painter, const QRect& rect, const ColorScheme& scheme,
                       double radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
