#pragma once

#include "models/post/post_text_style.h"
#include "theme/text_theme.h"

class QWidget;

// Post text colours and settings from the theme that reaches a widget.
namespace postTextTheme {

PostTextColors colors(const QWidget* widget);

// The base style of post text: the family and size of the text style (body text of the theme
// when it has none), the program's monospace family for code.
PostTextStyle style(const QWidget* widget, const TextStyle& textStyle);

} // namespace postTextTheme
