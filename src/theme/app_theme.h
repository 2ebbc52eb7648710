#pragma once

#include "theme/color/brightness.h"
#include "theme/color/color_scheme.h"
#include "theme/text_theme.h"
#include "theme/theme_extension.h"

#include <QColor>
#include <QMargins>
#include <QString>

#include <memory>
#include <vector>

// The values of the user settings that a theme is built from.
struct AppThemeInput {
    QColor seedColor = QColor::fromRgba(0xFF0B6E4F);
    double titleFontScale = 1.0;
    double contentFontScale = 1.0;
    double metaFontScale = 1.0;

    bool operator==(const AppThemeInput& other) const = default;
};

struct SnackBarThemeData {
    bool floating = true;
    int width = 480;
    QMargins margin{16, 0, 16, 12};
};

// A complete Material 3 theme. Themes are values: rebuilt, never changed.
struct AppTheme {
    Brightness brightness = Brightness::light;
    QString fontFamily;
    ColorScheme colorScheme;
    // Text on surfaces, and text on the primary colour.
    TextTheme textTheme;
    TextTheme primaryTextTheme;
    SnackBarThemeData snackBarTheme;
    std::vector<std::shared_ptr<const ThemeExtension>> extensions;

    template <typename T>
    const T* extension() const
    {
        for (const auto& entry : extensions) {
            if (const auto* found = dynamic_cast<const T*>(entry.get())) {
                return found;
            }
        }
        return nullptr;
    }
};

AppTheme buildAppTheme(const AppThemeInput& input, Brightness brightness);
