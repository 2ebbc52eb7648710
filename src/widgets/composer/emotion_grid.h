#pragma once

#include "models/composer/composer_emotion_catalog.h"

#include <QScrollArea>

class ComposerEmotionPickerViewModel;
class EmotionGridTile;

// The picker's grid of one category: square tiles 12 apart both ways, 20 from the sides, as
// many columns as the picker's rule gives for the width; it scrolls vertically and each tile
// loads its picture when it is first painted. Object name "composer-emotion-grid-<category>",
// tiles "composer-emotion-item-<category>-<i>".
class EmotionGrid final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kGap = 12;
    static constexpr int kPadding = 20;

    EmotionGrid(int categoryIndex, const QList<ComposerEmotion>& emotions,
                const ComposerEmotionPickerViewModel* model, QWidget* parent = nullptr);

    const QList<EmotionGridTile*>& tiles() const { return m_tiles; }
    int columnCount() const { return m_columns; }

Q_SIGNALS:
    void tileTapped(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    QWidget* m_body;
    QList<EmotionGridTile*> m_tiles;
    int m_columns = 3;
};
