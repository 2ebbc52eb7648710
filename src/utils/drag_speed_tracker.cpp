/*
 * Estimates drag speed from the oldest and newest samples kept, in position units per second:
 * samples at 0 ms and 50 ms that lie 100 apart give 100 * 1000 / 50 = 2000.
 */
#include "utils/drag_speed_tracker.h"

void DragSpeedTracker::start(qint64 ms, double position)
{
    m_samples.clear();
    m_samples.push_back({ms, position});
}

void DragSpeedTracker::add(qint64 ms, double position)
{
    m_samples.push_back({ms, position});
    // Two samples stay however old they are, since speed() needs a pair.
    while (m_samples.size() > 2 && ms - m_samples.front().ms > m_windowMs) {
        m_samples.pop_front();
    }
}

double DragSpeedTracker::speed(qint64 nowMs) const
{
    if (m_samples.size() < 2) {
        return 0;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const qint64 span = last.ms - first.ms;
    // Avoids dividing by a zero span, and counts a pause longer than the window as standing still.
    if (span <= 0 || nowMs - last.ms > m_windowMs) {
        return 0;
    }
    return (last.position - first.position) * 1000.0 / double(span);
}
