/*
 * Paints a loaded picture cut to a rounded box, with a glyph as fallback, and can report clicks.
 * The constructor marks the source as broken, takes a cached picture or starts a load, whose
 * callback then settles between picture and fallback. The setters for radius and fallback size
 * only store and repaint; the cut pixmap is rebuilt during painting when it no longer fits.
 */
#include "widgets/common/rounded_cover_image.h"

#include "services/media/image_loader.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/cover_pixmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RoundedCoverImage::RoundedCoverImage(ImageLoader* loader, const QUrl& source,
                                     appIcons::Glyph fallback, QWidget* parent)
    : QWidget(parent)
    , m_fallback(fallback)
{
    // A data URL counts as broken here even if isAllowedSource() accepts it.
    if (!loader || source.isEmpty() || !ImageLoader::isAllowedSource(source) ||
        source.scheme() == QLatin1String("data")) {
        m_broken = true;
        return;
    }
    if (auto cached = loader->cachedImage(source)) {
        m_image = std::move(cached);
        return;
    }
    loader->load(source, this, [this](const ImageLoadResult& result) {
        m_image = result.image;
        // A result without an image counts as broken too, so the fallback shows instead of a box
        // that stays empty.
        m_broken = result.isBroken() || !m_image;
        m_shown = QPixmap();
        update();
    });
}

QUrl RoundedCoverImage::webAddress(const QString& text)
{
    // Strict parsing rejects malformed input instead of repairing it. A name typed without a
    // scheme parses as relative and gives an empty URL, as does a mail link, which has no host.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}

void RoundedCoverImage::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void RoundedCoverImage::setFallbackSize(double size)
{
    m_fallbackSize = size;
    update();
}

void RoundedCoverImage::setTappable(bool tappable)
{
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RoundedCoverImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the picture and released outside it gives no tap.
    if (m_tappable && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RoundedCoverImage::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_image && !m_image->image.isNull()) {
        // The picture cut to the rounded box once per size; each paint copies it.
        const double ratio = devicePixelRatioF();
        const QSize target = (box.size() * ratio).toSize();
        if (m_shown.size() != target || m_shownRadius != m_radius) {
            // The target is in device pixels, so the radius is scaled along: 12 at ratio 2 is cut
            // as 24.
            m_shown = roundedCoverPixmap(m_image, target, m_radius * ratio, ratio);
            m_shownRadius = m_radius;
        }
        painter.drawPixmap(QPointF(0, 0), m_shown);
        return;
    }
    if (m_fallback == 0) {
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawPath(clip);
    if (m_broken) {
        appIcons::paint(painter, box, m_fallback, scheme.onSurfaceVariant, m_fallbackSize);
    }
}
