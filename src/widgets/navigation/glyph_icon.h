#pragma once

#include "theme/color/color_scheme.h"

#include <QWidget>

#include <functional>

// One icon glyph in a colour of the current theme.
class GlyphIcon final : public QWidget {
    Q_OBJECT

public:
    using ColorRole = std::function<QColor(const ColorScheme&)>;

    GlyphIcon(char16_t glyph, int size, ColorRole color, QWidget* parent = nullptr);

    char16_t glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_glyph;
    int m_size;
    ColorRole m_color;
};
