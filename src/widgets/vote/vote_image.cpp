/*
 * Draws one picture cropped to fill a rounded box, going from loading to either shown or broken.
 * The constructor settles the state at once when there is no loader, the address is invalid or the
 * picture is cached; otherwise apply() does so when the load reports back. Painting keeps a copy
 * scaled to the box and renews it only for another size or a new result.
 */
#include "widgets/vote/vote_image.h"

#include "services/media/decoded_image.h"
#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/cover_pixmap.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSpinnerSize = 28;
constexpr int kBrokenIconSize = 36;

} // namespace

VoteImage::VoteImage(ImageLoader* loader, const QUrl& source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
    , m_spinner(new CircularSpinner(kSpinnerSize, this))
{
    setObjectName(QStringLiteral("vote-image"));
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!loader || !source.isValid()) {
        m_broken = true;
        m_spinner->hide();
        return;
    }
    if (auto cached = loader->cachedImage(source)) {
        apply(ImageLoadResult{std::move(cached)});
        return;
    }
    loader->load(source, this, [this](const ImageLoadResult& result) { apply(result); });
}

void VoteImage::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void VoteImage::apply(const ImageLoadResult& result)
{
    m_image = result.image;
    m_broken = result.isBroken();
    m_spinner->hide();
    // Forgetting the scaled copy forces the next paint to rescale; otherwise a new picture at an
    // unchanged size would still show the old pixels. The default QSize is invalid and so matches
    // no real size.
    m_scaled = QPixmap();
    m_scaledFor = QSize();
    update();
}

void VoteImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centres the spinner: a width of 100 puts it at x = 36.
    m_spinner->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
}

void VoteImage::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setClipPath(clip);
    painter.fillRect(box, s.surfaceContainerHighest);
    if (m_image && !m_image->image.isNull()) {
        // Scaling is done in device pixels to stay sharp: a box of 150 x 100 at ratio 2 needs a
        // 300 x 200 pixmap, and setting its ratio makes it draw at 150 x 100 again.
        const qreal ratio = devicePixelRatioF();
        const QSize device = (box.size() * ratio).toSize();
        if (m_scaledFor != device) {
            m_scaled = coverPixmap(m_image->image, device);
            m_scaled.setDevicePixelRatio(ratio);
            m_scaledFor = device;
        }
        painter.drawPixmap(box.topLeft(), m_scaled);
    } else if (m_broken) {
        appIcons::paint(painter, box, appIcons::imageBrokenVariant, s.onSurfaceVariant,
                        kBrokenIconSize);
    }
}
