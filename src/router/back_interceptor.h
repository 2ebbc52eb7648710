#pragma once

#include <QKeyEvent>

// A page that wants the first say on "back" (Esc or Alt+Left on the window, the mouse back
// button, the router's back) implements this; answering true keeps the page and stops the back.
class BackInterceptor {
public:
    virtual ~BackInterceptor() = default;
    virtual bool interceptBack() = 0;
};

// Esc alone takes back, unless the widget with the focus takes it first.
inline bool isEscapeBack(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Escape &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Alt+Left and the keyboard's own back key take back whatever has the focus.
inline bool isNavigationBack(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Left &&
            (event.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) ||
           event.key() == Qt::Key_Back;
}
