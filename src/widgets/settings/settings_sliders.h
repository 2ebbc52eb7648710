#pragma once

#include "theme/app_icons.h"

#include <QWidget>

class QLabel;
class QSlider;

// A font scale: the icon, the label and the value ("1.00x") in a row, the slider below it, from
// 0.85 to 1.35 in steps of 0.05.
class FontScaleSlider final : public QWidget {
    Q_OBJECT

public:
    FontScaleSlider(appIcons::Glyph icon, const QString& label, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLabel* valueLabel() const { return m_value; }

private:
    QSlider* m_slider;
    QLabel* m_value;
};

// An image width factor: the icon, the title and the value in a row, the description, then a
// slider over [minimum, maximum] in steps of 0.05; a value outside is shown clamped.
class ImageWidthFactorSlider final : public QWidget {
    Q_OBJECT

public:
    ImageWidthFactorSlider(appIcons::Glyph icon, const QString& title, const QString& description,
                           double minimum, double maximum, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLabel* valueLabel() const { return m_value; }
    // The steps between the ends; 0 when the range is narrower than one step.
    int divisions() const { return m_divisions; }

private:
    QSlider* m_slider;
    QLabel* m_value;
    int m_divisions;
};
