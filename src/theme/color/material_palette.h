#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One hue of the Material Design colour palette with its shades 50..900 and accents.
struct MaterialSwatch {
    QString name;         // lower case without blanks: "deeppurple"
    QColor primary;       // the 500 shade
    QList<QColor> shades; // 50, 100, ..., 900, then A100, A200, A400, A700 where present
};

namespace materialPalette {

// The nineteen primary hues, red to blue grey.
const QList<MaterialSwatch>& swatches();

} // namespace materialPalette
