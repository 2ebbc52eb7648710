#pragma once

#include <QColor>

#include <functional>

class QEvent;
class QWidget;

// A new application theme reaches every widget as a palette and a style change, a preview
// scope as a palette change, and a new platform theme as a theme change.
bool isThemeChangeEvent(const QEvent* event);

// Runs apply now and again after every theme change that reaches the widget, for the parts a
// widget does not paint itself (fonts and colours of its labels, icons of its buttons). The
// changes of one theme switch run apply once, right after the switch: a new application style
// sheet re-polishes every widget in no fixed order and would put back the fonts and colours
// that an earlier run set. A widget that is hidden when the theme changes runs apply when it is
// shown again, before its first paint. The hook lives as long as the widget.
void followTheme(QWidget* widget, std::function<void()> apply);

// Gives a label (or any widget that draws text in its window text colour) a text colour.
void setTextColor(QWidget* label, const QColor& color);
