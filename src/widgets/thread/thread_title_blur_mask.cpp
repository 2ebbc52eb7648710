/*
 * Hides a title view behind a button painted from a blurred picture of that view, a tint and a
 * chip with the matched rule's label. Setters that change the title, the enabled flag or the
 * rules, and the reveal, all end in updateCover, which picks the active rule and shows either the
 * child or the cover. The cover is created on the first match and afterwards only hidden and shown
 * again. Its picture is made lazily in paintEvent: the child is rendered, shrunk to a quarter and
 * run through three box blurs. Whatever changes the child's look must therefore mark the picture
 * invalid.
 */
#include "widgets/thread/thread_title_blur_mask.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// In logical pixels of the full-size title. makePicture converts it to the small picture's pixels:
// at a pixel ratio of 2 the blur runs with 12 * 2 / 4 = 6.
constexpr double kBlurSigma = 12;
// The picture is blurred at a quarter of its size; at sigma 12 the loss cannot be seen.
constexpr int kBlurDownscale = 4;
// At 0.9 only a tenth of the blurred picture shows through the tint.
constexpr double kTintOpacity = 0.9;

constexpr double kChipHeight = 22;
constexpr double kChipPaddingStart = 8;
constexpr double kChipPaddingEnd = 10;
constexpr double kChipIconSize = 15;
constexpr double kChipGap = 4;
constexpr double kChipInset = 8;
// paintChip never shrinks the chip below this share of its size, however small the cover is.
constexpr double kChipMinScale = 0.4;

// Radii of three box blurs whose sequence approximates a Gaussian of the given sigma.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int passes = 3;
    // Box widths must be odd so that each box has a centre pixel; an even width is lowered by one.
    // For sigma 3 the root of 37 is about 6.08, which gives 6 and then 5, so the two candidate
    // widths are 5 and 7.
    int lower = int(std::floor(std::sqrt(12.0 * sigma * sigma / passes + 1)));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    // How many of the three passes use the narrower box, so that the variances add up close to
    // sigma squared. For sigma 3 this is -36 / -24 = 1.5, rounded to 2: widths 5, 5, 7 and radii
    // 2, 2, 3.
    const double lowerPasses =
        std::round((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
                   (-4.0 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) {
        radii[i] = ((i < lowerPasses ? lower : upper) - 1) / 2;
    }
    return radii;
}

// One box blur along a line of premultiplied pixels; pixels beyond the ends repeat the edge.
void boxBlurLine(const QRgb* in, QRgb* out, int count, qsizetype stride, int radius)
{
    // The sums hold the window around pixel i at the start of each round and slide by one pixel at
    // its end, so the cost does not grow with the radius. `in` and `out` must not overlap, since
    // pixels behind i are read again after their output is written. `count` must be at least 1 for
    // the clamp to have a valid range.
    const int window = 2 * radius + 1;
    const auto at = [&](int i) { return in[qsizetype(std::clamp(i, 0, count - 1)) * stride]; };
    quint32 a = 0, r = 0, g = 0, b = 0;
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
    }
    // Adding half the window before the division rounds to the nearest value instead of down.
    const quint32 half = quint32(window / 2);
    for (int i = 0; i < count; ++i) {
        out[qsizetype(i) * stride] = qRgba(int((r + half) / window), int((g + half) / window),
                                           int((b + half) / window), int((a + half) / window));
        const QRgb gone = at(i - radius);
        const QRgb come = at(i + radius + 1);
        // A negative difference wraps around in the unsigned sum, but the total stays right
        // because the true sum is never below zero.
        a += qAlpha(come) - qAlpha(gone);
        r += qRed(come) - qRed(gone);
        g += qGreen(come) - qGreen(gone);
        b += qBlue(come) - qBlue(gone);
    }
}

// A Gaussian-like blur of a premultiplied image, given in the image's own pixels.
void blurInPlace(QImage& image, double sigma)
{
    const int width = image.width();
    const int height = image.height();
    if (width == 0 || height == 0) {
        return;
    }
    // The step between rows in pixels, not bytes; it can be larger than the width when rows are
    // padded.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    std::vector<QRgb> scratch(size_t(stride) * size_t(height));
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    // Each round blurs the rows into the scratch buffer and the columns back into the image, so
    // the result is in the image after every radius. A radius of 0 would change nothing and is
    // skipped.
    for (const int radius : boxRadii(sigma)) {
        if (radius <= 0) {
            continue;
        }
        for (int y = 0; y < height; ++y) {
            boxBlurLine(pixels + y * stride, scratch.data() + y * stride, width, 1, radius);
        }
        for (int x = 0; x < width; ++x) {
            boxBlurLine(scratch.data() + x, pixels + x, height, stride, radius);
        }
    }
}

} // namespace

