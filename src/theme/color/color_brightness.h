#pragma once

#include "theme/color/brightness.h"

#include <QColor>

// Whether text on this colour should be light or dark: the colour's relative luminance, with
// the usual contrast offset, against a fixed threshold (light colours get dark text).
Brightness estimateBrightnessForColor(const QColor& color);
