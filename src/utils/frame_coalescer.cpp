/*
 * Requests arm one single-shot timer, and the timer or a flush leads to the same run.
 */
#include "utils/frame_coalescer.h"

#include <algorithm>

FrameCoalescer::FrameCoalescer(std::function<void()> action, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameCoalescer::run);
}

void FrameCoalescer::request()
{
    if (m_timer.isActive()) {
        return;
    }
    // With 5 ms since the last run the timer gets 11 ms; after 40 ms, or before the first run, it
    // gets 0.
    const qint64 sinceRun = m_sinceRun.isValid() ? m_sinceRun.elapsed() : kFrameMs;
    m_timer.start(int(std::max<qint64>(0, kFrameMs - sinceRun)));
}

void FrameCoalescer::flush()
{
    if (m_timer.isActive()) {
        m_timer.stop();
        run();
    }
}

void FrameCoalescer::run()
{
    // Restarted before the action, so frames are spaced from start to start, whatever the action
    // costs.
    m_sinceRun.start();
    if (m_action) {
        m_action();
    }
    Q_EMIT ran();
}
