#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs an action at most once per frame however often it is asked for: a request runs it on a
// later turn of the event loop, at the earliest one frame after its last run, and requests made
// meanwhile join that one run. The action reads the newest state when it runs, so the last
// request always wins and the one after a burst is never dropped.
class FrameCoalescer final : public QObject {
    Q_OBJECT

public:
    static constexpr int kFrameMs = 16;

    explicit FrameCoalescer(std::function<void()> action, QObject* parent = nullptr);

    void request();
    bool isPending() const { return m_timer.isActive(); }
    // Runs the pending action now; nothing when none is pending.
    void flush();

Q_SIGNALS:
    // After each run of the action.
    void ran();

private:
    void run();

    std::function<void()> m_action;
    QTimer m_timer;
    QElapsedTimer m_sinceRun;
};
