/*
 * Fills in the visible text colour of a character format from the theme roles and the post's own
 * colours stored in its properties. applyColors first settles what lies behind the text, then
 * picks a foreground and lets readableColor adjust it until the contrast suffices. The stored
 * properties are only read, never overwritten, so the same format can be coloured again with
 * another palette.
 */
#include "models/post/post_text_colors.h"

#include "models/post/post_text_format.h"

#include <QBrush>

#include <algorithm>
#include <cmath>

namespace {

// The WCAG AA contrast ratio for normal-sized text.
constexpr double kMinimumContrast = 4.5;

// Undoes the sRGB transfer curve, since luminance has to be summed from linear light.
double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Symmetric in its arguments: 1 for equal colours, up to 1.05 / 0.05 = 21 for black and white.
// Alpha is ignored, so translucent colours must be flattened first.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Blends a translucent colour over an opaque background. With alpha 0.5, black on white becomes
// mid grey.
QColor flattened(const QColor& color, const QColor& background)
{
    if (color.alpha() == 255) {
        return color;
    }
    const double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + background.redF() * (1 - a)),
                            float(color.greenF() * a + background.greenF() * (1 - a)),
                            float(color.blueF() * a + background.blueF() * (1 - a)));
}

// For code, the flag chooses between the box colour and ordinary text colour. The none role gives
// an invalid colour, which callers treat as no colour.
QColor roleColor(const PostTextColors& colors, postText::ColorRole role, bool background)
{
    switch (role) {
    case postText::ColorRole::link:
        return colors.link;
    case postText::ColorRole::code:
        return background ? colors.codeBackground : colors.text;
    case postText::ColorRole::muted:
        return colors.mutedText;
    case postText::ColorRole::none:
        break;
    }
    return {};
}

postText::ColorRole roleOf(const QTextCharFormat& format, int property)
{
    return static_cast<postText::ColorRole>(format.intProperty(property));
}

} // namespace

PostTextColors PostTextColors::light()
{
    PostTextColors colors;
    colors.text = QColor(0x1b, 0x1b, 0x1f);
    colors.mutedText = QColor(0x46, 0x46, 0x4f);
    colors.link = QColor(0x3f, 0x51, 0xb5);
    colors.codeBackground = QColor(0xec, 0xed, 0xf4);
    colors.surface = QColor(0xfb, 0xf8, 0xff);
    colors.tableBorder = QColor(0xc7, 0xc5, 0xd0);
    colors.tableHeaderBackground = QColor(0xf0, 0xef, 0xf7);
    return colors;
}

namespace postText {

QColor readableColor(const QColor& wanted, const QColor& background, const QColor& fallback)
{
    const QColor color = flattened(wanted, background);
    if (contrast(color, background) >= kMinimumContrast) {
        return color;
    }
    // Move the lightness away from the background's until the contrast is enough.
    const bool darkBackground = luminance(background) < 0.18;
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    color.getHslF(&hue, &saturation, &lightness);
    for (int step = 1; step <= 10; ++step) {
        // Each step covers a tenth of the way to white or black, so a lightness of 0.5 goes 0.55,
        // 0.6 and so on, or 0.45, 0.4. The first that passes stays closest to the wanted colour.
        const float l = darkBackground ? lightness + (1 - lightness) * float(step) / 10
                                       : lightness * (1 - float(step) / 10);
        const QColor candidate = QColor::fromHslF(hue, saturation, std::clamp(l, 0.0f, 1.0f));
        if (contrast(candidate, background) >= kMinimumContrast) {
            return candidate;
        }
    }
    return fallback;
}

bool hasThemedColors(const QTextCharFormat& format)
{
    return format.hasProperty(foregroundRole) || format.hasProperty(backgroundRole) ||
           format.hasProperty(authorForeground) || format.hasProperty(authorBackground);
}

QColor backgroundColor(const QTextCharFormat& format, const PostTextColors& colors)
{
    // The post's own background wins over a role's, and is flattened so that contrast is measured
    // against an opaque colour.
    if (format.hasProperty(authorBackground)) {
        return flattened(format.colorProperty(authorBackground), colors.surface);
    }
    if (format.hasProperty(backgroundRole)) {
        return roleColor(colors, roleOf(format, backgroundRole), true);
    }
    return {};
}

void applyColors(QTextCharFormat& format, const PostTextColors& colors)
{
    if (!hasThemedColors(format)) {
        return;
    }
    const QColor background = backgroundColor(format, colors);
    const QColor behind = background.isValid() ? background : colors.surface;

    // Order of precedence: the post's text colour, then the role's, then a colour chosen only
    // because the post set a background.
    QColor foreground;
    if (format.hasProperty(authorForeground)) {
        foreground = readableColor(format.colorProperty(authorForeground), behind, colors.text);
    } else if (format.hasProperty(foregroundRole)) {
        foreground = readableColor(roleColor(colors, roleOf(format, foregroundRole), false), behind,
                                   colors.text);
    } else if (format.hasProperty(authorBackground)) {
        // Text on a background the post chose: whichever of dark or light reads on it.
        foreground = luminance(behind) > 0.35 ? QColor(0x1b, 0x1b, 0x1f) : QColor(0xf4, 0xf4, 0xf8);
    }
    if (foreground.isValid()) {
        format.setForeground(foreground);
    } else {
        // With a background role alone, any earlier foreground is dropped and the text takes the
        // default colour.
        format.clearForeground();
    }
}

} // namespace postText
