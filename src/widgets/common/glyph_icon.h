/*
 * Declares a square widget that stores a function from scheme to colour instead of a colour.
 */
#pragma once

#include "theme/app_icons.h"
#include "theme/color/color_scheme.h"

#include <QWidget>

#include <functional>

// One icon glyph in a colour of the current theme.
class GlyphIcon final : public QWidget {
    Q_OBJECT

public:
    using ColorRole = std::function<QColor(const ColorScheme&)>;

    GlyphIcon(appIcons::Glyph glyph, int size, ColorRole color, QWidget* parent = nullptr);

    appIcons::Glyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    int m_size;
    // Must hold a callable: calling an empty std::function throws at the first paint.
    ColorRole m_color;
};