// The cover over a masked title: a blurred picture of the title under a tint, and the rule's
// label chip. It is one button that reveals the title.
class ThreadTitleBlurMask::Cover final : public QAbstractButton {
public:
    explicit Cover(ThreadTitleBlurMask* mask)
        : QAbstractButton(mask)
        , m_mask(mask)
    {
        setObjectName(QStringLiteral("thread-title-mask-cover"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

    void setLabel(const QString& label)
    {
        // The label is not part of the blurred picture, so a new one needs only a repaint.
        if (label == m_label) {
            return;
        }
        m_label = label;
        const QString name = QStringLiteral("显示") + label + QStringLiteral("内容");
        setAccessibleName(name);
        setToolTip(name);
        update();
    }

    void invalidatePicture()
    {
        m_pictureValid = false;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        if (!m_pictureValid) {
            makePicture();
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Half the height is the largest radius used, so a low cover becomes a pill: a radius of 8
        // on a height of 12 is painted as 6.
        const double radius = std::min(m_mask->borderRadius(), height() / 2.0);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.setClipPath(shape);
        if (!m_picture.isNull()) {
            painter.drawImage(box, m_picture);
        }
        painter.fillRect(box, withAlpha(s.surfaceContainerHighest, kTintOpacity));
        if (isDown()) {
            painter.fillRect(box, withAlpha(s.onSurface, 0.10));
        } else if (underMouse()) {
            painter.fillRect(box, withAlpha(s.onSurface, 0.05));
        }
        // The clip ends here so that the focus ring, the outline and the chip are not cut by the
        // rounded shape.
        painter.setClipping(false);
        painter.setBrush(Qt::NoBrush);
        if (hasFocus()) {
            focusRing::paint(painter, box, radius, s.primary);
        } else {
            painter.setPen(QPen(s.outlineVariant, 1));
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        }
        paintChip(painter, s);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        m_pictureValid = false;
    }

    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        // The picture contains the title's colours and glyphs, so a new theme or font makes it
        // stale even at the same size.
        if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange) {
            invalidatePicture();
        }
    }

private:
    // Renders the title underneath, blurred; kept until the size or the title changes.
    void makePicture()
    {
        // Set before the early return too, so an empty cover does not try again on every paint;
        // the next resize clears it.
        m_pictureValid = true;
        QWidget* child = m_mask->child();
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (pixels.isEmpty()) {
            m_picture = QImage();
            return;
        }
        QImage full(pixels, QImage::Format_ARGB32_Premultiplied);
        full.setDevicePixelRatio(ratio);
        full.fill(Qt::transparent);
        // The child is hidden while covered, but render still draws it. DrawChildren without the
        // window background flag leaves the empty area around the text transparent.
        child->render(&full, QPoint(), QRegion(), QWidget::DrawChildren);
        full.setDevicePixelRatio(1);
        // Rounds up, so 101 pixels become 26 and a very narrow cover still gets one pixel.
        const int smallWidth = std::max(1, (pixels.width() + kBlurDownscale - 1) / kBlurDownscale);
        m_picture = full.scaledToWidth(smallWidth, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        blurInPlace(m_picture, kBlurSigma * ratio / kBlurDownscale);
    }

    void paintChip(QPainter& painter, const ColorScheme& s)
    {
        QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(m_label);
        const double chipWidth =
            kChipPaddingStart + kChipIconSize + kChipGap + textWidth + kChipPaddingEnd;
        // The chip shrinks to fit the tighter of height and width and never grows. With a text
        // width of 32 the chip is 69 wide; in a cover 60 by 20 the height allows 18 / 22 = 0.82
        // and the width 44 / 69 = 0.64, so 0.64 is used.
        const double scale = std::clamp(
            std::min((height() - 2.0) / kChipHeight, (width() - 2 * kChipInset) / chipWidth),
            kChipMinScale, 1.0);

        painter.save();
        // The origin moves to the middle of the left inset, and the chip is laid out around y = 0,
        // so scaling keeps it vertically centred.
        painter.translate(kChipInset, height() / 2.0);
        painter.scale(scale, scale);
        const QRectF chip(0, -kChipHeight / 2, chipWidth, kChipHeight);
        painter.setPen(QPen(s.outlineVariant, 1));
        painter.setBrush(s.surfaceContainerLowest);
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), kChipHeight / 2,
                                kChipHeight / 2);
        const QRectF icon(kChipPaddingStart, -kChipIconSize / 2, kChipIconSize, kChipIconSize);
        appIcons::paint(painter, icon, appIcons::eyeOff, s.onSurfaceVariant, kChipIconSize);
        painter.setFont(font);
        painter.setPen(s.onSurface);
        const QRectF text(icon.right() + kChipGap, chip.top(), textWidth + 1, kChipHeight);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_label);
        painter.restore();
    }

