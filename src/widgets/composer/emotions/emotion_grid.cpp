/*
 * Shows one category's emotions as a scrolling grid that keeps tiles only for the rows near the
 * viewport. layoutBody() derives columns, tile side and body height from the viewport, and
 * bindTiles() then finds the range of indexes to cover and reuses tiles that fell outside it. New
 * contents and resizing need both, in that order, while scrolling needs only the second. m_slots
 * pairs each tile with its emotion index, -1 meaning free, and taps, selection and lookups all go
 * through it.
 */
#include "widgets/composer/emotions/emotion_grid.h"

#include "viewModels/composer/composer_emotion_picker_rules.h"
#include "viewModels/composer/composer_emotion_picker_view_model.h"
#include "widgets/common/app_dialog.h"
#include "widgets/composer/emotions/emotion_grid_tile.h"
#include "widgets/composer/emotions/emotion_image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The grid's content: opaque in the colour of the card it lies on, so that neither the card nor
// the window behind it repaint when the grid scrolls, and a scroll step can move what is shown.
class EmotionGridBody final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // The opaque attribute promises Qt that nothing behind needs painting, so the whole
        // exposed rectangle has to be filled.
        painter.fillRect(event->rect(), AppDialog::cardColorUnder(this));
    }
};

} // namespace

EmotionGrid::EmotionGrid(const ComposerEmotionPickerViewModel* model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_body(new EmotionGridBody)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_body->setAttribute(Qt::WA_OpaquePaintEvent);
    // Switches background filling on for the body, which is why it is turned off again afterwards.
    setWidget(m_body);
    // The body paints its own background, in the card's colour rather than the palette's.
    m_body->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

void EmotionGrid::setCategory(int categoryIndex, const QList<ComposerEmotion>& emotions,
                              int cacheGeneration)
{
    const bool otherCategory = categoryIndex != m_category;
    const bool otherGeneration = cacheGeneration != m_cacheGeneration;
    if (!otherCategory && !otherGeneration && emotions == m_emotions) {
        return;
    }
    m_category = categoryIndex;
    m_cacheGeneration = cacheGeneration;
    m_emotions = emotions;
    setObjectName(QStringLiteral("composer-emotion-grid-%1").arg(categoryIndex));
    // Without this, a tile whose index is still in range would count as covered and keep the old
    // emotion. It comes before layoutBody() because resizing the body can scroll the grid and so
    // bind tiles at once.
    unbindAll();
    if (otherGeneration) {
        // Includes tiles that are currently free, since they will be reused later.
        for (const Slot& slot : m_slots) {
            slot.tile->picture()->reload();
        }
    }
    layoutBody();
    // The same category with changed contents, such as after a deletion, keeps its scroll
    // position.
    if (otherCategory) {
        verticalScrollBar()->setValue(0);
    }
    // Needed even after the scroll reset: a bar already at 0 reports no change.
    bindTiles();
}

// Updates the bound tiles and stores the function, which bindTiles() asks again for tiles bound
// later.
void EmotionGrid::setSelection(bool selectionMode,
                               std::function<bool(const ComposerEmotion&)> isSelected)
{
    m_selectionMode = selectionMode;
    m_isSelected = std::move(isSelected);
    for (const Slot& slot : m_slots) {
        if (slot.index >= 0) {
            slot.tile->setSelection(m_selectionMode, selected(m_emotions.at(slot.index)));
        }
    }
}

bool EmotionGrid::selected(const ComposerEmotion& emotion) const
{
    return m_selectionMode && m_isSelected && m_isSelected(emotion);
}

// Slots stand in order of creation and get reused, so the bound ones are sorted by index to match
// the display.
QList<EmotionGridTile*> EmotionGrid::tiles() const
{
    std::vector<Slot> bound;
    std::copy_if(m_slots.begin(), m_slots.end(), std::back_inserter(bound),
                 [](const Slot& slot) { return slot.index >= 0; });
    std::sort(bound.begin(), bound.end(),
              [](const Slot& a, const Slot& b) { return a.index < b.index; });
    QList<EmotionGridTile*> tiles;
    tiles.reserve(qsizetype(bound.size()));
    for (const Slot& slot : bound) {
        tiles.append(slot.tile);
    }
    return tiles;
}

EmotionGridTile* EmotionGrid::tileAt(int index) const
{
    for (const Slot& slot : m_slots) {
        // The second test keeps an index of -1 from matching a free slot.
        if (slot.index == index && index >= 0) {
            return slot.tile;
        }
    }
    return nullptr;
}

void EmotionGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutBody();
    bindTiles();
}

