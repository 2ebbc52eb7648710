/*
 * Builds the text styles of the type roles from one constant table of metrics. material3() fills a
 * theme from that table, while scaled() and withColor() return changed copies and leave the theme
 * they are called on alone. Themes and table are indexed by the number of the role, so the order
 * of TextRole ties them together.
 */
#include "theme/text_theme.h"

namespace {

struct RoleMetrics {
    double size;
    double lineHeight;
    QFont::Weight weight;
    double letterSpacing;
};

// A row moved or added without the same change to TextRole gives roles the wrong metrics.
constexpr std::array<RoleMetrics, kTextRoleCount> kMaterial3 = {{
    {57, 64, QFont::Normal, -0.25}, // displayLarge
    {45, 52, QFont::Normal, 0},     // displayMedium
    {36, 44, QFont::Normal, 0},     // displaySmall
    {32, 40, QFont::Normal, 0},     // headlineLarge
    {28, 36, QFont::Normal, 0},     // headlineMedium
    {24, 32, QFont::Normal, 0},     // headlineSmall
    {22, 28, QFont::Normal, 0},     // titleLarge
    {16, 24, QFont::Medium, 0.15},  // titleMedium
    {14, 20, QFont::Medium, 0.1},   // titleSmall
    {16, 24, QFont::Normal, 0.5},   // bodyLarge
    {14, 20, QFont::Normal, 0.25},  // bodyMedium
    {12, 16, QFont::Normal, 0.4},   // bodySmall
    {14, 20, QFont::Medium, 0.1},   // labelLarge
    {12, 16, QFont::Medium, 0.5},   // labelMedium
    {11, 16, QFont::Medium, 0.5},   // labelSmall
}};

} // namespace

QFont TextStyle::font() const
{
    QFont font(fontFamily);
    // Sizes are logical pixels; points at 96 dpi keep fractional sizes such as 18.9.
    font.setPointSizeF(fontSize * 72.0 / 96.0);
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

TextTheme TextTheme::material3(const QString& family, const QColor& color)
{
    TextTheme theme;
    for (int i = 0; i < kTextRoleCount; ++i) {
        const RoleMetrics& metrics = kMaterial3[i];
        TextStyle& style = theme.m_styles[i];
        style.fontFamily = family;
        style.fontSize = metrics.size;
        style.weight = metrics.weight;
        style.letterSpacing = metrics.letterSpacing;
        // Kept as a ratio so that the line height follows a later change of size: bodyMedium has
        // 20 / 14, and at size 28 its lines are 40 high.
        style.height = metrics.lineHeight / metrics.size;
        style.color = color;
    }
    return theme;
}

double TextTheme::baseFontSize(TextRole role)
{
    return kMaterial3[static_cast<int>(role)].size;
}

TextTheme TextTheme::scaled(double titleScale, double contentScale, double metaScale) const
{
    TextTheme copy = *this;
    for (int i = 0; i < kTextRoleCount; ++i) {
        const auto role = static_cast<TextRole>(i);
        // Stays for the roles before bodyLarge; the comparisons below rely on the order of the
        // enum.
        double scale = titleScale;
        if (role >= TextRole::bodyLarge && role <= TextRole::bodySmall) {
            scale = contentScale;
        } else if (role >= TextRole::labelLarge) {
            scale = metaScale;
        }
        // Starts from the table, not from the copy's size, so repeated scaling does not compound:
        // bodyMedium at 1.5 is 21, and scaling that result by 1.5 gives 21 again. Letter spacing
        // stays unscaled.
        copy.m_styles[i].fontSize = baseFontSize(role) * scale;
    }
    return copy;
}

TextTheme TextTheme::withColor(const QColor& color) const
{
    TextTheme copy = *this;
    for (TextStyle& style : copy.m_styles) {
        style.color = color;
    }
    return copy;
}
