#pragma once

#include <QWidget>

// A card whose whole area is one tap target: a left click released inside it, or Enter or
// Space with the focus. It tracks hover, press and keyboard focus for its painting.
class TappableCard : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // The focus came from the keyboard, so a focus ring shows.
    bool hasKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }

Q_SIGNALS:
    void tapped();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};
