#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;

// The look shared by the chips of a reply's action row: stadium shapes 32 high with 12 of
// spacing at the sides, a state layer for hover and press, and a focus ring.
namespace actionChip {

inline constexpr int kHeight = 32;
inline constexpr int kPaddingX = 12;
inline constexpr double kBorderOpacity = 0.38;

struct Look {
    QColor fill;
    QColor content;
    // Transparent for none.
    QColor border = Qt::transparent;
};

// The default look: surface-container-highest, on-surface-variant, outline-variant at 38 %.
Look neutralLook(const QWidget* widget);

void paintStadium(QPainter& painter, const QRectF& box, const Look& look, bool hovered,
                  bool pressed, bool keyboardFocus, const QColor& focusColor);

// Label-medium in bold.
QFont labelFont(const QWidget* widget);

} // namespace actionChip
