#pragma once

#include <QScrollArea>

// A vertical scroll area as tall as its content, so short content needs no scrolling and long
// content scrolls in the room it is given. When the content's size hint changes (a page of
// another height shown in it), the area asks its own layout again, so that a dialog around it
// grows or shrinks with it. It lets the surface behind it show through.
class FittingScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    // The area never gets narrower than the minimum width, nor lower than 120.
    FittingScrollArea(QWidget* content, int minimumWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_minimumWidth;
};
