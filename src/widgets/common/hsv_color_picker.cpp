/*
 * Lets the user pick a colour by mouse or keys, with hue, saturation and value as the shared
 * state. Input alters them and ends in changed(), which repaints and emits; setColor only
 * repaints. A press settles which part the drag acts on, and later moves stay with that part until
 * the release, even outside it. The area's gradients are cached as an image.
 */
#include "widgets/common/hsv_color_picker.h"

#include "theme/pelorand_theme_context.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kWidth = 300;
constexpr int kAreaHeight = 216; // 72 % of the width
constexpr int kGap = 20;
constexpr int kTrackHeight = 12;
constexpr int kThumbSize = 20;

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The outer pen, 1 wide at radius 10.5, covers 10 to 11; the white pen, 3 wide at radius 8.5,
// covers 7 to 10. The two rings therefore touch without overlapping.
void paintThumb(QPainter& painter, const QPointF& centre, const QColor& fill)
{
    const double r = kThumbSize / 2.0;
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, r + 0.5, r + 0.5);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(fill);
    painter.drawEllipse(centre, r - 1.5, r - 1.5);
}

} // namespace

HsvColorPicker::HsvColorPicker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("color-picker-hsv"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
}

QSize HsvColorPicker::sizeHint() const
{
    return {kWidth, kAreaHeight + kGap + kThumbSize};
}

QRect HsvColorPicker::areaRect() const
{
    return {0, 0, kWidth, kAreaHeight};
}

QRect HsvColorPicker::hueRect() const
{
    // Centres the track in a row as high as the thumb: 216 + 20 + (20 - 12) / 2 = 240. Half a
    // thumb is left free at both ends, so its white ring fits there.
    const int top = kAreaHeight + kGap + (kThumbSize - kTrackHeight) / 2;
    return {kThumbSize / 2, top, kWidth - kThumbSize, kTrackHeight};
}

QColor HsvColorPicker::color() const
{
    return QColor::fromHsvF(static_cast<float>(m_hue / 360.0), static_cast<float>(m_saturation),
                            static_cast<float>(m_value));
}

void HsvColorPicker::setColor(const QColor& color)
{
    const QColor hsv = color.toHsv();
    // Greys have no hue of their own: keep the one shown.
    if (hsv.hsvHueF() >= 0) {
        m_hue = hsv.hsvHueF() * 360.0;
    }
    m_saturation = hsv.hsvSaturationF();
    m_value = hsv.valueF();
    update();
}

const QImage& HsvColorPicker::areaImage()
{
    const qreal ratio = devicePixelRatioF();
    // Moving within the area changes neither hue nor ratio, so it reuses the image. The initial
    // hue of -1 matches no real one.
    if (m_areaImageHue == m_hue && !m_areaImage.isNull() &&
        m_areaImage.devicePixelRatio() == ratio) {
        return m_areaImage;
    }
    // Sized in device pixels but painted in logical ones: at ratio 1.5 the image has 450 x 324
    // pixels and still covers 300 x 216.
    m_areaImage = QImage(areaRect().size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_areaImage.setDevicePixelRatio(ratio);
    QPainter painter(&m_areaImage);
    const QRectF box(QPointF(0, 0), QSizeF(areaRect().size()));
    painter.fillRect(box, QColor::fromHsvF(static_cast<float>(m_hue / 360.0), 1, 1));
    // White fading out to the right gives the saturation, black growing downwards the value. Black
    // goes on last because it has to darken the white too.
    QLinearGradient white(box.topLeft(), box.topRight());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(box, white);
    QLinearGradient black(box.topLeft(), box.bottomLeft());
    black.setColorAt(0, QColor(0, 0, 0, 0));
    black.setColorAt(1, Qt::black);
    painter.fillRect(box, black);
    painter.end();
    m_areaImageHue = m_hue;
    return m_areaImage;
}

void HsvColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = areaRect();
    painter.drawImage(area.topLeft(), areaImage());

    const QRect hue = hueRect();
    QLinearGradient hues(hue.topLeft(), hue.topRight());
    for (int i = 0; i <= 6; ++i) {
        // The remainder turns the last stop into hue 0, so the track ends in the red it began
        // with.
        hues.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(i % 6) / 6.0f, 1, 1));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(hues);
    painter.drawRoundedRect(hue, kTrackHeight / 2.0, kTrackHeight / 2.0);

    if (hasFocus()) {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        painter.setPen(QPen(s.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(area).adjusted(1, 1, -1, -1));
    }

    // Uses the same width - 1 and height - 1 as dragTo, so the thumb lands where the pointer was.
    const QPointF areaThumb(area.left() + m_saturation * (area.width() - 1),
                            area.top() + (1.0 - m_value) * (area.height() - 1));
    painter.save();
    painter.setClipRect(area.adjusted(-kThumbSize, -kThumbSize, kThumbSize, kThumbSize));
    paintThumb(painter, areaThumb, color());
    painter.restore();
    const QPointF hueThumb(hue.left() + m_hue / 360.0 * hue.width(), hue.center().y() + 0.5);
    paintThumb(painter, hueThumb, QColor::fromHsvF(static_cast<float>(m_hue / 360.0), 1, 1));
}

void HsvColorPicker::dragTo(const QPointF& position)
{
    if (m_drag == Drag::area) {
        const QRect area = areaRect();
        // The last pixel row and column reach the ends of the range.
        m_saturation = clamp01((position.x() - area.left()) / (area.width() - 1));
        // Value grows upwards: y = 0 gives 1 and y = 215 gives 0. Clamping lets a drag outside the
        // area go on along its edge.
        m_value = 1.0 - clamp01((position.y() - area.top()) / (area.height() - 1));
    } else if (m_drag == Drag::hue) {
        const QRect hue = hueRect();
        // Stays just under 360, where the hue wraps round to 0. For example x = 150 gives (150 -
        // 10) / 280 = 0.5, about 180.
        m_hue = clamp01((position.x() - hue.left()) / hue.width()) * 359.999;
    } else {
        return;
    }
    changed();
}

void HsvColorPicker::changed()
{
    update();
    Q_EMIT colorChanged(color());
}

void HsvColorPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF position = event->position();
    if (areaRect().contains(position.toPoint())) {
        m_drag = Drag::area;
    } else if (position.y() >= kAreaHeight + kGap / 2) {
        m_drag = Drag::hue;
    } else {
        m_drag = Drag::none;
    }
    dragTo(position);
}

void HsvColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    dragTo(event->position());
}

void HsvColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    dragTo(event->position());
    // Cleared only after dragTo, which would otherwise ignore the release position.
    m_drag = Drag::none;
}

void HsvColorPicker::keyPressEvent(QKeyEvent* event)
{
    constexpr double step = 0.02;
    switch (event->key()) {
    case Qt::Key_Left:
        m_saturation = clamp01(m_saturation - step);
        break;
    case Qt::Key_Right:
        m_saturation = clamp01(m_saturation + step);
        break;
    case Qt::Key_Up:
        m_value = clamp01(m_value + step);
        break;
    case Qt::Key_Down:
        m_value = clamp01(m_value - step);
        break;
    case Qt::Key_PageUp:
        // The hue stops at the ends instead of wrapping: from 357 this gives 359.999, not 2.
        m_hue = std::min(359.999, m_hue + 5);
        break;
    case Qt::Key_PageDown:
        m_hue = std::max(0.0, m_hue - 5);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Also reached when a value was already at its limit, so colorChanged can repeat a colour.
    changed();
}
