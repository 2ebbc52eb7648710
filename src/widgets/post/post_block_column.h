#pragma once

#include "models/post/post_blocks.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class PostPicture;
class QTimer;

// Lays the views of post blocks out in one plain column: each view at its block's indent,
// as wide as the rest of the column, as tall as it asks for that width, below the block's
// gap. The quote rules and list markers of views that are not text are painted beside them.
// Changes of the views' heights are laid out once per event loop turn.
//
// Views added below those already placed at the column's width are placed below the last of
// them, without asking the others again: a post that comes a part at a time costs each part
// what its own views cost. A new width, or a view that asks for another size, lays the whole
// column out again.
//
// Laying text out is what a long post costs: the text views of all columns share a budget per
// event loop turn, and past it a text view stands at a guessed height until a later turn lays
// it out (or it is painted first), top to bottom, so that no turn holds the window for long.
//
// A long text comes in several text views (the post builder cuts it into documents of a few
// thousand characters), and only those the reader can soon see are laid out: those that start
// within a screenful and a half of the column's top (a screenful is the height of the scroll
// area's viewport the column sits in, else of its window), and those that come within half a
// screenful of a part of the column that was painted. The others stand at a guessed height;
// kLayOutAheadPauseMs after the first of them waited, they are laid out one per event loop
// turn, top to bottom. A column outside a shown window lays everything out.
//
// Pictures are not views: the column lays them out, paints what they show before they load,
// takes their taps and shows their tooltips and pointing hand (see PostPicture). A picture
// that loads gets the view that shows it once it comes near the visible part of the scroll
// area around the column (at once in none), so a post of thousands of pictures makes views
// only for those the reader came near.
class PostBlockColumn : public QWidget {
    Q_OBJECT

public:
    // A view to add and where it goes; paintsOwnRules: a text view, which draws its quote rules
    // and markers itself.
    struct NewBlock {
        QWidget* view = nullptr;
        PostBlockPlacement placement;
        bool paintsOwnRules = false;
    };

    explicit PostBlockColumn(QWidget* parent = nullptr);
    ~PostBlockColumn() override;

    // Adds a view below the others and shows it; it stands at its place after placeNewBlocks().
    void appendBlock(const NewBlock& block);
    // Adds a picture below the others; it stands at its place after placeNewBlocks().
    void appendPicture(std::unique_ptr<PostPicture> picture, const PostBlockPlacement& placement);
    // Places the views appended since the last placing, in one pass.
    void placeNewBlocks();
    // Deletes every view and picture.
    void clear();
    // Blocks: views and pictures.
    int count() const { return int(m_items.size()); }
    // None for a picture.
    QWidget* viewAt(int index) const;
    // None for a view.
    PostPicture* pictureAt(int index) const;
    // Where the block stands in the column.
    QRect blockGeometry(int index) const;
    // Every picture, top to bottom.
    QList<PostPicture*> pictures() const;
    // The picture under a point of the column; -1 when none.
    int pictureIndexAt(const QPoint& point) const;
    void setPictureWidthFactors(double triggerWidthFactor, double targetWidthFactor);
    // From now on, text views out of the reader's reach are laid out as soon as the turns'
    // budget lets them, without waiting for a pause of the reader's.
    void layOutAheadNow();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kLayOutAheadPauseMs = 300;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // A view, or a picture the column paints.
    struct Item {
        QWidget* view = nullptr;
        std::unique_ptr<PostPicture> picture;
        PostBlockPlacement placement;
        bool paintsOwnRules = false;

        bool isHidden() const { return view && view->isHidden(); }
        QRect geometry() const;
    };

    // What one pass of the layout has laid out so far.
    struct Pass {
        bool laidOutText = false;
        bool laidOutAhead = false;
    };

    // What the views stand at: the first `count` views are placed for `width`, the last of
    // them shown ends at `bottom`.
    struct Placed {
        int width = -1;
        qsizetype count = 0;
        int bottom = 0;
        bool anyShown = false;
    };

    int viewHeight(const Item& item, int top, int width, Pass& pass) const;
    // Lays out every view; placed, when `apply`.
    int arrange(int width, bool apply) const;
    // Lays out the views from `from` on, below `placed` (what the views before stand at).
    Placed arrangeFrom(qsizetype from, Placed placed, int width, bool apply, Pass& pass) const;
    void layOutLater() const;
    // The height of a screenful for this column; 0 outside a shown window.
    int screenHeight() const;
    // Text views that start below this (in the column) wait; the largest int: none wait.
    int layoutReach() const;
    // A text view waits below the reach: it is laid out after a pause of the reader's.
    void deferBelowReach() const;
    void layOutAhead();
    // A picture changed its size: laid out again on the next turn.
    void requestLayout();
    // Pictures waiting for their views get them when near the visible part.
    void watchPictures();

    std::vector<Item> m_items;
    mutable bool m_layoutPending = false;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
    mutable Placed m_placed;
    // The bottom of what was painted, in the column, with half a screenful below it.
    int m_paintedReach = 0;
    // Text views wait below the reach.
    mutable bool m_deferred = false;
    // The pause has passed: waiting text views are laid out one per turn.
    bool m_layingOutAhead = false;
    // Nothing waits for the pause; text out of reach is laid out like text within it.
    bool m_aheadNow = false;
    mutable QTimer* m_aheadTimer = nullptr;
    bool m_watchingPictures = false;
    // The picture a press began on; -1: none.
    int m_pressedPicture = -1;
    bool m_pointing = false;
};
