/*
 * Loads one picture, works out its layout size and paints the picture or a placeholder. AtOnce
 * takes it from the cache or starts the load in the constructor; WhenNear waits for the first
 * show, after which the watcher drives setNear to load or let go. Loaded results pass through
 * apply, which stores the picture, asks for layout if the size changed and emits the signal.
 * layoutSize is the one source for the size hints and the painted rectangle, so m_knownSize
 * outlives m_image to hold the layout still.
 */
#include "widgets/common/network_image_view.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/near_viewport_watcher.h"
#include "widgets/common/sheetless_view.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPlaceholderRadius = 6;
constexpr double kPlaceholderIconSize = 24;
constexpr int kAltGap = 8;
// Pictures are decoded at most this many screens large on a side.
constexpr double kMaxDecodedScreens = 4;
// A picture this much smaller than wanted is asked again, larger; one this much larger than
// drawn is scaled down once rather than on every paint.
constexpr double kSharperStep = 1.25;

bool isUsableSize(const std::optional<QSizeF>& size)
{
    return size && std::isfinite(size->width()) && std::isfinite(size->height()) &&
           size->width() > 0 && size->height() > 0;
}

int roundUp(double value)
{
    // The small subtraction keeps rounding noise from adding a pixel: 150.0000001 gives 150, while
    // 150.2 gives 151. The upper limit is the largest size a widget can have.
    return int(std::clamp(std::ceil(value - 1e-6), 0.0, double(QWIDGETSIZE_MAX)));
}

// Fitted to the width, never enlarged.
QSizeF fitToWidth(QSizeF size, double width)
{
    // A 400 by 300 picture in a width of 200 becomes 200 by 150. The division is reached only when
    // the picture is wider than the space, and a negative width counts as 0.
    const double scale = width >= size.width() ? 1.0 : std::max(0.0, width) / size.width();
    return size * scale;
}

} // namespace

NetworkImageView::NetworkImageView(ImageLoader& loader, const QUrl& source, QWidget* parent)
    : NetworkImageView(loader, source, ImageLoadOptions{}, parent)
{}

NetworkImageView::NetworkImageView(ImageLoader& loader, const QUrl& source,
                                   ImageLoadOptions options, QWidget* parent)
    : NetworkImageView(loader, source, options, Loading::AtOnce, parent)
{}

NetworkImageView::NetworkImageView(ImageLoader& loader, const QUrl& source,
                                   ImageLoadOptions options, Loading loading, QWidget* parent)
    : QWidget(parent)
    , m_loader(&loader)
    , m_source(source)
    , m_options(options)
    , m_loading(loading)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (m_loading != Loading::AtOnce) {
        // Waits until it is shown near the visible part.
        return;
    }
    // A source that is not allowed skips the cache and goes to startLoad like one that is not
    // cached.
    if (ImageLoader::isAllowedSource(source, options)) {
        if (auto cached = loader.cachedImage(source, options)) {
            // Known at once: laid out at its size from the first frame; the signal still comes
            // after the owner has connected.
            m_image = std::move(cached);
            m_knownSize = m_image->logicalSize;
            m_animation.load(*m_image, this);
            // m_image is still set when this runs, because only setNear lets go of a picture and
            // an AtOnce view never calls it. With `this` as context, nothing runs once the view is
            // destroyed.
            QTimer::singleShot(0, this, [this] { Q_EMIT imageSizeKnown(m_image->logicalSize); });
            return;
        }
    }
    startLoad();
}

void NetworkImageView::startLoad()
{
    ImageLoadOptions options = m_options;
    // An AtOnce view keeps whatever fit the caller's options carry.
    if (m_loading == Loading::WhenNear) {
        options.fitWithin = wantedDecodeSize();
    }
    // Both are set before the call, so the callback clears the flag even if it were to run inside
    // load. The fit is kept because the view may have another size by the time setNear withdraws
    // the request with the same options.
    m_requested = true;
    m_requestedFit = options.fitWithin;
    m_loader->load(
        m_source, this,
        [this](const ImageLoadResult& result) {
            m_requested = false;
            apply(result);
        },
        options);
}

