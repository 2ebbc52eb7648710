/*
 * Fits an image into the width its widget is given and replaces an overlong one with a small,
 * framed preview that a tap expands. One pure computation turns the known size, the width and two
 * factors into a layout; height, child geometry, frame, mask, cursor and tap target all derive
 * from it, so they agree. The widget stores no layout: it recomputes one from its current width
 * whenever asked. State changes that affect geometry end in relayout(), which places the child
 * above a lazily made notice and tells the parent layout that the wanted height may have changed.
 */
#include "widgets/common/pelorand_shrinkable_image.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/sheetless_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// Shared by height(), which reserves the strip, and paintFrame(), which draws it from the bottom
// up; the two must use the same value or the separator leaves the image's lower edge.
constexpr int kStripHeight = 28;
constexpr int kStripIconSize = 18;
constexpr int kStripPadding = 8;
constexpr double kFrameRadius = 8;

// Pixels, rounded up and kept within what a widget can be: a post may declare any size, and
// sums of sizes must not overflow.
int roundUp(double value)
{
    // The small subtraction absorbs floating-point noise: 200.0000000001 stays 200 instead of
    // becoming 201, while 133.3 becomes 134.
    return int(std::clamp(std::ceil(value - 1e-6), 0.0, double(QWIDGETSIZE_MAX)));
}

// The frame of a shrunk image, as wide as the image. It lies behind the image; taps go through
// to the shrinkable image.
class ShrunkImageNotice final : public QWidget {
public:
    explicit ShrunkImageNotice(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("pelorand-shrunk-image-notice"));
        setToolTip(shrinkableImage::noticeText());
        setAccessibleName(shrinkableImage::noticeText());
    }

protected:
    // An event that skips() claims is reported as handled and does not reach QWidget::event(), so
    // no specific handler runs for it.
    bool event(QEvent* event) override
    {
        return sheetlessView::skips(event) || QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        shrinkableImage::paintFrame(painter, rect(), PelorandThemeContext::colorScheme(this));
    }
};

} // namespace

int shrinkableImage::height(const PelorandShrinkableImageLayout& layout)
{
    if (!layout.isShrunk) {
        return roundUp(layout.displayedHeight);
    }
    // The extra 1 is the separator's pixel row: a shrunk height of 200 gives 200 + 1 + 28 = 229.
    return roundUp(layout.shrunkHeight) + 1 + kStripHeight;
}

QSize shrinkableImage::imageSize(const PelorandShrinkableImageLayout& layout)
{
    if (layout.isShrunk) {
        return {roundUp(layout.shrunkWidth), roundUp(layout.shrunkHeight)};
    }
    return {roundUp(layout.displayedWidth), roundUp(layout.displayedHeight)};
}

QRect shrinkableImage::frameRect(const PelorandShrinkableImageLayout& layout, int availableWidth,
                                 int height)
{
    // The cap matters at width 0: the layout then falls back to the intrinsic width, yet the frame
    // must not be wider than the widget.
    return {0, 0, std::min(availableWidth, roundUp(layout.shrunkWidth)), height};
}

QRegion shrinkableImage::insideFrame(const QSize& image)
{
    if (image.width() <= 2 || image.height() <= 1) {
        return {};
    }
    // One less than the frame's radius, since this curve runs one pixel inside the outline.
    const double radius = kFrameRadius - 1;
    QPainterPath path;
    // The rectangle reaches one radius below the image, so its lower rounding is cut off by the
    // intersection and the image ends flat on the separator. For 134 x 200 it spans y 1 to 207 and
    // its lower curves begin at 200.
    path.addRoundedRect(QRectF(1, 1, image.width() - 2, image.height() - 1 + radius), radius,
                        radius);
    return QRegion(path.toFillPolygon().toPolygon()) & QRegion(QRect(QPoint(0, 0), image));
}

void shrinkableImage::paintFrame(QPainter& painter, const QRect& frame, const ColorScheme& scheme)
{
    paintOutlinedCard(painter, frame, scheme, kFrameRadius);
    const int stripTop = frame.bottom() + 1 - kStripHeight;
    painter.setPen(QPen(scheme.outlineVariant, 1));
    // Half a pixel up centres the one-pixel pen on the row above the strip. In a frame 229 high
    // the strip starts at 201 and the line fills row 200, just below image rows 0 to 199.
    const double separator = stripTop - 0.5;
    painter.drawLine(QPointF(frame.left() + 1, separator), QPointF(frame.right(), separator));
    // Centred in a frame too narrow for the usual margin.
    const double left =
        std::clamp((frame.width() - kStripIconSize) / 2.0, 0.0, double(kStripPadding));
    appIcons::paint(painter,
                    QRectF(frame.left() + left, stripTop + (kStripHeight - kStripIconSize) / 2.0,
                           kStripIconSize, kStripIconSize),
                    appIcons::arrowExpand, scheme.onSurfaceVariant, kStripIconSize - 2);
}

