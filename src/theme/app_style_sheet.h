#pragma once

#include <QString>

struct AppTheme;

// The one application style sheet: Material 3 looks for the standard widgets.
QString buildAppStyleSheet(const AppTheme& theme);
