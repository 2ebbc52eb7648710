/*
 * Derives the colours and base style of post text from the theme that applies to a widget. The
 * style starts from the theme's values, and the given text style replaces the family, size and
 * text colour where it sets them.
 */
#include "widgets/post/post_text_theme.h"

#include "theme/app_fonts.h"
#include "theme/pelorand_theme_context.h"

#include <algorithm>

namespace postTextTheme {

namespace {

// A lower bound, not a fixed value: a text style with height 1.5 gets 1.7, one with 2.0 keeps 2.0.
constexpr double kReadingLineHeight = 1.7;

} // namespace

PostTextColors colors(const QWidget* widget)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(widget);
    PostTextColors colors;
    colors.text = scheme.onSurface;
    colors.mutedText = scheme.onSurfaceVariant;
    colors.link = scheme.primary;
    colors.codeBackground = scheme.surfaceContainerHighest;
    colors.surface = scheme.surface;
    colors.tableBorder = scheme.outlineVariant;
    colors.tableHeaderBackground = scheme.surfaceContainerHighest;
    return colors;
}

PostTextStyle style(const QWidget* widget, const TextStyle& textStyle)
{
    const TextStyle body = PelorandThemeContext::textStyle(widget, TextRole::bodyLarge);
    PostTextStyle style;
    // The family is looked up in three steps: the given style, the theme's body text, then the
    // application's text font.
    style.fontFamily = textStyle.fontFamily.isEmpty() ? body.fontFamily : textStyle.fontFamily;
    if (style.fontFamily.isEmpty()) {
        style.fontFamily = appFonts::textFamily();
    }
    style.fontPixelSize = textStyle.fontSize > 0 ? textStyle.fontSize : body.fontSize;
    // Chinese text reads better with more room between lines than the type scale gives.
    style.lineHeight = std::max(textStyle.height, kReadingLineHeight);
    style.monospaceFamilies = {QStringLiteral("Noto Sans Mono CJK SC"),
                               QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas"),
                               QStringLiteral("monospace")};
    style.colors = colors(widget);
    if (textStyle.color.isValid()) {
        style.colors.text = textStyle.color;
    }
    return style;
}

} // namespace postTextTheme
