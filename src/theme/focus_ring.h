#pragma once

#include <QColor>
#include <QRectF>

class QApplication;
class QFocusEvent;
class QPainter;
class QPainterPath;
class QWidget;

// The ring that marks the control holding the keyboard focus: a line 2 wide inside the
// control's own shape, in the theme's primary colour (white over pictures and video). Every
// custom-painted control and the style's buttons draw it through here, and only while the focus
// came from the keyboard.
namespace focusRing {

inline constexpr double kWidth = 2;

// Along a rounded rectangle: box is the control's shape and radius its corner radius (half the
// height for a stadium); the ring is drawn just inside it.
void paint(QPainter& painter, const QRectF& box, double radius, const QColor& color);
// Just inside a round control's box.
void paintRound(QPainter& painter, const QRectF& box, const QColor& color);
// Along any other shape, centred on its outline.
void paint(QPainter& painter, const QPainterPath& shape, const QColor& color);

// Whether the focus the widget is getting came from the user's Tab key: the reason alone also
// covers focus that moved on because the focused widget was hidden (a page closing), which must
// not show a ring; Qt marks the window only while the Tab key moves the focus.
bool cameFromKeyboard(const QWidget& widget, const QFocusEvent& event);

// Whether a control that takes focus only from the Tab key shows its ring now: it has the focus
// and the window is keyboard driven (a page closing also moves such focus on).
bool showsFor(const QWidget& widget);

// Makes a mouse press end the window's keyboard-driven state, which Qt itself keeps until the
// window closes; installed once with the program's style.
void watchPointerPresses(QApplication& app);

} // namespace focusRing
