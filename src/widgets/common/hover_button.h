#pragma once

#include <QAbstractButton>

// A custom-painted button that knows whether the mouse is over it and whether its focus came
// from the keyboard, and repaints when either changes.
class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    using QAbstractButton::QAbstractButton;

    bool isHovered() const { return m_hovered; }
    // Only focus that came from the keyboard shows a focus ring.
    bool hasKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
