#pragma once

#include <QAbstractButton>
#include <QColor>

// A tappable colour: a circle (a hue) or a rounded square (a shade). A marked circle gets a
// ring, a marked square a check mark.
class ColorSwatchButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Shape { circle, roundedSquare };

    ColorSwatchButton(const QColor& color, Shape shape, int size, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_color;
    Shape m_shape;
    int m_size;
    bool m_marked = false;
    bool m_hovered = false;
};
