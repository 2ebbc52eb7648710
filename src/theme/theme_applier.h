#pragma once

#include "theme/app_theme.h"

#include <memory>

class QApplication;

// Makes the theme the application's: Fusion with Material check boxes, the palette, the
// body font, the style sheet, and the theme that PelorandThemeContext hands to views. What is on
// screen is restyled at once, hidden widgets as they are shown again (ThemeRestyler).
void applyAppTheme(QApplication& app, std::shared_ptr<const AppTheme> theme);
