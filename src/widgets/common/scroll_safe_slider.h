#pragma once

#include <QSlider>

// A slider inside a scrolling page: the mouse wheel moves it only once the user has chosen it
// (clicked or tabbed to it); otherwise the wheel scrolls the page, so scrolling past a slider
// never changes a value on the way. Focus it got by the window opening does not count.
class ScrollSafeSlider final : public QSlider {
    Q_OBJECT

public:
    explicit ScrollSafeSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool takesWheel() const { return hasFocus() && m_chosen; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_chosen = false;
};
