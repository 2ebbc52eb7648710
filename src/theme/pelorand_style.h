#pragma once

#include <QProxyStyle>

// Fusion with Material 3 check boxes, radio buttons and switches (check boxes whose
// "switch" property is true), painted from the palette, and the program's focus ring for the
// controls the style draws.
class PelorandStyle final : public QProxyStyle {
    Q_OBJECT

public:
    PelorandStyle();

    using QProxyStyle::polish;
    // Also lets the theme's style sheets know of the widget.
    void polish(QWidget* widget) override;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    static bool isSwitch(const QWidget* widget);

private:
    void drawFocusRing(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawCheckBox(const QStyleOption* option, QPainter* painter) const;
    void drawSwitch(const QStyleOption* option, QPainter* painter) const;
    void drawRadio(const QStyleOption* option, QPainter* painter) const;
};
