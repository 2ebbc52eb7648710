#pragma once

#include "theme/app_theme.h"
#include "theme/pelorand_semantic_colors.h"

#include <QFont>

#include <memory>

class QWidget;

// Where views read the current theme: the theme set on the nearest ancestor (a preview
// scope), else the application's theme, else the default light theme.
class PelorandThemeContext {
public:
    static std::shared_ptr<const AppTheme> theme(const QWidget* widget);
    static ColorScheme colorScheme(const QWidget* widget);
    // The theme's PelorandSemanticColors, or the ones derived from its scheme when it has none.
    static PelorandSemanticColors semanticColors(const QWidget* widget);
    static TextStyle textStyle(const QWidget* widget, TextRole role);
    static QFont font(const QWidget* widget, TextRole role);

    // Gives a widget and its children their own theme; nullptr removes it again.
    static void setTheme(QWidget* scope, std::shared_ptr<const AppTheme> theme);
    static void setApplicationTheme(std::shared_ptr<const AppTheme> theme);
};
