#pragma once

#include "models/post/post_blocks.h"

#include <QList>
#include <QWidget>

// Lays the views of post blocks out in one plain column: each view at its block's indent,
// as wide as the rest of the column, as tall as it asks for that width, below the block's
// gap. The quote rules and list markers of views that are not text are painted beside them.
// Changes of the views' heights are laid out once per event loop turn.
//
// Laying text out is what a long post costs: the text views of all columns share a budget per
// event loop turn, and past it a text view stands at a guessed height until a later turn lays
// it out (or it is painted first), top to bottom, so that no turn holds the window for long.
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

    void addBlock(QWidget* view, const PostBlockPlacement& placement, bool paintsOwnRules = false);
    // Adds the views in order and lays the column out once.
    void addBlocks(const QList<NewBlock>& blocks);
    // Deletes every view.
    void clear();
    int count() const { return int(m_items.size()); }
    QWidget* viewAt(int index) const { return m_items.value(index).view; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item {
        QWidget* view = nullptr;
        PostBlockPlacement placement;
        bool paintsOwnRules = false;
    };

    int viewHeight(const Item& item, int width, bool& laidOut) const;
    int arrange(int width, bool apply) const;
    void layOutLater() const;

    QList<Item> m_items;
    mutable bool m_layoutPending = false;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
