/*
 * Paints one square picture and fetches its pixels asynchronously through a shared loader.
 * setSource drives the state: it withdraws a pending request, clears the old image and asks the
 * loader, whose callback stores the result and schedules a repaint. paintEvent draws whatever the
 * state calls for and scales the image lazily into a cached cover, which a resize or a new result
 * discards.
 */
#include "widgets/vote/vote_picture_tile.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/cover_pixmap.h"
#include "widgets/composer/cards/composer_image_provider.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kPictureTileRadius = 12;
// Pictures are decoded no larger than this, whatever the tile's size.
constexpr int kPictureDecodeSide = 512;

} // namespace

VotePictureTile::VotePictureTile(ImageLoader* loader, int side, QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
    , m_side(side)
{
    if (side > 0) {
        setFixedSize(side, side);
    } else {
        // The height follows the width here: heightForWidth returns its argument, so a tile laid
        // out 240 wide asks for 240 tall.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

VotePictureTile::~VotePictureTile()
{
    withdraw();
}

QSize VotePictureTile::sizeHint() const
{
    return m_side > 0 ? QSize(m_side, m_side) : QSize(160, 160);
}

void VotePictureTile::setEmptyLabel(const QString& label)
{
    m_emptyLabel = label;
    update();
}

// Only a request still in flight has anything to take back. The options are rebuilt from
// m_allowLocal and the decode side used when loading, so m_url and m_allowLocal must keep the old
// request's values until this has run.
void VotePictureTile::withdraw()
{
    if (m_loader && m_state == State::loading) {
        ImageLoadOptions options;
        options.allowLocalSources = m_allowLocal;
        options.fitWithin = QSize(kPictureDecodeSide, kPictureDecodeSide);
        m_loader->withdraw(m_url, this, options);
    }
}

void VotePictureTile::setSource(const QString& source)
{
    const QString trimmedSource = text::trimmed(source);
    // Setting the same source again keeps the current picture or pending request, and does not
    // retry a broken one.
    if (trimmedSource == m_source && m_state != State::empty) {
        return;
    }
    withdraw();
    m_source = trimmedSource;
    m_image = QImage();
    m_cover = QPixmap();
    if (m_source.isEmpty()) {
        m_state = State::empty;
        update();
        return;
    }
    const std::optional<ComposerImageProvider> provider = resolveComposerImageProvider(m_source);
    if (!provider || !m_loader) {
        m_state = State::broken;
        update();
        return;
    }
    // The state is set before load is called, so a callback that ran inside load would not have
    // its result overwritten.
    m_state = State::loading;
    m_url = provider->url;
    m_allowLocal = provider->options.allowLocalSources;
    ImageLoadOptions options = provider->options;
    options.fitWithin = QSize(kPictureDecodeSide, kPictureDecodeSide);
    const QString asked = m_source;
    m_loader->load(
        m_url, this,
        [this, asked](const ImageLoadResult& result) {
            // An answer for a source that has since been replaced must not overwrite the newer
            // one's state.
            if (asked != m_source) {
                return;
            }
            if (result.image && !result.image->image.isNull()) {
                m_image = result.image->image;
                m_state = State::loaded;
            } else {
                m_state = State::broken;
            }
            m_cover = QPixmap();
            update();
        },
        options);
    update();
}

void VotePictureTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_cover = QPixmap();
}

void VotePictureTile::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel keeps the 1-wide outline inside the widget: at width 160 the path
    // runs from 0.5 to 159.5 and its stroke covers 0 to 160.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kPictureTileRadius, kPictureTileRadius);
    painter.fillPath(clip, scheme.surfaceContainerHighest);
    if (m_state == State::loaded) {
        if (m_cover.isNull()) {
            // Scaled in device pixels for sharpness: a 160 tile at ratio 1.5 gets a 240 pixmap.
            m_cover = coverPixmap(m_image, size() * devicePixelRatioF());
            m_cover.setDevicePixelRatio(devicePixelRatioF());
        }
        painter.save();
        painter.setClipPath(clip);
        painter.drawPixmap(rect(), m_cover);
        painter.restore();
    } else if (m_state == State::empty && !m_emptyLabel.isEmpty()) {
        painter.setPen(scheme.onSurfaceVariant);
        painter.setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyLabel);
    } else if (m_state != State::loading) {
        const appIcons::Glyph glyph =
            m_state == State::broken ? appIcons::imageBrokenVariant : appIcons::image;
        // A 50-wide tile gets a 20 icon; from 70 up it stays at 28.
        const double iconSide = std::min(28.0, width() * 0.4);
        appIcons::paint(painter, QRectF(rect()), glyph, scheme.onSurfaceVariant, iconSide);
    }
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}
