#pragma once

#include <optional>

// The height of the reply chain panel as a share of the height available, and how a drag on its
// handle changes it. A drag follows the pointer between the lowest and the highest share; on
// release the panel snaps to one of three resting shares: a fast fling goes to the top or the
// bottom one, a slow release to the nearest. A drag never closes the sheet.
class ReplyChainSheetDrag {
public:
    static constexpr double kMinFraction = 0.18;
    static constexpr double kRestFraction = 0.85;
    static constexpr double kMaxFraction = 0.96;
    // Pixels per second; downward positive.
    static constexpr double kFlingVelocity = 700;
    // Half-way between the resting shares.
    static constexpr double kLowSnapLimit = 0.515;
    static constexpr double kHighSnapLimit = 0.905;

    static double clampFraction(double fraction);
    // Where the panel settles after a release at the share with the vertical velocity.
    static double snapTarget(double fraction, double velocity);
    // The panel's height for a share of the available height.
    static int panelHeight(double fraction, int available);

    double heightFraction() const { return m_heightFraction; }
    bool isDragging() const { return m_dragging; }

    void start();
    // A vertical move of the pointer by delta (downward positive) with the available height;
    // true when the share changed.
    bool update(double delta, double available);
    // The release: the share the panel settles at, now the height fraction.
    double end(double velocity);
    void cancel();

private:
    void clearDrag();

    double m_heightFraction = kRestFraction;
    bool m_dragging = false;
    std::optional<double> m_startFraction;
    double m_accumulated = 0;
    std::optional<double> m_draggedFraction;
};
