/*
 * Maps the theme's colour scheme onto the roles of a Qt palette and supplies the two colour
 * operations used for hover, press and disabled looks. The palette is built in two passes: roles
 * are first set for all colour groups, then some are replaced for the disabled group. The order
 * matters, as setting a role for all groups would overwrite its disabled colour.
 */
#include "theme/app_palette.h"

#include "theme/app_theme.h"
#include "theme/state_layer.h"

QColor blendOver(const QColor& base, const QColor& over, double opacity)
{
    // From 100 towards 200 at opacity 0.08 gives 108. The result keeps the base's alpha, and the
    // alpha of the colour on top is ignored.
    const auto mix = [opacity](int b, int o) { return qRound(b + (o - b) * opacity); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()), base.alpha());
}

QColor withAlpha(const QColor& color, double opacity)
{
    QColor copy = color;
    // Replaces the alpha instead of scaling it: at 0.38 the result has alpha 97 even if the colour
    // was translucent before.
    copy.setAlphaF(static_cast<float>(opacity));
    return copy;
}

QPalette buildAppPalette(const AppTheme& theme)
{
    const ColorScheme& s = theme.colorScheme;
    QPalette p;
    const auto setAll = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, s.surface);
    setAll(QPalette::WindowText, s.onSurface);
    setAll(QPalette::Base, s.surface);
    setAll(QPalette::AlternateBase, s.surfaceContainerLow);
    setAll(QPalette::Text, s.onSurface);
    setAll(QPalette::PlaceholderText, s.onSurfaceVariant);
    setAll(QPalette::Button, s.surfaceContainerHigh);
    setAll(QPalette::ButtonText, s.onSurface);
    setAll(QPalette::BrightText, s.error);
    setAll(QPalette::ToolTipBase, s.inverseSurface);
    setAll(QPalette::ToolTipText, s.onInverseSurface);
    setAll(QPalette::Highlight, s.primary);
    setAll(QPalette::HighlightedText, s.onPrimary);
    setAll(QPalette::Link, s.primary);
    setAll(QPalette::LinkVisited, s.tertiary);
    setAll(QPalette::Light, s.surfaceContainerLowest);
    setAll(QPalette::Midlight, s.surfaceContainerLow);
    setAll(QPalette::Mid, s.outlineVariant);
    setAll(QPalette::Dark, s.outline);
    setAll(QPalette::Shadow, s.shadow);

    // Stays translucent, so disabled text takes on some of whatever background it is drawn on.
    const QColor disabledText = withAlpha(s.onSurface, 0.38);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    p.setColor(QPalette::Disabled, QPalette::Button,
               withAlpha(s.onSurface, stateLayer::disabledContainerOpacity));
    p.setColor(QPalette::Disabled, QPalette::Highlight,
               withAlpha(s.onSurface, stateLayer::disabledContainerOpacity));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}
