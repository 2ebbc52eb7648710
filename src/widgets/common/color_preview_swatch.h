#pragma once

#include <QColor>
#include <QWidget>

// A rounded square showing a colour; see-through colours show a checkerboard behind them.
class ColorPreviewSwatch final : public QWidget {
    Q_OBJECT

public:
    explicit ColorPreviewSwatch(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
