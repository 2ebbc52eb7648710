#include "widgets/common/network_image_view.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPlaceholderRadius = 6;
constexpr double kPlaceholderIconSize = 24;
constexpr int kAltGap = 8;

bool isUsableSize(const std::optional<QSizeF>& size)
{
    return size && std::isfinite(size->width()) && std::isfinite(size->height()) &&
           size->width() > 0 && size->height() > 0;
}

int roundUp(double value)
{
    return int(std::clamp(std::ceil(value - 1e-6), 0.0, double(QWIDGETSIZE_MAX)));
}

// Fitted to the width, never enlarged.
QSizeF fitToWidth(QSizeF size, double width)
{
    const double scale = width >= size.width() ? 1.0 : std::max(0.0, width) / size.width();
    return size * scale;
}

} // namespace

NetworkImageView::NetworkImageView(ImageLoader& loader, const QUrl& source, QWidget* parent)
    : NetworkImageView(loader, source, ImageLoadOptions{}, parent)
{}

NetworkImageView::NetworkImageView(ImageLoader& loader, const QUrl& source,
                                   ImageLoadOptions options, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    if (ImageLoader::isAllowedSource(source, options)) {
        if (auto cached = loader.cachedImage(source)) {
            // Known at once: laid out at its size from the first frame; the signal still comes
            // after the owner has connected.
            m_image = std::move(cached);
            m_animation.load(*m_image, this);
            QTimer::singleShot(0, this, [this] { Q_EMIT imageSizeKnown(m_image->logicalSize); });
            return;
        }
    }
    loader.load(
        source, this, [this](const ImageLoadResult& result) { apply(result); }, options);
}

void NetworkImageView::setIntrinsicSize(std::optional<QSizeF> logicalSize)
{
    if (!isUsableSize(logicalSize)) {
        logicalSize.reset();
    }
    if (logicalSize == m_intrinsicSize) {
        return;
    }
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
    if (shown && !m_altLabel) {
        m_altLabel = new QLabel(this);
        m_altLabel->setObjectName(QStringLiteral("image-alt-text"));
        m_altLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_altLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        followTheme(m_altLabel, [this] {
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
    if (!m_image) {
        return std::nullopt;
    }
    return m_image->logicalSize;
}

std::optional<QSizeF> NetworkImageView::layoutSize() const
{
    if (m_broken) {
        return QSizeF(brokenPlaceholderSize, brokenPlaceholderSize);
    }
    if (m_image && isUsableSize(m_image->logicalSize)) {
        return m_image->logicalSize;
    }
    return m_intrinsicSize;
}

void NetworkImageView::apply(const ImageLoadResult& result)
{
    const std::optional<QSizeF> before = layoutSize();
    if (result.isBroken()) {
        m_broken = true;
    } else {
        m_image = result.image;
        m_animation.load(*m_image, this);
    }
    // Only a size that differs from the reserved one asks for a new layout; Qt folds the
    // requests of every view that finished in the same batch into one.
    if (layoutSize() != before) {
        updateGeometry();
    }
    update();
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
    if (m_altLabel && m_altLabel->isVisibleTo(this)) {
        hint.rwidth() += kAltGap + m_altLabel->fontMetrics().horizontalAdvance(m_altText) + 1;
    }
    return hint;
}

QSize NetworkImageView::minimumSizeHint() const
{
    return {0, 0};
}

QRectF NetworkImageView::imageRect() const
{
    const std::optional<QSizeF> size = layoutSize();
    if (!size) {
        return {};
    }
    QSizeF fitted = fitToWidth(*size, width());
    if (fitted.height() > height() + 0.5) {
        // An owner that gave less height (a shrunk box): fit that too.
        fitted = fitted.scaled(fitted.width(), height(), Qt::KeepAspectRatio);
    }
    return {QPointF(0, 0), fitted};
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
    if (m_scaled.isNull() || m_scaledFor != deviceSize) {
        // Scaled down once per size, smoothly; never scaled up here.
        m_scaled = image.width() > deviceSize.width() || image.height() > deviceSize.height()
                       ? QPixmap::fromImage(image.scaled(deviceSize, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation))
                       : QPixmap::fromImage(image);
        m_scaledFor = deviceSize;
    }
    painter.drawPixmap(target, m_scaled, QRectF(m_scaled.rect()));
}

void NetworkImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_altLabel) {
        placeAltLabel();
    }
}

void NetworkImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation.resume();
}

void NetworkImageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation.pause();
}

void NetworkImageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}
