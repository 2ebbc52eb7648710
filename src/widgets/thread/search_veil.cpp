/*
 * Covers a widget with a softened, tinted snapshot of it and fades that in and out. Opening takes
 * the picture once and starts the animation; each step stores the opacity and repaints, and the
 * end of a fade out hides the veil. Later changes in the covered widget do not reach the picture.
 */
#include "widgets/thread/search_veil.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr double kTintOpacity = 0.18;
// Shrinking the picture this much and drawing it back smoothly gives a light blur.
constexpr int kBlurScale = 3;

} // namespace

SearchVeil::SearchVeil(QWidget* covered, QWidget* parent)
    : QWidget(parent)
    , m_covered(covered)
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("thread-list-search-veil"));
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // The signal also comes at the end of a fade in, when the veil must stay.
        if (!m_shown) {
            hide();
        }
    });
    hide();
}

void SearchVeil::setShown(bool shown)
{
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    if (shown) {
        takePicture();
        show();
        raise();
    }
    // Clicks pass through as soon as the fade out begins, not only once the veil is hidden.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_fade->stop();
    // Starting at the current opacity avoids a jump when the direction turns midway: closed at
    // 0.4, it runs from 0.4 to 0.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

void SearchVeil::takePicture()
{
    m_picture = QPixmap();
    if (!m_covered || m_covered->size().isEmpty()) {
        return;
    }
    const QImage full = m_covered->grab().toImage();
    // A 300 by 600 picture shrinks to 100 by 200. The lower bound of one pixel keeps a very thin
    // widget from giving an empty size.
    const QSize small = (full.size() / kBlurScale).expandedTo(QSize(1, 1));
    m_picture = QPixmap::fromImage(
        full.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(full.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void SearchVeil::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_picture);
    }
    painter.fillRect(
        rect(), withAlpha(PelorandThemeContext::semanticColors(this).scrim.rgb(), kTintOpacity));
}

void SearchVeil::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_shown) {
        Q_EMIT tapped();
    }
}
