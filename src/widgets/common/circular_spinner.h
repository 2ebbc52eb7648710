#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// The Material indeterminate circular progress indicator: an arc in the theme's primary colour
// that grows and shrinks while it turns. It runs only while shown.
class CircularSpinner final : public QWidget {
    Q_OBJECT

public:
    // One run of the phase from 0 to 1: four grow-and-shrink cycles and five turns.
    static constexpr int kPeriodMs = 4 * 1333;

    explicit CircularSpinner(int diameter = 40, QWidget* parent = nullptr);

    bool isSpinning() const;

    // The arc's width; by default 4 from a diameter of 32 on, else 3.
    void setStrokeWidth(double width);
    // The arc's colour; an invalid colour follows the theme's primary colour (the default).
    void setColor(const QColor& color);

    // Draws the arc at a phase from 0 to 1 inside box, for other widgets that show the same
    // motion.
    static void paintArc(QPainter& painter, const QRectF& box, double phase, const QColor& color,
                         double strokeWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_animation;
    double m_strokeWidth;
    QColor m_color;
};
