#pragma once

#include "models/thread/thread_gift.h"
#include "widgets/common/hover_button.h"

#include <QList>
#include <QRect>
#include <QScrollArea>

class CircularSpinner;
class ImageLoader;
class NetworkImageView;

// One gift of the gift sheet: a rounded square with the gift's picture in the middle (a
// spinner while it loads, a gift icon when it cannot be shown). Clicking gives the gift. While
// a gift is being sent every tile is disabled and covered by a translucent layer with a
// spinner. Object names: "reply-gift-item-" + id, its picture "reply-gift-icon-" + id.
class ReplyGiftTile final : public HoverButton {
    Q_OBJECT

public:
    static constexpr double kRadius = 14;

    // Without a loader the gift icon shows.
    ReplyGiftTile(ThreadGift gift, ImageLoader* images, QWidget* parent = nullptr);

    const ThreadGift& gift() const { return m_gift; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The side of the picture's square in a tile of this side.
    static int pictureSide(int tileSide);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    bool showsFallback() const;

    ThreadGift m_gift;
    NetworkImageView* m_picture = nullptr;
    CircularSpinner* m_pictureSpinner = nullptr;
    QWidget* m_busyLayer = nullptr;
    bool m_busy = false;
};

// The gift sheet's two rows of tiles. With n gifts each row has the larger of 1 and
// ceil(n / 2) slots; the first row holds the first gifts, the second the rest. Slots share a
// row's width and the rows the height, 8 apart; each tile is the largest centred square of its
// slot. When slots would get narrower than a row is high, the rows keep square slots and
// scroll sideways (the mouse wheel scrolls them too).
class ReplyGiftGrid final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    ReplyGiftGrid(const QList<ThreadGift>& gifts, ImageLoader* images, QWidget* parent = nullptr);

    const QList<ReplyGiftTile*>& tiles() const { return m_tiles; }
    void setBusy(bool busy);

    // The tiles' boxes, in gift order, in rows of this size (width as wide as the rows may be);
    // an empty box where a tile would have no side.
    static QList<QRect> tileRects(int count, QSize area);
    // The width the rows take for this many gifts at this height when they may be at least
    // minWidth wide.
    static int rowsWidth(int count, int height, int minWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void giftClicked(const ThreadGift& gift);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void relayout();

    QWidget* m_rows;
    QList<ReplyGiftTile*> m_tiles;
};
