#pragma once

#include "models/thread_list/thread_list_board.h"

#include "widgets/common/hover_button.h"
#include <QList>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// One board tab: its icon over its label.
class ThreadBoardTab final : public HoverButton {
    Q_OBJECT

public:
    ThreadBoardTab(ThreadListBoard board, QWidget* parent = nullptr);

    ThreadListBoard board() const { return m_board; }
    // Where the label is drawn, for the selection indicator under it.
    QRect labelRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThreadListBoard m_board;
};

// The three board tabs with the indicator under the selected label and a thin divider below.
// Dimmed, they fade to 42 %, take no input, and a click anywhere on them says dimmedTapped.
class ThreadBoardTabs final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadBoardTabs(QWidget* parent = nullptr);

    void setBoard(ThreadListBoard board);
    ThreadListBoard board() const { return m_board; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void boardTapped(ThreadListBoard board);
    void dimmedTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<ThreadBoardTab*> m_tabs;
    ThreadListBoard m_board = ThreadListBoard::main;
    bool m_dimmed = false;
    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation* m_fade;
};