QString shrinkableImage::noticeText()
{
    return QStringLiteral("图片已缩小，点击展开");
}

// For 800 x 1200 in width 400 with trigger 1.4 and target 0.5, the fitted size is 400 x 600; 600
// exceeds 560, so the longer side becomes 200 and the shrunk size about 133.3 x 200. At 800 x 1100
// the fitted height is 550 and the image stays whole. Fitted width never exceeds the available
// width, so with a trigger of 1 or more only tall images shrink.
PelorandShrinkableImageLayout
computePelorandShrinkableImageLayout(bool isExpanded, QSizeF intrinsicSize, double availableWidth,
                                     double targetWidthFactor, double triggerWidthFactor)
{
    const double available = std::isfinite(availableWidth) && availableWidth > 0
                                 ? availableWidth
                                 : intrinsicSize.width();
    const double scale =
        intrinsicSize.width() <= available ? 1.0 : available / intrinsicSize.width();
    PelorandShrinkableImageLayout layout;
    layout.displayedWidth = intrinsicSize.width() * scale;
    layout.displayedHeight = intrinsicSize.height() * scale;
    const double longer = std::max(layout.displayedWidth, layout.displayedHeight);
    layout.isShrunk = !isExpanded && longer > triggerWidthFactor * available;
    if (layout.isShrunk) {
        // The min keeps the factor at 1 or below, so a target factor larger than the trigger
        // cannot enlarge the image.
        const double factor = std::min(targetWidthFactor * available, longer) / longer;
        layout.shrunkWidth = layout.displayedWidth * factor;
        layout.shrunkHeight = layout.displayedHeight * factor;
    } else {
        layout.shrunkWidth = layout.displayedWidth;
        layout.shrunkHeight = layout.displayedHeight;
    }
    return layout;
}

PelorandShrinkableImage::PelorandShrinkableImage(QWidget* child, QWidget* parent)
    : PelorandShrinkableImage(child, Setup(), parent)
{}

PelorandShrinkableImage::PelorandShrinkableImage(QWidget* child, Setup setup, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_intrinsicSize(setup.intrinsicSize)
    , m_source(std::move(setup.source))
    , m_triggerWidthFactor(setup.triggerWidthFactor)
    , m_targetWidthFactor(setup.targetWidthFactor)
    , m_tapHandler(std::move(setup.tapHandler))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_child) {
        // Reparenting hides a widget, hence the explicit show(); from here on the child is deleted
        // with this widget.
        m_child->setParent(this);
        m_child->show();
        m_child->raise();
    }
    relayout();
}

void PelorandShrinkableImage::setIntrinsicSize(std::optional<QSizeF> size)
{
    if (size != m_intrinsicSize) {
        m_intrinsicSize = size;
        relayout();
    }
}

void PelorandShrinkableImage::setImageSize(QSizeF logicalSize)
{
    if (m_imageSize != logicalSize) {
        m_imageSize = logicalSize;
        relayout();
    }
}

void PelorandShrinkableImage::setSource(const QString& key)
{
    if (key == m_source) {
        return;
    }
    // The intrinsic size is kept and sizes the new image until its own is reported. The signal
    // comes last, so slots already see the collapsed layout.
    m_source = key;
    const bool wasExpanded = m_expanded;
    m_expanded = false;
    m_imageSize.reset();
    relayout();
    if (wasExpanded) {
        Q_EMIT expandedChanged(false);
    }
}

void PelorandShrinkableImage::setWidthFactors(double triggerWidthFactor, double targetWidthFactor)
{
    m_triggerWidthFactor = triggerWidthFactor;
    m_targetWidthFactor = targetWidthFactor;
    relayout();
}

void PelorandShrinkableImage::setTapHandler(TapHandler handler)
{
    m_tapHandler = std::move(handler);
    updateCursor();
}

std::optional<QSizeF> PelorandShrinkableImage::knownSize() const
{
    // A reported size wins even when unusable: 0 x 0 gives no known size rather than falling back
    // to the intrinsic one.
    const std::optional<QSizeF> size = m_imageSize ? m_imageSize : m_intrinsicSize;
    if (!size || !std::isfinite(size->width()) || !std::isfinite(size->height()) ||
        size->width() <= 0 || size->height() <= 0) {
        return std::nullopt;
    }
    return size;
}

