/*
 * Replaces Fusion's check box, radio button and focus frame with its own painting and leaves the
 * other primitives to Fusion. pixelMetric fixes the room an indicator gets, and drawPrimitive
 * passes the resulting rectangle to the matching draw method, so sizes and drawing must change
 * together. Both ask isSwitch, which makes a check box with the "switch" property wider and
 * differently drawn. Colours come from the option's palette, so a new palette restyles the
 * controls without touching this code.
 */
#include "theme/pelorand_style.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/state_layer.h"
#include "theme/theme_style_sheets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kCheckBoxSize = 18;
constexpr int kRadioSize = 20;
constexpr int kSwitchWidth = 44;
constexpr int kSwitchHeight = 24;
// The style sheet's buttons are stadiums of at most this corner radius.
constexpr double kButtonRadius = 20;
// Corner radius of the ring around anything that is not a push-type button, such as a check box.
constexpr double kFrameRadius = 4;

// State_On is set for a full check only; a partly checked box carries State_NoChange instead.
bool isOn(const QStyleOption* option)
{
    return option->state & QStyle::State_On;
}

bool isEnabled(const QStyleOption* option)
{
    return option->state & QStyle::State_Enabled;
}

} // namespace

// QProxyStyle takes ownership of the Fusion style it is given.
PelorandStyle::PelorandStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void PelorandStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    ThemeStyleSheets::notePolished(widget);
}

// Styles may be asked without a widget; that counts as an ordinary check box.
bool PelorandStyle::isSwitch(const QWidget* widget)
{
    return widget && widget->property("switch").toBool();
}

int PelorandStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const
{
    // The metrics set the layout as well as the painting: a switch reserves 44 by 24, a check box
    // 18 by 18.
    switch (metric) {
    case PM_IndicatorWidth:
        return isSwitch(widget) ? kSwitchWidth : kCheckBoxSize;
    case PM_IndicatorHeight:
        return isSwitch(widget) ? kSwitchHeight : kCheckBoxSize;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kRadioSize;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 12;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void PelorandStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        if (isSwitch(widget)) {
            drawSwitch(option, painter);
        } else {
            drawCheckBox(option, painter);
        }
        // Returning here keeps Fusion from painting its own indicator over this one.
        return;
    case PE_IndicatorRadioButton:
        drawRadio(option, painter);
        return;
    case PE_FrameFocusRect:
        drawFocusRing(option, painter, widget);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void PelorandStyle::drawFocusRing(const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // Only once the keyboard has moved the focus, as the custom-painted controls do.
    if (!(option->state & State_KeyboardFocusChange)) {
        return;
    }
    // The Active group is named throughout, so controls keep their colours when the window loses
    // activation; the disabled look is chosen by hand from the option's state.
    QColor color = option->palette.color(QPalette::Active, QPalette::Highlight);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    // Check boxes and radio buttons are QAbstractButtons too, but their ring belongs around the
    // option's rectangle, as for other widgets. The cast of a null widget gives null and ends
    // there as well.
    if (button && !qobject_cast<const QCheckBox*>(button) &&
        !qobject_cast<const QRadioButton*>(button)) {
        // A filled button is the primary colour itself: its ring takes the colour on it.
        if (button->property("variant").toString() == QLatin1String("filled")) {
            color = option->palette.color(QPalette::Active, QPalette::HighlightedText);
        }
        // Around the whole button, along its rounded shape.
        const QRectF box(widget->rect());
        // A button 36 high gets radius 18, a full stadium; one 56 high stops at 20, to match the
        // style sheet.
        focusRing::paint(*painter, box, std::min(kButtonRadius, box.height() / 2), color);
        return;
    }
    focusRing::paint(*painter, QRectF(option->rect), kFrameRadius, color);
}

void PelorandStyle::drawCheckBox(const QStyleOption* option, QPainter* painter) const
{
    const QPalette& pal = option->palette;
    const bool enabled = isEnabled(option);
    // A partly checked box is filled like a checked one and differs only in its mark, a dash
    // instead of a tick.
    const bool checked = isOn(option) || (option->state & State_NoChange);
    const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
    // The painter is the caller's, so its pen, brush and hints are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor onSurface = pal.color(QPalette::Active, QPalette::WindowText);
    if (checked) {
        const QColor fill =
            enabled ? pal.color(QPalette::Active, QPalette::Highlight) : withAlpha(onSurface, 0.38);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 2, 2);
        QPen pen(pal.color(QPalette::Active, QPalette::HighlightedText), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        // The mark's points are fractions of the width, so it scales with the box: an 18 pixel
        // indicator leaves 16, and the tick runs through about (3.5, 8.3), (6.7, 11.5) and (12.5,
        // 5.1).
        const double w = box.width();
        const QPointF origin = box.topLeft();
        if (option->state & State_NoChange) {
            painter->drawLine(origin + QPointF(w * 0.25, w * 0.5),
                              origin + QPointF(w * 0.75, w * 0.5));
        } else {
            QPainterPath mark;
            mark.moveTo(origin + QPointF(w * 0.22, w * 0.52));
            mark.lineTo(origin + QPointF(w * 0.42, w * 0.72));
            mark.lineTo(origin + QPointF(w * 0.78, w * 0.32));
            painter->drawPath(mark);
        }
    } else {
        const QColor border = enabled ? pal.color(QPalette::Active, QPalette::PlaceholderText)
                                      : withAlpha(onSurface, 0.38);
        painter->setPen(QPen(border, 2));
        painter->setBrush(Qt::NoBrush);
        // The further 1 pixel inset is half the pen, so the empty box has the same outer edge as
        // the filled one.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    }
    painter->restore();
}

void PelorandStyle::drawSwitch(const QStyleOption* option, QPainter* painter) const
{
    const QPalette& pal = option->palette;
    const bool enabled = isEnabled(option);
    const bool on = isOn(option);
    const QColor onSurface = pal.color(QPalette::Active, QPalette::WindowText);
    const QColor primary = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor outline = pal.color(QPalette::Active, QPalette::Dark);
    const QRectF track = QRectF(option->rect).adjusted(1, 1, -1, -1);
    // Half the height makes the ends round: a 44 by 24 switch has a track of 42 by 22 and a radius
    // of 11.
    const double radius = track.height() / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? primary
                                  : withAlpha(onSurface, stateLayer::disabledContainerOpacity));
        painter->drawRoundedRect(track, radius, radius);
        const double size = track.height() - 6;
        // The handle keeps 3 pixels from the track's top, bottom and right edge: in a track 22
        // high it is 16 across.
        const QRectF handle(track.right() - 3 - size, track.top() + 3, size, size);
        // When disabled, the handle takes the window colour to stand out from the faint track.
        painter->setBrush(enabled ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                  : pal.color(QPalette::Active, QPalette::Window));
        painter->drawEllipse(handle);
    } else {
        const QColor border =
            enabled ? outline : withAlpha(onSurface, stateLayer::disabledContainerOpacity);
        painter->setPen(QPen(border, 2));
        painter->setBrush(pal.color(QPalette::Active, QPalette::Button));
        // The 2 pixel border is centred on its path, so the path moves in by 1 and its radius
        // shrinks by 1 to stay concentric.
        painter->drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        // The off handle is half the track's height, 11 of 22, with the same gap of 5.5 at the
        // left, top and bottom.
        const double size = track.height() / 2;
        const QRectF handle(track.left() + (track.height() - size) / 2,
                            track.top() + (track.height() - size) / 2, size, size);
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? outline : withAlpha(onSurface, 0.38));
        painter->drawEllipse(handle);
    }
    painter->restore();
}

void PelorandStyle::drawRadio(const QStyleOption* option, QPainter* painter) const
{
    const QPalette& pal = option->palette;
    const bool enabled = isEnabled(option);
    const bool on = isOn(option);
    const QColor onSurface = pal.color(QPalette::Active, QPalette::WindowText);
    QColor color = on ? pal.color(QPalette::Active, QPalette::Highlight)
                      : pal.color(QPalette::Active, QPalette::PlaceholderText);
    // Disabled overrides the colour for both states; the dot below still tells a chosen button
    // from an unchosen one.
    if (!enabled) {
        color = withAlpha(onSurface, 0.38);
    }
    const QRectF box = QRectF(option->rect).adjusted(2, 2, -2, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 2));
    painter->setBrush(Qt::NoBrush);
    // A 20 pixel indicator leaves a box of 16; the path is 14 across, and with the 2 pixel pen the
    // ring fills the 16.
    painter->drawEllipse(box.adjusted(1, 1, -1, -1));
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        // 28 percent off each side leaves a dot 44 percent of the box wide, about 7 of 16 pixels.
        const double inset = box.width() * 0.28;
        painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}
