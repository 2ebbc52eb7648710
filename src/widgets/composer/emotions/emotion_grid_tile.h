#pragma once

#include "models/composer/composer_emotion_catalog.h"
#include "widgets/common/hover_button.h"

class ComposerEmotionPickerViewModel;
class EmotionImage;

// One emotion of the picker's grid: a rounded square (radius 18) with the framed picture. In
// the selection mode a round mark stands in its top-right corner (a check on the primary
// colour when selected, an empty circle otherwise) and a selected tile is highlighted. The
// tooltip and accessible name are the emotion's title.
class EmotionGridTile final : public HoverButton {
    Q_OBJECT

public:
    EmotionGridTile(const ComposerEmotion& emotion, const ComposerEmotionPickerViewModel* model,
                    QWidget* parent = nullptr);

    // Shows another emotion (the grid reuses its tiles as it scrolls and between categories).
    void setEmotion(const ComposerEmotion& emotion);
    void setSelection(bool selectionMode, bool selected);
    bool isSelectionMode() const { return m_selectionMode; }
    bool isSelectedTile() const { return m_selected; }
    EmotionImage* picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

private:
    EmotionImage* m_picture;
    bool m_selectionMode = false;
    bool m_selected = false;
};
