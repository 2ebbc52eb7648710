#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A saturation/value area over a hue track, without alpha. User changes emit colorChanged;
// setColor does not.
class HsvColorPicker final : public QWidget {
    Q_OBJECT

public:
    explicit HsvColorPicker(QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);

    // Where the area and the hue track are drawn.
    QRect areaRect() const;
    QRect hueRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { none, area, hue };

    void dragTo(const QPointF& position);
    void changed();
    const QImage& areaImage();

    double m_hue = 0;        // 0..360
    double m_saturation = 0; // 0..1
    double m_value = 0;      // 0..1
    Drag m_drag = Drag::none;
    QImage m_areaImage;
    double m_areaImageHue = -1;
};