QSize NetworkImageView::wantedDecodeSize() const
{
    const double ratio = devicePixelRatioF();
    QSize screenSize(1920, 1080);
    if (const QScreen* shown = screen()) {
        screenSize = shown->size();
    }
    // Before the view has a size of its own: as much as its window shows.
    const QWidget* top = window();
    QSizeF logical(width() > 0 ? width() : top->width(), height() > 0 ? height() : top->height());
    if (logical.isEmpty()) {
        logical = QSizeF(screenSize);
    }
    const double maxSide = kMaxDecodedScreens * std::max(screenSize.width(), screenSize.height());
    const auto side = [ratio, maxSide](double value) {
        // The limit applies to logical pixels, before the ratio: a side of 300 at ratio 2 gives
        // 600, and on a 1920 by 1080 screen a side is cut to 7680 before it is multiplied. A side
        // is at least 1.
        return int(std::ceil(std::clamp(value, 1.0, maxSide) * ratio));
    };
    return {side(logical.width()), side(logical.height())};
}

// Going far ends a pending request and drops the picture. Coming near does the least that is
// needed: nothing when broken or already waiting, a sharpness check when a picture is held,
// otherwise the cache and then a load.
void NetworkImageView::setNear(bool near)
{
    m_near = near;
    if (!near) {
        if (m_requested) {
            ImageLoadOptions options = m_options;
            options.fitWithin = m_requestedFit;
            m_loader->withdraw(m_source, this, options);
            // Cleared here because a withdrawn request is no longer waited for; left set, it would
            // keep the next approach from loading again.
            m_requested = false;
        }
        release();
        return;
    }
    if (m_broken || m_requested) {
        return;
    }
    if (m_image) {
        loadSharperIfNeeded();
        return;
    }
    ImageLoadOptions options = m_options;
    // The cache is asked with the same fit startLoad would use, so the copy suits the size shown
    // now.
    options.fitWithin = wantedDecodeSize();
    if (ImageLoader::isAllowedSource(m_source, options)) {
        if (auto cached = m_loader->cachedImage(m_source, options)) {
            apply(ImageLoadResult{std::move(cached)});
            return;
        }
    }
    startLoad();
}

void NetworkImageView::release()
{
    if (!m_image) {
        return;
    }
    // m_knownSize is left alone, so the space stays reserved. isLoading becomes true again, and
    // paintEvent draws nothing until the picture is back. The scaled copy and the animation go
    // too, as they are made from this picture.
    m_image.reset();
    m_scaled = QImage();
    m_scaledFor = QSize();
    m_animation.unload();
}

void NetworkImageView::loadSharperIfNeeded()
{
    if (m_loading != Loading::WhenNear || !m_near || !m_image || m_requested || m_broken ||
        !isUsableSize(m_image->logicalSize)) {
        return;
    }
    // What a decode for the size shown now would give, against what the picture has.
    const QSizeF full = m_image->logicalSize * devicePixelRatioF();
    const QSizeF wanted = full.scaled(QSizeF(wantedDecodeSize()), Qt::KeepAspectRatio);
    // Scaling to the wanted size may enlarge, so the result is capped at the full picture. A 100
    // by 80 picture in a 500 by 400 view stays at 100 by 80 and is not asked for again.
    const QSizeF better(std::min(full.width(), wanted.width()),
                        std::min(full.height(), wanted.height()));
    // With a decoded width of 300 the limit is 375: a view that needs 350 keeps the picture, one
    // that needs 500 starts a load. The current picture stays on screen until apply replaces it.
    if (better.width() > m_image->image.width() * kSharperStep ||
        better.height() > m_image->image.height() * kSharperStep) {
        startLoad();
    }
}

void NetworkImageView::setIntrinsicSize(std::optional<QSizeF> logicalSize)
{
    if (!isUsableSize(logicalSize)) {
        logicalSize.reset();
    }
    if (logicalSize == m_intrinsicSize) {
        return;
    }
    // The layout is compared rather than the value set, since a known picture size or the
    // placeholder hides the intrinsic size, and changing it then moves nothing.
    const std::optional<QSizeF> before = layoutSize();
    m_intrinsicSize = logicalSize;
    if (layoutSize() != before) {
        updateGeometry();
        update();
    }
}

void NetworkImageView::setAltText(const QString& text)
{
    const QString trimmedText = text::trimmed(text);
    if (trimmedText != m_altText) {
        m_altText = trimmedText;
        updateAltLabel();
    }
}