    ThreadTitleBlurMask* m_mask;
    QString m_label;
    QImage m_picture;
    bool m_pictureValid = false;
};

// The child must not be null; it becomes a Qt child of the mask, which then owns it. The event
// filter lets the mask notice the child's layout changes.
ThreadTitleBlurMask::ThreadTitleBlurMask(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_rules(threadTitleMaskRules())
{
    setObjectName(QStringLiteral("thread-title-blur-mask"));
    m_child->setParent(this);
    m_child->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ThreadTitleBlurMask::~ThreadTitleBlurMask() = default;

void ThreadTitleBlurMask::setTitle(const QString& title)
{
    // Setting the same title again keeps a revealed title revealed; only a different one covers it
    // again.
    if (title == m_title) {
        return;
    }
    m_title = title;
    m_revealed = false;
    updateCover();
    invalidateCover();
}

void ThreadTitleBlurMask::setEnabledMask(bool enabled)
{
    if (enabled == m_maskEnabled) {
        return;
    }
    m_maskEnabled = enabled;
    m_revealed = false;
    updateCover();
}

void ThreadTitleBlurMask::setBorderRadius(double radius)
{
    // Negative radii become 0; the upper limit depends on the height and is applied when painting.
    m_borderRadius = std::max(0.0, radius);
    if (m_cover) {
        m_cover->update();
    }
}

// Unlike a new title, new rules leave the revealed flag alone, so a title that was already
// revealed stays open.
void ThreadTitleBlurMask::setRules(const QList<ThreadTitleMaskRule>& rules)
{
    if (rules == m_rules) {
        return;
    }
    m_rules = rules;
    updateCover();
}

void ThreadTitleBlurMask::reveal()
{
    if (m_revealed) {
        return;
    }
    m_revealed = true;
    updateCover();
}

void ThreadTitleBlurMask::invalidateCover()
{
    if (m_cover) {
        m_cover->invalidatePicture();
    }
}

void ThreadTitleBlurMask::updateCover()
{
    // The rule is worked out afresh on each call, so a disabled or revealed mask has no active
    // rule and isCovered follows from that alone.
    m_activeRule.reset();
    if (m_maskEnabled && !m_revealed) {
        m_activeRule = matchThreadTitleMaskRule(m_title, m_rules);
    }
    // While covered, the cover draws the child's blurred picture in its place.
    m_child->setVisible(!m_activeRule);
    if (!m_activeRule) {
        if (m_cover) {
            m_cover->hide();
        }
        return;
    }
    if (!m_cover) {
        m_cover = new Cover(this);
        // A new cover needs its size here, since resizeEvent reaches it only on later resizes.
        m_cover->setGeometry(rect());
        // The click hides the cover but does not delete it, so reveal can run inside the cover's
        // own signal.
        connect(m_cover, &QAbstractButton::clicked, this, &ThreadTitleBlurMask::reveal);
    }
    m_cover->setLabel(m_activeRule->label);
    m_cover->raise();
    m_cover->show();
}

bool ThreadTitleBlurMask::hasHeightForWidth() const
{
    return m_child->hasHeightForWidth();
}

// Sizes come straight from the child, even while it is hidden, so covering or revealing a title
// does not change the mask's size hints.
int ThreadTitleBlurMask::heightForWidth(int width) const
{
    return m_child->hasHeightForWidth() ? m_child->heightForWidth(width)
                                        : m_child->sizeHint().height();
}

QSize ThreadTitleBlurMask::sizeHint() const
{
    return m_child->sizeHint();
}

QSize ThreadTitleBlurMask::minimumSizeHint() const
{
    return m_child->minimumSizeHint();
}

void ThreadTitleBlurMask::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The child is resized while hidden as well, so the picture rendered from it matches the
    // cover.
    m_child->setGeometry(rect());
    if (m_cover) {
        m_cover->setGeometry(rect());
    }
}

bool ThreadTitleBlurMask::eventFilter(QObject* watched, QEvent* event)
{
    // A layout request means the child's content may need another size, so the parent layout is
    // told and the picture dropped. The event is not consumed and still reaches the child.
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        invalidateCover();
    }
    return QWidget::eventFilter(watched, event);
}
