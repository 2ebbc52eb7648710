#pragma once

#include <QRect>

class QPainter;
struct ColorScheme;

// The outlined card of post elements and panels: a 1 px outline around a low surface, drawn
// inside the given rectangle with rounded corners.
void paintOutlinedCard(QPainter& painter, const QRect& rect, const ColorScheme& scheme,
                       double radius = 12);