void NetworkImageView::updateAltLabel()
{
    const bool shown = m_broken && !m_altText.isEmpty();
    // The label is made once and then only shown or hidden. The theme callback uses m_altLabel, so
    // the pointer is set before it is registered.
    if (shown && !m_altLabel) {
        m_altLabel = new QLabel(this);
        m_altLabel->setObjectName(QStringLiteral("image-alt-text"));
        m_altLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_altLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        followTheme(m_altLabel, [this] {
            // Another font changes how much of the text fits and the width sizeHint reports, so
            // the text is cut again and the layout asked.
            m_altLabel->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
            setTextColor(m_altLabel, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
            placeAltLabel();
            updateGeometry();
        });
    }
    if (m_altLabel) {
        m_altLabel->setToolTip(m_altText);
        m_altLabel->setVisible(shown);
        placeAltLabel();
        updateGeometry();
    }
}

// Needs an existing label. In a view 200 wide the label starts at 56 and gets 144; below 56 it
// gets no width. The cut starts from m_altText each time, so a wider view brings back words
// dropped earlier.
void NetworkImageView::placeAltLabel()
{
    const int left = brokenPlaceholderSize + kAltGap;
    const int labelWidth = std::max(0, width() - left);
    m_altLabel->setGeometry(left, 0, labelWidth, std::min(height(), brokenPlaceholderSize));
    m_altLabel->setText(
        m_altLabel->fontMetrics().elidedText(m_altText, Qt::ElideRight, labelWidth));
}

std::optional<QSizeF> NetworkImageView::imageSize() const
{
    return m_knownSize;
}

std::optional<QSizeF> NetworkImageView::layoutSize() const
{
    // The placeholder wins over any size, so a broken picture gives up the space its intrinsic
    // size had reserved.
    if (m_broken) {
        return QSizeF(brokenPlaceholderSize, brokenPlaceholderSize);
    }
    if (isUsableSize(m_knownSize)) {
        return m_knownSize;
    }
    return m_intrinsicSize;
}

void NetworkImageView::apply(const ImageLoadResult& result)
{
    const std::optional<QSizeF> before = layoutSize();
    if (result.isBroken()) {
        if (m_image) {
            // A sharper copy failed: the one shown stays.
            return;
        }
        m_broken = true;
    } else {
        m_image = result.image;
        m_knownSize = m_image->logicalSize;
        // The new picture may be drawn at the same device size as the old one, and m_scaledFor
        // would then match and keep the old pixels on screen.
        m_scaled = QImage();
        m_scaledFor = QSize();
        m_animation.load(*m_image, this);
    }
    // Only a size that differs from the reserved one asks for a new layout; Qt folds the
    // requests of every view that finished in the same batch into one.
    if (layoutSize() != before) {
        updateGeometry();
    }
    update();
    // Signals come last, so a connected handler sees the final size, state and label.
    if (m_broken) {
        updateAltLabel();
        Q_EMIT loadFailed();
    } else {
        Q_EMIT imageSizeKnown(m_image->logicalSize);
    }
}

int NetworkImageView::heightForWidth(int width) const
{
    const std::optional<QSizeF> size = layoutSize();
    if (!size) {
        return 0;
    }
    return roundUp(fitToWidth(*size, width).height());
}

QSize NetworkImageView::sizeHint() const
{
    const std::optional<QSizeF> size = layoutSize();
    if (!size) {
        return {0, 0};
    }
    QSize hint(roundUp(size->width()), roundUp(size->height()));
    // Asked relative to this view, so the text counts even while the view itself is hidden. A text
    // 100 wide gives 48 + 8 + 100 + 1 = 157.
    if (m_altLabel && m_altLabel->isVisibleTo(this)) {
        hint.rwidth() += kAltGap + m_altLabel->fontMetrics().horizontalAdvance(m_altText) + 1;
    }
    return hint;
}

QSize NetworkImageView::minimumSizeHint() const
{
    // Lets a layout make the view narrower than the picture, which imageRect then shrinks to fit.
    return {0, 0};
}

QRectF NetworkImageView::imageRect() const
{
    const std::optional<QSizeF> size = layoutSize();
    if (!size) {
        return {};
    }
    QSizeF fitted = fitToWidth(*size, width());
    // Half a pixel of excess is tolerated, so rounding to whole widget pixels does not rescale the
    // picture. A 400 by 300 picture in a box of 400 by 150 becomes 200 by 150.
    if (fitted.height() > height() + 0.5) {
        // An owner that gave less height (a shrunk box): fit that too.
        fitted = fitted.scaled(fitted.width(), height(), Qt::KeepAspectRatio);
    }
    return {QPointF(0, 0), fitted};
}

bool NetworkImageView::event(QEvent* event)
{
    // An event that `skips` accepts counts as handled and never reaches QWidget::event, nor the
    // handlers it calls.
    return sheetlessView::skips(event) || QWidget::event(event);
}

void NetworkImageView::paintEvent(QPaintEvent*)
{
    if (isLoading()) {
        return;
    }
    QPainter painter(this);
    if (m_broken) {
        paintBroken(painter);
        return;
    }
    const QRectF target = imageRect();
    if (!target.isEmpty()) {
        paintImage(painter, target);
    }
}

void NetworkImageView::paintBroken(QPainter& painter)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    // The box shrinks with a view smaller than the placeholder. The icon keeps its 24 until the
    // side falls below 40; at a side of 30 it is 18.
    const double side =
        std::min({double(brokenPlaceholderSize), double(width()), double(height())});
    const QRectF box(0, 0, side, side);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawRoundedRect(box, kPlaceholderRadius, kPlaceholderRadius);
    const double icon = std::min(kPlaceholderIconSize, side * 0.6);
    appIcons::paint(painter, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                    appIcons::imageBrokenVariant, scheme.onSurfaceVariant, icon);
}

