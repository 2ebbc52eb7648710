#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Shared looks of the poll views.
namespace voteStyle {

// The two sides of a two-sided poll.
enum class Tone { leading, trailing };

// How long a chosen or released option takes to change its look.
inline constexpr int kSelectionAnimationMs = 180;

// A share as a whole percentage, halves rounded up: 0.125 gives "13%".
QString percentText(double ratio);

// The colour of a side: the semantic vote tones of the theme.
QColor toneColor(const QWidget* widget, Tone tone);

// The colour between a (t = 0) and b (t = 1).
QColor mix(const QColor& a, const QColor& b, double t);

// The colour with this opacity (times its own).
QColor withOpacity(QColor color, double opacity);

} // namespace voteStyle