std::optional<PelorandShrinkableImageLayout>
PelorandShrinkableImage::layoutForWidth(int width) const
{
    const std::optional<QSizeF> size = knownSize();
    if (!size) {
        return std::nullopt;
    }
    // Target comes before trigger here, the reverse of setWidthFactors(); both are doubles, so a
    // swap would compile silently.
    return computePelorandShrinkableImageLayout(m_expanded, *size, width, m_targetWidthFactor,
                                                m_triggerWidthFactor);
}

bool PelorandShrinkableImage::isShrunk() const
{
    const auto layout = layoutForWidth(width());
    return layout && layout->isShrunk;
}

QRect PelorandShrinkableImage::frameRect(const PelorandShrinkableImageLayout& layout) const
{
    return shrinkableImage::frameRect(layout, width(), height());
}

int PelorandShrinkableImage::heightForWidth(int width) const
{
    const auto layout = layoutForWidth(width);
    if (!layout) {
        if (!m_child) {
            return 0;
        }
        // Without a known size the child decides the height.
        return m_child->hasHeightForWidth()
                   ? m_child->heightForWidth(width)
                   : std::max(m_child->sizeHint().height(), m_child->minimumHeight());
    }
    return shrinkableImage::height(*layout);
}

QSize PelorandShrinkableImage::sizeHint() const
{
    const std::optional<QSizeF> size = knownSize();
    if (!size) {
        return m_child ? m_child->sizeHint() : QSize();
    }
    const int width = std::max(1, roundUp(size->width()));
    // The hint is taken at the image's natural width and can already be shrunk: 800 x 1200 with
    // the default factors asks for 800 x 429.
    return {width, heightForWidth(width)};
}

QSize PelorandShrinkableImage::minimumSizeHint() const
{
    // Lets a layout make the widget narrower than its image, which then scales down.
    return {0, 0};
}

void PelorandShrinkableImage::relayout()
{
    // Only requests a new layout from the parent; the rest works with the current size. If the
    // parent then resizes the widget, resizeEvent() runs this again and the frame gets its final
    // height.
    updateGeometry();
    updateCursor();
    update();
    if (!m_child) {
        return;
    }
    const auto layout = layoutForWidth(width());
    const bool shrunk = layout && layout->isShrunk;
    if (shrunk && !m_notice) {
        // Made when first needed: most images are never shrunk.
        m_notice = new ShrunkImageNotice(this);
        m_notice->show();
        // A new child widget stacks on top of its siblings, so the image has to be raised above
        // the notice again.
        m_child->raise();
    }
    if (m_notice) {
        m_notice->setVisible(shrunk);
        if (shrunk) {
            m_notice->setGeometry(frameRect(*layout));
        }
    }
    if (!shrunk) {
        // A mask left from the shrunk size would crop the expanded image.
        m_child->clearMask();
    }
    if (!layout) {
        m_child->setGeometry(0, 0, width(), heightForWidth(width()));
        return;
    }
    const QSize image = shrinkableImage::imageSize(*layout);
    m_child->setGeometry(QRect(QPoint(0, 0), image));
    if (layout->isShrunk) {
        // The frame's outline and corners stay visible around the image.
        const QRegion inside = shrinkableImage::insideFrame(image);
        if (inside.isEmpty()) {
            m_child->clearMask();
        } else {
            m_child->setMask(inside);
        }
    }
}

void PelorandShrinkableImage::updateCursor()
{
    // Follows the width too, through relayout(): a resize can turn a shrunk image into a whole
    // one.
    if (isShrunk() || m_tapHandler) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

bool PelorandShrinkableImage::event(QEvent* event)
{
    return sheetlessView::skips(event) || QWidget::event(event);
}

void PelorandShrinkableImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PelorandShrinkableImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Accepting the press makes this widget receive the matching release, even when the
        // pointer has moved outside it.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PelorandShrinkableImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    const auto layout = layoutForWidth(width());
    // Beside a shrunk image the widget may be wider than the frame; a release there does nothing.
    const QRect target = layout && layout->isShrunk ? frameRect(*layout) : rect();
    if (!target.contains(event->position().toPoint())) {
        return;
    }
    if (layout && layout->isShrunk) {
        // Expanding takes precedence over the tap handler, which runs from the next tap on.
        m_expanded = true;
        relayout();
        Q_EMIT expandedChanged(true);
    } else if (m_tapHandler) {
        // Calls a copy, because the handler may call setTapHandler() or delete this widget while
        // it runs; no member is touched afterwards.
        const TapHandler handler = m_tapHandler;
        handler();
    }
}

void PelorandShrinkableImage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Style and font can change the child's own size hint, which sets the height while no image
    // size is known.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        relayout();
    }
}
