#pragma once

#include "models/post/post_text_style.h"

#include <QTextCharFormat>

namespace postText {

// Gives a character format the text colour of its role and keeps colours the post asked for
// readable against the surface (or against the background the post asked for). Backgrounds
// are not set: the view paints them around the glyphs (see backgroundColor). Formats without
// any of these properties are left alone.
void applyColors(QTextCharFormat& format, const PostTextColors& colors);

// The background a range asks for (its role's or the post's own), invalid for none.
QColor backgroundColor(const QTextCharFormat& format, const PostTextColors& colors);

// Whether applyColors has anything to do for this format.
bool hasThemedColors(const QTextCharFormat& format);

// A colour close to the wanted one with enough contrast against the background.
QColor readableColor(const QColor& wanted, const QColor& background, const QColor& fallback);

} // namespace postText
