#pragma once

#include <QColor>
#include <QWidget>

// The current theme colour as a small filled circle with a thin outline.
class ThemeColorPreviewDot final : public QWidget {
    Q_OBJECT

public:
    explicit ThemeColorPreviewDot(const QColor& color, int diameter = 18,
                                  QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The outline's colour; the scheme's outline-variant at 50 % when not set.
    void setOutlineColor(const QColor& color);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_outline;
    int m_diameter;
};
