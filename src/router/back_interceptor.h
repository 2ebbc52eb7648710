#pragma once

// A page that wants the first say on "back" (Esc on the window, the mouse back button, the
// router's back) implements this; answering true keeps the page and stops the back.
class BackInterceptor {
public:
    virtual ~BackInterceptor() = default;
    virtual bool interceptBack() = 0;
};
