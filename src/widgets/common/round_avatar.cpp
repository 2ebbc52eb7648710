/*
 * Shows a picture cut to a circle, or a filled disc while there is none. The constructor takes a
 * cached picture at once or starts a load, whose callback stores the result, removes the spinner
 * and repaints. The cut pixmap is kept between paints.
 */
#include "widgets/common/round_avatar.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/cover_pixmap.h"

#include <QPainter>

RoundAvatar::RoundAvatar(ImageLoader* loader, const QUrl& source, int size, int spinnerSize,
                         QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    // Returning here leaves no picture and no load under way, which isBroken() reports as broken.
    if (!loader || source.isEmpty() || !ImageLoader::isAllowedSource(source)) {
        return;
    }
    if (auto cached = loader->cachedImage(source)) {
        m_image = std::move(cached);
        return;
    }
    m_loading = true;
    if (spinnerSize > 0) {
        m_spinner = new CircularSpinner(spinnerSize, this);
        m_spinner->setStrokeWidth(2);
        m_spinner->move((size - spinnerSize) / 2, (size - spinnerSize) / 2);
    }
    loader->load(source, this, [this](const ImageLoadResult& result) {
        m_loading = false;
        m_image = result.image;
        // paintEvent compares only sizes, so a new image must clear the old cut itself.
        m_shown = QPixmap();
        delete m_spinner;
        // paintEvent tests this pointer to decide on the icon, so it must not outlive the spinner.
        m_spinner = nullptr;
        update();
    });
}

void RoundAvatar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_image && !m_image->image.isNull()) {
        // The picture cut to the circle once per size; each paint copies it.
        const double ratio = devicePixelRatioF();
        // Measured in device pixels: a 40 wide avatar at ratio 1.5 needs a pixmap 60 wide, and a
        // changed ratio forces a new cut.
        const QSize target = (box.size() * ratio).toSize();
        if (m_shown.size() != target) {
            m_shown = ellipseCoverPixmap(m_image, target, ratio);
        }
        painter.drawPixmap(QPointF(0, 0), m_shown);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primaryContainer);
    painter.drawEllipse(box);
    if (!m_spinner) {
        appIcons::paint(painter, box, appIcons::account, scheme.onPrimaryContainer,
                        box.width() * 0.5);
    }
}
