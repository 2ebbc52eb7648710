#pragma once

#include <QColor>
#include <QPalette>

struct AppTheme;

QPalette buildAppPalette(const AppTheme& theme);

// The colour seen when `over` is drawn on `base` with the given opacity (state layers).
QColor blendOver(const QColor& base, const QColor& over, double opacity);
// The same colour with another opacity.
QColor withAlpha(const QColor& color, double opacity);
