#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Colours of post text that follow the theme. Documents keep the role of each coloured range,
// so a view can apply new colours when the theme changes.
struct PostTextColors {
    QColor text;
    QColor mutedText;
    QColor link;
    QColor codeBackground;
    // What the post is drawn on; colours the post asks for are kept readable against it.
    QColor surface;
    QColor tableBorder;
    QColor tableHeaderBackground;

    // Readable defaults on a light surface.
    static PostTextColors light();

    friend bool operator==(const PostTextColors&, const PostTextColors&) = default;
};

// The text settings a post is built with.
struct PostTextStyle {
    QString fontFamily;
    QStringList monospaceFamilies;
    double fontPixelSize = 15;
    // Line height as a multiple of the font size.
    double lineHeight = 1.6;
    PostTextColors colors = PostTextColors::light();
};
