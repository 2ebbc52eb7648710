/*
 * Builds a grid of round hue buttons once, and under it a grid of shade buttons that is thrown
 * away and rebuilt on each change of hue. A hue click goes through showHue, which moves the mark,
 * stores the index in m_currentHue and has rebuildShades read the shades from the shared palette.
 * A shade click only emits its color: m_selected is set by the constructor alone, so the shade
 * mark shows the color the picker was opened with.
 */
#include "widgets/common/material_palette_picker.h"

#include "theme/color/color_text.h"
#include "theme/color/material_palette.h"
#include "widgets/common/color_swatch_button.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr int kHueSize = 30;
constexpr int kHueColumns = 10;
constexpr int kShadeSize = 32;
constexpr int kShadeColumns = 10;

// Alpha is ignored, so a translucent color still opens its hue, although rebuildShades compares
// alpha too and then marks no shade for it. The first hue holding the color wins; -1 means no hue
// has it.
int hueIndexOf(const QColor& color)
{
    const QList<MaterialSwatch>& swatches = materialPalette::swatches();
    for (int i = 0; i < swatches.size(); ++i) {
        for (const QColor& shade : swatches.at(i).shades) {
            if (shade.rgb() == color.rgb()) {
                return i;
            }
        }
    }
    return -1;
}

} // namespace

MaterialPalettePicker::MaterialPalettePicker(const QColor& selected, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("color-picker-palette"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto* hueGrid = new QGridLayout;
    hueGrid->setHorizontalSpacing(6);
    hueGrid->setVerticalSpacing(6);
    const QList<MaterialSwatch>& swatches = materialPalette::swatches();
    for (int i = 0; i < swatches.size(); ++i) {
        auto* hue = new ColorSwatchButton(swatches.at(i).primary, ColorSwatchButton::Shape::circle,
                                          kHueSize, this);
        hue->setObjectName(QStringLiteral("color-picker-primary-") + swatches.at(i).name);
        connect(hue, &QAbstractButton::clicked, this, [this, i] { showHue(i); });
        // Filled row by row: index 12 lands in row 1, column 2.
        hueGrid->addWidget(hue, i / kHueColumns, i % kHueColumns);
        m_hues.append(hue);
    }
    layout->addLayout(hueGrid);

    m_shadeGrid = new QGridLayout;
    m_shadeGrid->setHorizontalSpacing(4);
    m_shadeGrid->setVerticalSpacing(4);
    // Hues without accents keep the height of those with them.
    m_shadeGrid->setRowMinimumHeight(0, kShadeSize);
    m_shadeGrid->setRowMinimumHeight(1, kShadeSize);
    layout->addLayout(m_shadeGrid);
    layout->addStretch();

    // A color outside the palette opens the first hue with no shade marked. This has to come last,
    // since it needs the hue buttons and the shade grid.
    showHue(qMax(0, hueIndexOf(selected)));
}

void MaterialPalettePicker::showHue(int index)
{
    // With no hues at all each index is refused here, so rebuildShades is reached only with an
    // index that has a button and a swatch.
    if (index < 0 || index >= m_hues.size()) {
        return;
    }
    m_currentHue = index;
    for (int i = 0; i < m_hues.size(); ++i) {
        m_hues.at(i)->setMarked(i == index);
    }
    rebuildShades();
}

void MaterialPalettePicker::rebuildShades()
{
    // Deleting a button also takes it out of the grid, so the cells are free before the new
    // buttons go in. A hue click arrives from a button in m_hues, not from one deleted here.
    for (ColorSwatchButton* shade : std::as_const(m_shades)) {
        delete shade;
    }
    m_shades.clear();
    const QList<QColor>& shades = materialPalette::swatches().at(m_currentHue).shades;
    for (int i = 0; i < shades.size(); ++i) {
        const QColor color = shades.at(i);
        auto* shade =
            new ColorSwatchButton(color, ColorSwatchButton::Shape::roundedSquare, kShadeSize, this);
        shade->setObjectName(QStringLiteral("color-picker-shade-") + colorToHex(color));
        shade->setMarked(color.rgba() == m_selected.rgba());
        // The color is captured by value, so the button does not depend on the palette list or the
        // loop variable.
        connect(shade, &QAbstractButton::clicked, this,
                [this, color] { Q_EMIT colorPicked(color); });
        // Ten shades 50..900 in the first row, the accents under them.
        m_shadeGrid->addWidget(shade, i / kShadeColumns, i % kShadeColumns);
        m_shades.append(shade);
    }
}
