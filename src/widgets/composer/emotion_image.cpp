/*
 * Paints a picture fitted into the widget, or a small centred icon while there is none. The first
 * paint starts the load, and its result moves the state to Shown or Fallback and requests a
 * repaint. Nothing here returns to Idle, so a failed load is not tried again.
 */
#include "widgets/composer/emotion_image.h"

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
    if (m_url.isEmpty() || !m_model) {
        m_state = State::Fallback;
    }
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
    // Set before the request, so that a result delivered during the call is not overwritten by
    // Loading.
    m_state = State::Loading;
    m_model->loadPicture(m_url, this, [this](const QImage& image) { showResult(image); });
}

void EmotionImage::showResult(const QImage& image)
{
    m_image = image;
    m_state = image.isNull() ? State::Fallback : State::Shown;
    update();
}

void EmotionImage::paintEvent(QPaintEvent*)
{
    ensureLoading();
    QPainter painter(this);
    if (m_state == State::Shown) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 200 by 100 picture in a 60 by 60 widget becomes 60 by 30, placed 15 from the top;
        // smaller pictures are enlarged.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawImage(target, m_image);
        return;
    }
    const ColorScheme& colors = PelorandThemeContext::colorScheme(this);
    // The caller's glyph appears only once there is no picture to wait for; until then the outline
    // stands in.
    const appIcons::Glyph glyph = m_state == State::Fallback ? m_fallback : appIcons::imageOutline;
    const QRectF box(
        QPointF((width() - kEmotionIconSize) / 2.0, (height() - kEmotionIconSize) / 2.0),
        QSizeF(kEmotionIconSize, kEmotionIconSize));
    appIcons::paint(painter, box, glyph, colors.onSurfaceVariant, kEmotionIconSize);
}
