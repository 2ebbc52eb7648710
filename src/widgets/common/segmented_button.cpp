/*
 * Lays out and paints a row of checkable buttons of which one is selected. The row holds the
 * selected index and writes the check marks from it, so a click, which toggles the button by
 * itself, is first undone and then reported by segmentChosen. No layout is involved:
 * placeSegments() sets the segments' geometry from their size hints whenever the row is resized or
 * grows. Each segment paints itself from its checked, hover, press and focus state, and learns
 * from the row which of its ends are round.
 */
#include "widgets/common/segmented_button.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 18;
constexpr int kFadeWidth = 16;

} // namespace

SegmentedButtonSegment::SegmentedButtonSegment(const QString& label, appIcons::Glyph icon,
                                               QWidget* parent)
    : HoverButton(parent)
    , m_icon(icon)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedButtonSegment::setEnds(bool roundLeft, bool roundRight)
{
    m_roundLeft = roundLeft;
    m_roundRight = roundRight;
    update();
}

QSize SegmentedButtonSegment::sizeHint() const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    // Padding, icon, gap, label, padding: a label 50 wide asks for 24 + 18 + 8 + 50 + 24 = 124.
    // placeSegments() shares out the row by these widths.
    return {24 + kIconSize + 8 + metrics.horizontalAdvance(text()) + 24,
            SegmentedButton::segmentHeight};
}

void SegmentedButtonSegment::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Round where the row ends, straight where it meets a neighbour.
    const auto segmentShape = [this](const QRectF& box) {
        // Starts with both ends round, then squares an end by uniting the shape with a plain
        // rectangle over that half. With both flags false the two rectangles together cover the
        // whole box.
        const double radius = box.height() / 2;
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        if (!m_roundLeft) {
            QPainterPath straight;
            straight.addRect(box.adjusted(0, 0, -box.width() / 2, 0));
            shape = shape.united(straight);
        }
        if (!m_roundRight) {
            QPainterPath straight;
            straight.addRect(box.adjusted(box.width() / 2, 0, 0, 0));
            shape = shape.united(straight);
        }
        return shape;
    };
    // Neighbours share the one-pixel edge between them.
    const QRectF box =
        QRectF(rect()).adjusted(m_roundLeft ? 0.5 : 0, 0.5, m_roundRight ? -0.5 : 0, -0.5);
    const QPainterPath shape = segmentShape(box);
    const QColor content = isChecked() ? scheme.onSecondaryContainer : scheme.onSurface;
    QColor fill = isChecked() ? scheme.secondaryContainer : QColor(Qt::transparent);
    // An unchecked segment has a transparent fill, so its hover or press tint is blended over the
    // surface colour instead.
    if (isDown() || isHovered()) {
        fill =
            blendOver(isChecked() ? fill : scheme.surface, content, stateLayer::opacity(isDown()));
    }
    painter.setPen(QPen(scheme.outline, 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    if (hasKeyboardFocus()) {
        // The ring is drawn further in than the outline at the top, the bottom and the round ends.
        // A straight side gets no inset, so the ring's path runs up to the neighbour there.
        const double inset = focusRing::kWidth / 2 + 0.5;
        focusRing::paint(painter,
                         segmentShape(QRectF(rect()).adjusted(m_roundLeft ? inset : 0, inset,
                                                              m_roundRight ? -inset : 0, -inset)),
                         scheme.primary);
    }

    const QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int wanted = kIconSize + 8 + textWidth;
    // Icon and label are centred as one group, but start at least 12 from the left. At width 200
    // with text 60 wide the group takes 86 and starts at 57. At width 90 it starts at 12, the
    // label at 38, and 40 pixels are left for 60 of text, so the label fades.
    const int left = std::max(12, (width() - wanted) / 2);
    const QRectF icon(left, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    appIcons::paint(painter, icon, m_icon, content, kIconSize);
    const QRectF label(icon.right() + 8, 0, width() - 12 - (icon.right() + 8), height());
    painter.setFont(font);
    if (textWidth <= label.width()) {
        painter.setPen(content);
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
        return;
    }
    // Too long: the label fades out at the end instead of being cut hard.
    QLinearGradient gradient(label.right() - kFadeWidth, 0, label.right(), 0);
    gradient.setColorAt(0, content);
    gradient.setColorAt(1, withAlpha(content, 0));
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.setClipRect(label);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

SegmentedButton::SegmentedButton(QWidget* parent)
    : QWidget(parent)
{}

int SegmentedButton::addSegment(const QString& objectName, const QString& label,
                                appIcons::Glyph icon)
{
    auto* segment = new SegmentedButtonSegment(label, icon, this);
    segment->setObjectName(objectName);
    const int index = int(m_segments.size());
    m_segments.append(segment);
    // Segments are only appended, so the captured index stays right. Restoring the check marks
    // comes before the comparison because a click on the selected segment unchecks it too. It also
    // comes before the signal, so the owner's setSelectedIndex() has the last word.
    connect(segment, &QAbstractButton::clicked, this, [this, index] {
        // A click toggles the button itself; the selection stays the owner's.
        setSelectedIndex(m_selected);
        if (index != m_selected) {
            Q_EMIT segmentChosen(index);
        }
    });
    // The whole row is gone through again because the segment that was last so far loses its round
    // right end.
    for (int i = 0; i < m_segments.size(); ++i) {
        m_segments[i]->setEnds(i == 0, i == m_segments.size() - 1);
    }
    if (m_selected < 0) {
        m_selected = 0;
    }
    setSelectedIndex(m_selected);
    // Otherwise it shows with the button, styled once in the button's window.
    if (isVisible()) {
        segment->show();
    }
    placeSegments();
    updateGeometry();
    return index;
}

void SegmentedButton::setSelectedIndex(int index)
{
    // An index out of range leaves the selection as it is, so once a segment exists the row cannot
    // be left with none selected.
    if (index < 0 || index >= m_segments.size()) {
        return;
    }
    m_selected = index;
    for (int i = 0; i < m_segments.size(); ++i) {
        // setChecked() does not emit clicked, so this does not run the click handler in
        // addSegment() again.
        m_segments[i]->setChecked(i == index);
    }
}

QSize SegmentedButton::sizeHint() const
{
    int total = 0;
    for (const SegmentedButtonSegment* segment : m_segments) {
        total += segment->sizeHint().width();
    }
    return {total, segmentHeight};
}

QSize SegmentedButton::minimumSizeHint() const
{
    return {int(m_segments.size()) * 48, segmentHeight};
}

void SegmentedButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void SegmentedButton::placeSegments()
{
    if (m_segments.isEmpty()) {
        return;
    }
    // Each segment gets the width of its label and an even share of what is left; short of
    // that, a share in proportion to its label.
    const int hints = sizeHint().width();
    const int extra = width() - hints;
    const int top = (height() - segmentHeight) / 2;
    int left = 0;
    for (int i = 0; i < m_segments.size(); ++i) {
        // With hints of 100 and 150 in a width of 301, 51 are left over: the first segment gets
        // 100 + 25 = 125. In a width of 200 it gets 200 * 100 / 250 = 80.
        const int hint = m_segments[i]->sizeHint().width();
        int segmentWidth = extra >= 0 ? hint + extra / int(m_segments.size())
                                      : width() * hint / std::max(1, hints);
        // The last segment takes whatever remains, 176 or 120 in these cases, so that pixels lost
        // in the integer divisions leave no gap at the right end.
        if (i == m_segments.size() - 1) {
            segmentWidth = width() - left;
        }
        m_segments[i]->setGeometry(left, top, segmentWidth, segmentHeight);
        left += segmentWidth;
    }
}
