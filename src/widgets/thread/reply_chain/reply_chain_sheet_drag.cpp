/*
 * Keeps the panel's height as a share of the available height and works out how a drag changes it.
 * Between start and end each move adds to a running distance, which is applied to the share the
 * drag began with; end picks the resting share and stores it.
 */
#include "widgets/thread/reply_chain/reply_chain_sheet_drag.h"

#include <algorithm>
#include <cmath>

double ReplyChainSheetDrag::clampFraction(double fraction)
{
    return std::clamp(fraction, kMinFraction, kMaxFraction);
}

// Velocity is looked at before position: at 0.20 an upward fling of -800 still gives 0.96. A slow
// release at 0.50 gives 0.18, at 0.60 gives 0.85 and at 0.92 gives 0.96.
double ReplyChainSheetDrag::snapTarget(double fraction, double velocity)
{
    if (velocity <= -kFlingVelocity) {
        return kMaxFraction;
    }
    if (velocity >= kFlingVelocity || fraction <= kLowSnapLimit) {
        return kMinFraction;
    }
    if (fraction >= kHighSnapLimit) {
        return kMaxFraction;
    }
    return kRestFraction;
}

int ReplyChainSheetDrag::panelHeight(double fraction, int available)
{
    const double height = available * fraction;
    return int(std::lround(std::clamp(height, available * kMinFraction, available * kMaxFraction)));
}

void ReplyChainSheetDrag::start()
{
    m_dragging = true;
    m_startFraction = m_heightFraction;
    m_draggedFraction = m_heightFraction;
    m_accumulated = 0;
}

bool ReplyChainSheetDrag::update(double delta, double available)
{
    if (available <= 0 || delta == 0) {
        return false;
    }
    m_accumulated += delta;
    // Downward lowers the share: from 0.85 with 1000 available, a move of +100 gives 0.75. The
    // distance itself is not clamped, so a pointer that ran past a limit has to come back to it
    // before the panel moves again.
    const double fraction =
        clampFraction(m_startFraction.value_or(m_heightFraction) - m_accumulated / available);
    m_draggedFraction = fraction;
    m_heightFraction = fraction;
    return true;
}

double ReplyChainSheetDrag::end(double velocity)
{
    const double target = snapTarget(m_draggedFraction.value_or(m_heightFraction), velocity);
    clearDrag();
    m_heightFraction = target;
    return target;
}

void ReplyChainSheetDrag::cancel()
{
    // The share stays where the last move left it; nothing snaps.
    clearDrag();
}

void ReplyChainSheetDrag::clearDrag()
{
    m_dragging = false;
    m_startFraction.reset();
    m_draggedFraction.reset();
    m_accumulated = 0;
}
