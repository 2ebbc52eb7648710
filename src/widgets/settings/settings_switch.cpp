/*
 * Draws a checkable button as a track with a round thumb, taking the look from isChecked() at each
 * paint. Toggling, clicks and keys are left to the button base class.
 */
#include "widgets/settings/settings_switch.h"

#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : HoverButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    const bool on = isChecked();
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(s.outline, 2));
    painter.setBrush(on ? s.primary : s.surfaceContainerHighest);
    // The off outline is 2 wide and centred on its path, so the path moves in by 1 to keep the
    // outer edge on the track's bounds.
    painter.drawRoundedRect(track.adjusted(on ? 0 : 1, on ? 0 : 1, on ? 0 : -1, on ? 0 : -1),
                            radius, radius);
    const double thumb = on ? 24 : 16;
    // At 52 by 32 the track runs from 1 to 51 with radius 15, so the thumb centre is at 36 when on
    // and 16 when off.
    const double centerX = on ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? s.onPrimary : s.outline);
    painter.drawEllipse(QPointF(centerX, track.center().y()), thumb / 2, thumb / 2);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), radius, s.primary);
    }
}
