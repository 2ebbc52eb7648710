#pragma once

#include <QObject>

#include <functional>

// The moment the program's window has shown its first frame. Start-up work that the first frame
// does not need (requests, refresh timers) waits for it, so that it neither delays the frame nor
// goes out before it. The window marks it once; after that, work runs at once.
class FirstFrame final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isShown() const { return m_shown; }
    // Runs the work once the first frame has been shown, or at once when it has; never after
    // the context object has gone.
    void whenShown(QObject* context, std::function<void()> work);
    // Called once the first frame is on the screen; later calls do nothing.
    void markShown();

Q_SIGNALS:
    void shown();

private:
    bool m_shown = false;
};
