#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class ColorSwatchButton;
class QGridLayout;

// The Material Design palette: the primary hues on top, the shades of the current hue below.
// Choosing a hue shows its shades; choosing a shade emits colorPicked.
class MaterialPalettePicker final : public QWidget {
    Q_OBJECT

public:
    explicit MaterialPalettePicker(const QColor& selected, QWidget* parent = nullptr);

    int currentHue() const { return m_currentHue; }
    void showHue(int index);

Q_SIGNALS:
    void colorPicked(const QColor& color);

private:
    void rebuildShades();

    QColor m_selected;
    int m_currentHue = 0;
    QList<ColorSwatchButton*> m_hues;
    QGridLayout* m_shadeGrid = nullptr;
    QList<ColorSwatchButton*> m_shades;
};