// Needs m_image, which paintEvent ensures by returning early while loading or broken. A running
// animation is drawn from its current frame; without a usable frame the still picture is drawn
// instead.
void NetworkImageView::paintImage(QPainter& painter, const QRectF& target)
{
    const double ratio = devicePixelRatioF();
    const QSize deviceSize = (target.size() * ratio).toSize();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_animation.isRunning()) {
        const QPixmap frame = m_animation.currentPixmap();
        if (!frame.isNull()) {
            painter.drawPixmap(target, frame, QRectF(frame.rect()));
            return;
        }
    }
    const QImage& image = m_image->image;
    // A picture decoded at about the drawn size is drawn as it is; one much larger is scaled
    // down once per size, smoothly, rather than on every paint.
    const bool muchLarger = image.width() > deviceSize.width() * kSharperStep ||
                            image.height() > deviceSize.height() * kSharperStep;
    // A target of 200 by 100 at ratio 2 is 400 by 200 device pixels: a picture 450 wide is drawn
    // directly, one 800 wide is scaled first. Drawing directly also frees the scaled copy.
    if (!muchLarger || deviceSize.isEmpty()) {
        m_scaled = QImage();
        painter.drawImage(target, image, QRectF(image.rect()));
        return;
    }
    if (m_scaled.isNull() || m_scaledFor != deviceSize) {
        // The target already has the picture's proportions, so ignoring them here only absorbs the
        // rounding to whole device pixels.
        m_scaled = image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledFor = deviceSize;
    }
    painter.drawImage(target, m_scaled, QRectF(m_scaled.rect()));
}

void NetworkImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_altLabel) {
        placeAltLabel();
    }
    if (m_loading == Loading::WhenNear) {
        NearViewportWatcher::recheck(this);
        // The watcher reports only changes, so a view that grows while it stays near gets no new
        // setNear and has to check its sharpness itself.
        loadSharperIfNeeded();
    }
}

void NetworkImageView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_loading == Loading::WhenNear) {
        NearViewportWatcher::recheck(this);
    }
}

void NetworkImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation.resume();
    // Watching waits for the first show, when the view normally has its place among its parents,
    // and is set up once.
    if (m_loading == Loading::WhenNear && !m_watched) {
        m_watched = true;
        if (!NearViewportWatcher::watch(this, [this](bool near) { setNear(near); })) {
            // In no scroll area: shown is near.
            setNear(true);
        }
    }
}

void NetworkImageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation.pause();
    if (m_loading == Loading::WhenNear) {
        // The watcher then finds the view hidden and calls setNear(false), which drops the
        // picture. In no scroll area this does nothing and the picture is kept.
        NearViewportWatcher::recheck(this);
    }
}

void NetworkImageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The placeholder takes its colors from the theme when painted, so a new palette needs a
    // repaint.
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}
