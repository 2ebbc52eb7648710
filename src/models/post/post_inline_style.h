#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

// The few declarations of a "style" attribute that post text honours. Anything else, and any
// value that does not parse, is ignored.
struct PostInlineStyle {
    std::optional<QColor> color;
    // A transparent background counts as none.
    std::optional<QColor> background;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    // Font size: either absolute (logical pixels) or relative to the surrounding text.
    std::optional<double> fontPixelSize;
    std::optional<double> fontScale;
    std::optional<Qt::Alignment> alignment;

    bool isEmpty() const;
};

PostInlineStyle parsePostInlineStyle(QStringView style);

// A CSS colour: a name, #rgb, #rrggbb, #rrggbbaa, rgb() or rgba(). None for anything else.
std::optional<QColor> parseCssColor(QStringView value);
