#pragma once

#include "viewModels/vote/square_crop_selection.h"

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <optional>

// Shows a picture fitted inside the view with a square selection over it: the surround is
// darkened, the frame drawn in translucent white with thirds and corner handles. Dragging
// inside the frame moves it, dragging a corner resizes it about the opposite corner; it always
// stays square and inside the picture. Quarter turns turn the picture and carry the selection
// with it.
//
// The view works in pixels of the whole picture (fullSize), turned; it draws a smaller copy.
class SquareCropView final : public QWidget {
    Q_OBJECT

public:
    // The smallest selection, as a share of the picture's shorter side.
    static constexpr double minSideShare = 0.1;
    static constexpr int handleReach = 18;

    explicit SquareCropView(QWidget* parent = nullptr);

    // A new picture: upright, with the initial selection.
    void setImage(const QImage& preview, QSize fullSize);
    int quarterTurns() const { return m_turns; }
    // In pixels of the whole picture as turned.
    QRectF selection() const { return m_selection; }
    QRect selectionPixels() const;
    void setSelection(const QRectF& selection);
    void rotateLeft();
    void rotateRight();

    // Where the turned picture is drawn in the view.
    QRectF pictureRect() const;

    QSize sizeHint() const override { return {480, 360}; }

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF turnedSize() const;
    QPointF toPicture(QPointF viewPoint) const;
    QRectF toView(const QRectF& pictureRect) const;
    std::optional<square_crop_selection::Corner> cornerAt(QPointF viewPoint) const;
    void updateCursor(QPointF viewPoint);

    QImage m_preview;
    // The preview scaled to the size it was last drawn at (device pixels), so a drag does not
    // scale the picture again on every frame.
    QPixmap m_scaledPreview;
    QSize m_fullSize;
    int m_turns = 0;
    QRectF m_selection;
    enum class Drag { none, move, corner };
    Drag m_drag = Drag::none;
    square_crop_selection::Corner m_corner = square_crop_selection::Corner::topLeft;
    QPointF m_lastPoint;
};
