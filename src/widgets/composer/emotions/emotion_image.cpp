/*
 * Loads one picture on demand and draws it centred, or an icon in its place. The state goes from
 * Idle to Loading and on to Shown or Fallback; a cached picture skips Loading. Painting drives it,
 * since paintEvent calls ensureLoading first, and reset takes it back to the start for a new
 * address or a reload.
 */
#include "widgets/composer/emotions/emotion_image.h"

#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_emotion_picker_view_model.h"

#include <QPainter>

namespace {

constexpr int kEmotionIconSize = 20;

} // namespace

EmotionImage::EmotionImage(QString url, const ComposerEmotionPickerViewModel* model,
                           appIcons::Glyph fallback, QWidget* parent)
    : QWidget(parent)
    , m_url(text::trimmed(url))
    , m_model(model)
    , m_fallback(fallback)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    reset();
}

void EmotionImage::reset()
{
    m_image = QImage();
    m_scaled = QImage();
    // Makes the answer of a load still running stale: its callback holds the old number and no
    // longer matches.
    ++m_loadNumber;
    m_state = m_url.isEmpty() || !m_model ? State::Fallback : State::Idle;
}

void EmotionImage::setUrl(const QString& url)
{
    const QString address = text::trimmed(url);
    if (address == m_url) {
        return;
    }
    // Comes before m_url changes, because reload withdraws the running load under the old address.
    reload();
    m_url = address;
    m_state = m_url.isEmpty() || !m_model ? State::Fallback : State::Idle;
}

void EmotionImage::reload()
{
    if (m_state == State::Loading && m_model) {
        m_model->withdrawPicture(m_url, this);
    }
    reset();
    update();
}

void EmotionImage::ensureLoading()
{
    if (m_state != State::Idle) {
        return;
    }
    if (!m_model) {
        showResult({});
        return;
    }
    if (const QImage cached = m_model->cachedPicture(m_url); !cached.isNull()) {
        m_image = cached;
        m_state = State::Shown;
        return;
    }
    // Set before the call, so that an answer given during it is not overwritten with Loading.
    m_state = State::Loading;
    m_model->loadPicture(m_url, this, [this, number = m_loadNumber](const QImage& image) {
        if (number == m_loadNumber) {
            showResult(image);
        }
    });
}

// A null image stands for failure and leads to the fallback icon.
void EmotionImage::showResult(const QImage& image)
{
    m_image = image;
    m_scaled = QImage();
    m_state = image.isNull() ? State::Fallback : State::Shown;
    update();
}

void EmotionImage::paintEvent(QPaintEvent*)
{
    ensureLoading();
    QPainter painter(this);
    if (m_state == State::Shown) {
        // A 200 x 100 picture in an 80 x 80 widget becomes 80 x 40, placed at (0, 20); at a pixel
        // ratio of 2 its scaled copy has 160 x 80 pixels.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(fitted) * ratio).toSize();
        // Resizing or moving to a screen with another ratio fails this test and makes a new copy
        // from the full picture, so scaling losses do not add up.
        if (m_scaled.size() != pixels || m_scaled.devicePixelRatio() != ratio) {
            m_scaled = pixels == m_image.size() ? m_image
                                                : m_image.scaled(pixels, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
            // The formats the painter draws without converting at every paint.
            const QImage::Format drawn = m_scaled.hasAlphaChannel()
                                             ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_RGB32;
            if (m_scaled.format() != drawn) {
                m_scaled.convertTo(drawn);
            }
            // Makes the painter take the 160 x 80 pixels as 80 x 40 units; it also completes the
            // key tested above.
            m_scaled.setDevicePixelRatio(ratio);
        }
        painter.drawImage(target.topLeft(), m_scaled);
        return;
    }
    const ColorScheme& colors = PelorandThemeContext::colorScheme(this);
    const appIcons::Glyph glyph = m_state == State::Fallback ? m_fallback : appIcons::imageOutline;
    const QRectF box(
        QPointF((width() - kEmotionIconSize) / 2.0, (height() - kEmotionIconSize) / 2.0),
        QSizeF(kEmotionIconSize, kEmotionIconSize));
    appIcons::paint(painter, box, glyph, colors.onSurfaceVariant, kEmotionIconSize);
}
