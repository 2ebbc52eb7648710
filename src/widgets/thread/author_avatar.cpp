/*
 * Shows an author's picture, a plain box while it loads, or an icon when there is none to show.
 * The constructor settles the state at once or starts a load whose callback fills m_image and
 * m_broken. paintEvent chooses from these two, and shownPicture prepares the scaled picture on
 * first use.
 */
#include "widgets/thread/author_avatar.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/cover_pixmap.h"

#include <QPainter>

namespace {

constexpr double kRadius = 10;
constexpr double kPictureRadius = 9;
constexpr double kBorderOpacity = 0.5;
constexpr double kIconSize = 18;

} // namespace

AuthorAvatar::AuthorAvatar(ImageLoader* loader, const QUrl& source, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    if (!loader || source.isEmpty() || !ImageLoader::isAllowedSource(source)) {
        m_broken = true;
        return;
    }
    // A cached picture is there for the first paint, without a spell of the plain box.
    if (auto cached = loader->cachedImage(source)) {
        m_image = std::move(cached);
        return;
    }
    loader->load(source, this, [this](const ImageLoadResult& result) {
        m_image = result.image;
        m_broken = result.isBroken();
        // shownPicture compares sizes, not images, so a cut of the same size would be kept if it
        // were not cleared here.
        m_shown = QPixmap();
        update();
    });
}

const QPixmap& AuthorAvatar::shownPicture()
{
    const double ratio = devicePixelRatioF();
    // At a pixel ratio of 1.5 the 38 px picture becomes 57 device pixels. A move to a screen with
    // another ratio changes the target and causes a new cut. Call this with an image present, as
    // paintEvent does.
    const QSize target = (QSizeF(kSize - 2, kSize - 2) * ratio).toSize();
    if (m_shown.size() != target) {
        // Cut to the rounded box once per size: each paint copies it.
        m_shown = roundedCoverPixmap(m_image, target, kPictureRadius * ratio, ratio);
    }
    return m_shown;
}

void AuthorAvatar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The picture sits 1 px inside the box, so its radius is 9 against the border's 10.
    const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);

    if (m_image && !m_image->image.isNull()) {
        painter.drawPixmap(inner.topLeft(), shownPicture());
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.surfaceContainerHighest);
        painter.drawRoundedRect(inner, kPictureRadius, kPictureRadius);
        if (m_broken) {
            appIcons::paint(painter, inner, appIcons::accountOutline, scheme.onSurfaceVariant,
                            kIconSize);
        }
    }
    // The border comes last, over the picture's edge, and without a brush so that it does not
    // cover the picture.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, kBorderOpacity), 1));
    painter.drawRoundedRect(box, kRadius, kRadius);
}
