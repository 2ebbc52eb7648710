#include "widgets/composer/emotion_image.h"

#include "platform/composer_local_files.h"
#include "services/composer/composer_emotion_cache_manager.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"

#include <QPainter>
#include <QUrl>

#include <optional>

namespace {

constexpr int kEmotionIconSize = 20;

bool isRemoteEmotionUrl(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The loader's address of a local picture, or none when it may not be opened.
std::optional<QUrl> localEmotionSource(const QString& url)
{
    if (url.startsWith(QLatin1String(":/"))) {
        QUrl resource;
        resource.setScheme(QStringLiteral("asset"));
        resource.setPath(url.mid(1));
        return resource;
    }
    const std::optional<QString> path = composerLocalFiles().openablePath(url);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

} // namespace

EmotionImage::EmotionImage(QString url, ComposerEmotionCacheManager* cache, QString cacheKey,
                           appIcons::Glyph fallback, QWidget* parent)
    : QWidget(parent)
    , m_url(text::trimmed(url))
    , m_cache(cache)
    , m_cacheKey(std::move(cacheKey))
    , m_fallback(fallback)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_url.isEmpty() || !m_cache) {
        m_state = State::Fallback;
    }
}

void EmotionImage::ensureLoading()
{
    if (m_state != State::Idle) {
        return;
    }
    m_state = State::Loading;
    if (isRemoteEmotionUrl(m_url)) {
        loadCached();
        return;
    }
    const std::optional<QUrl> local = localEmotionSource(m_url);
    if (!local) {
        m_state = State::Fallback;
        update();
        return;
    }
    loadPlain(*local, true);
}

void EmotionImage::loadCached()
{
    const QUrl url(m_url);
    m_cache->cachedLoader().load(
        url, this,
        [this, url](const ImageLoadResult& result) {
            if (result.isBroken()) {
                loadPlain(url, false);
            } else {
                showResult(result.image->image);
            }
        },
        m_cache->cachedOptions(m_cacheKey));
}

void EmotionImage::loadPlain(const QUrl& url, bool local)
{
    if (!m_cache) {
        showResult({});
        return;
    }
    m_cache->plainLoader().load(
        url, this,
        [this](const ImageLoadResult& result) {
            showResult(result.isBroken() ? QImage() : result.image->image);
        },
        m_cache->plainOptions(local));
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
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawImage(target, m_image);
        return;
    }
    const ColorScheme& colors = PelorandThemeContext::colorScheme(this);
    const appIcons::Glyph glyph = m_state == State::Fallback ? m_fallback : appIcons::imageOutline;
    const QRectF box(
        QPointF((width() - kEmotionIconSize) / 2.0, (height() - kEmotionIconSize) / 2.0),
        QSizeF(kEmotionIconSize, kEmotionIconSize));
    appIcons::paint(painter, box, glyph, colors.onSurfaceVariant, kEmotionIconSize);
}
