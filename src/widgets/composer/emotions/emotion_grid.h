#pragma once

#include "models/composer/composer_emotion_catalog.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

class ComposerEmotionPickerViewModel;
class EmotionGridTile;

// The picker's grid of one category: square tiles 12 apart both ways, 20 from the sides, as
// many columns as the picker's rule gives for the width; it scrolls vertically. Tiles are built
// lazily for the rows in view and one row on either side, and reused as the grid scrolls and
// when it shows another category, so a scroll step or a category switch makes no widgets once
// the view is filled. The grid paints the card's colour under its tiles itself, so that a
// scroll step repaints the grid alone. Object name "composer-emotion-grid-<category>", tiles
// "composer-emotion-item-<category>-<i>".
class EmotionGrid final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kGap = 12;
    static constexpr int kPadding = 20;

    explicit EmotionGrid(const ComposerEmotionPickerViewModel* model, QWidget* parent = nullptr);

    // Shows a category's emotions. Another category starts at the top; the same one with other
    // emotions (after a deletion) keeps its place. Another cache generation loads every picture
    // again.
    void setCategory(int categoryIndex, const QList<ComposerEmotion>& emotions,
                     int cacheGeneration);
    // The selection mode, and which emotions are selected in it.
    void setSelection(bool selectionMode, std::function<bool(const ComposerEmotion&)> isSelected);

    // -1 before the first category.
    int categoryIndex() const { return m_category; }
    const QList<ComposerEmotion>& emotions() const { return m_emotions; }
    // The tiles built now, in the order of their emotions.
    QList<EmotionGridTile*> tiles() const;
    // The tile of the emotion at that index, when it is built.
    EmotionGridTile* tileAt(int index) const;
    int columnCount() const { return m_columns; }

Q_SIGNALS:
    void tileTapped(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Slot {
        EmotionGridTile* tile = nullptr;
        // The emotion it shows; -1 when unused.
        int index = -1;
    };

    // Columns and tile side for the width, and the body's size.
    void layoutBody();
    // Binds tiles to the emotions of the rows in view (and one row on either side).
    void bindTiles();
    void unbindAll();
    QRect tileGeometry(int index) const;
    bool selected(const ComposerEmotion& emotion) const;

    QPointer<const ComposerEmotionPickerViewModel> m_model;
    QWidget* m_body;
    QList<ComposerEmotion> m_emotions;
    int m_category = -1;
    int m_cacheGeneration = 0;
    bool m_selectionMode = false;
    std::function<bool(const ComposerEmotion&)> m_isSelected;
    std::vector<Slot> m_slots;
    int m_columns = 3;
    int m_side = 0;
};
