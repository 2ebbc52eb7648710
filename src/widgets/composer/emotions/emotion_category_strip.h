#pragma once

#include "models/composer/composer_emotion_catalog.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class ComposerEmotionPickerViewModel;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

// The picker's strip of category chips along its bottom (98 high, a thin line on top): one
// chip 82 wide per category, 10 apart, showing the category's first picture (a bookmark for
// "收藏", else an emotion face, when there is none), its label as tooltip, the shown one
// highlighted. The row scrolls sideways by dragging and by the mouse wheel, without a scroll
// bar; when the chips are wider than the strip, arrow buttons left and right page through it.
// A press that moves sideways beyond the drag distance drags the row and taps nothing.
// The shown chip is kept in view. Object names: "composer-emotion-category-strip",
// "composer-emotion-category-<i>", "composer-emotion-category-scroll-left" and "-right".
class EmotionCategoryStrip final : public QWidget {
    Q_OBJECT

public:
    // The pictures load through the view model, which outlives the strip.
    explicit EmotionCategoryStrip(const ComposerEmotionPickerViewModel* model,
                                  QWidget* parent = nullptr);

    // Rebuilds the chips when the categories or the keys changed, then marks the shown one.
    void setCategories(const QList<ComposerEmotionCategory>& categories,
                       std::optional<int> shownIndex, int keyGeneration);
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void categoryChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(const QList<ComposerEmotionCategory>& categories);
    void scheduleSync(bool animated);
    void sync(bool animated);
    void updateArrows();
    void scrollTo(double target, bool animated);

    const ComposerEmotionPickerViewModel* m_model;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QToolButton* m_left;
    QToolButton* m_right;
    QVariantAnimation* m_animation;
    QList<QWidget*> m_chips;
    QStringList m_signature;
    std::optional<int> m_shown;
    std::optional<double> m_lastWidth;
    // A press on the row: where it was and the scroll position then. It turns into a drag
    // once it moved far enough, and a drag never counts as a tap on a chip.
    std::optional<QPointF> m_pressPosition;
    int m_pressScrollValue = 0;
    bool m_dragging = false;
};