void EmotionGrid::scrollContentsBy(int dx, int dy)
{
    // The base call moves the body first; only the tiles entering the range are then left to bind.
    QScrollArea::scrollContentsBy(dx, dy);
    bindTiles();
}

// Ten emotions in 4 columns need (10 + 3) / 4 = 3 rows. The division for the side rounds down,
// leaving spare pixels at the right edge, and the last kGap is the space below the bottom row.
void EmotionGrid::layoutBody()
{
    const int width = viewport()->width();
    const int inner = std::max(0, width - 2 * kPadding);
    m_columns = emotion_picker::gridColumnCount(inner);
    m_side = std::max(1, (inner - (m_columns - 1) * kGap) / m_columns);
    const int rows = (int(m_emotions.size()) + m_columns - 1) / m_columns;
    const int content = rows * m_side + std::max(0, rows - 1) * kGap + kGap;
    // The body always covers the viewport, which then never shows what lies behind it.
    m_body->resize(width, std::max(content, viewport()->height()));
}

// Depends on the columns and side from layoutBody(). With 4 columns, index 9 lies in row 2, column
// 1, both counted from 0.
QRect EmotionGrid::tileGeometry(int index) const
{
    const int row = index / m_columns;
    const int column = index % m_columns;
    return {kPadding + column * (m_side + kGap), row * (m_side + kGap), m_side, m_side};
}

void EmotionGrid::unbindAll()
{
    for (Slot& slot : m_slots) {
        slot.index = -1;
    }
}

// Covers the visible rows plus a margin row on each side. With rows 100 high, 4 columns, 30
// emotions, scroll value 250 and a viewport of 300, rows 1 to 6 are bound, which is indexes 4 up
// to but not including 28. With no emotions the range is empty and every tile is hidden.
void EmotionGrid::bindTiles()
{
    const int count = int(m_emotions.size());
    const int rowHeight = m_side + kGap;
    int first = 0;
    int last = 0;
    if (count > 0 && viewport()->width() > 0 && rowHeight > 0) {
        const int top = verticalScrollBar()->value();
        const int rows = (count + m_columns - 1) / m_columns;
        const int firstRow = std::max(0, top / rowHeight - 1);
        const int lastRow = std::min(rows - 1, (top + viewport()->height()) / rowHeight + 1);
        first = firstRow * m_columns;
        last = std::min(count, (lastRow + 1) * m_columns);
    }
    // Tiles that stay on their emotion keep it; the others take the emotions now without one.
    std::vector<bool> covered(std::size_t(std::max(0, last - first)), false);
    std::vector<std::size_t> free;
    // Walks backwards so that popping from the end of the free list hands out the earliest slots
    // first.
    for (std::size_t i = m_slots.size(); i-- > 0;) {
        Slot& slot = m_slots[i];
        if (slot.index >= first && slot.index < last) {
            covered[std::size_t(slot.index - first)] = true;
        } else {
            slot.index = -1;
            free.push_back(i);
        }
    }
    for (int index = first; index < last; ++index) {
        if (covered[std::size_t(index - first)]) {
            continue;
        }
        const ComposerEmotion& emotion = m_emotions.at(index);
        EmotionGridTile* tile = nullptr;
        if (!free.empty()) {
            Slot& slot = m_slots[free.back()];
            free.pop_back();
            slot.index = index;
            tile = slot.tile;
            tile->setEmotion(emotion);
        } else {
            // Tiles are created only when no free one is left, and none is removed here, so their
            // number follows the largest range needed so far.
            tile = new EmotionGridTile(emotion, m_model, m_body);
            m_slots.push_back({tile, index});
            // The tile finds the emotion it shows at tap time.
            connect(tile, &QAbstractButton::clicked, this, [this, tile] {
                // Searches by tile because an index captured at creation would be outdated once
                // the tile is reused.
                for (const Slot& owner : m_slots) {
                    if (owner.tile == tile && owner.index >= 0) {
                        Q_EMIT tileTapped(owner.index);
                        return;
                    }
                }
            });
        }
        tile->setObjectName(
            QStringLiteral("composer-emotion-item-%1-%2").arg(m_category).arg(index));
        // A reused tile still carries the mark of its previous emotion.
        tile->setSelection(m_selectionMode, selected(emotion));
    }
    for (Slot& slot : m_slots) {
        if (slot.index >= 0) {
            // Tiles that kept their emotion are placed again too, since a resize may have changed
            // columns or side.
            slot.tile->setGeometry(tileGeometry(slot.index));
            slot.tile->show();
        } else {
            slot.tile->hide();
        }
    }
}
