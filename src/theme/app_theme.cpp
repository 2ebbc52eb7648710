/*
 * Turns the user's settings and a brightness into a finished theme value; the colour scheme comes
 * first because the text colours and the semantic colour extension are derived from it.
 */
#include "theme/app_theme.h"

#include "theme/app_fonts.h"
#include "theme/pelorand_semantic_colors.h"

AppTheme buildAppTheme(const AppThemeInput& input, Brightness brightness)
{
    AppTheme theme;
    theme.brightness = brightness;
    theme.colorScheme = ColorScheme::fromSeed(input.seedColor, brightness);
    theme.fontFamily = appFonts::textFamily();

    const TextTheme base =
        TextTheme::material3(theme.fontFamily, theme.colorScheme.onSurface)
            .scaled(input.titleFontScale, input.contentFontScale, input.metaFontScale);
    theme.textTheme = base;
    theme.primaryTextTheme = base.withColor(theme.colorScheme.onPrimary);

    theme.snackBarTheme = SnackBarThemeData{};
    // Held through a shared pointer to const, so copies of the theme share one unchanging
    // extension object.
    theme.extensions.push_back(std::make_shared<const PelorandSemanticColors>(
        PelorandSemanticColors::fromScheme(theme.colorScheme)));
    return theme;
}
