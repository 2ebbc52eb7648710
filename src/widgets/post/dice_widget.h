#pragma once

#include "models/composer/pelorand_dice_embed_data.h"

#include <QLabel>
#include <QWidget>

// One rolled result of a dice card: its value on a pill, keyed "dice-result-" + position.
class DiceResultPill final : public QLabel {
    Q_OBJECT

public:
    DiceResultPill(int index, int value, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rolled dice as a full-width card keyed "dice-widget": a dice icon with the notation (2d6)
// in bold, a wrapping row of result pills in the stored order, and the line "总和 " + sum.
// Only built for a record with rolled results.
class DiceWidget final : public QWidget {
    Q_OBJECT

public:
    explicit DiceWidget(PelorandDiceEmbedData data, QWidget* parent = nullptr);

    const PelorandDiceEmbedData& data() const { return m_data; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PelorandDiceEmbedData m_data;
};
