#include "widgets/common/theme_fade_overlay.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

namespace {

// What the widget shows on screen: its part of the window's last painted frame, when the
// window paints into an image (a copy costs a fraction of painting the widget again), else
// the widget painted once more.
QPixmap shownPicture(QWidget* widget)
{
    const QWidget* top = widget->window();
    const QWindow* handle = top->windowHandle();
    QBackingStore* store = widget->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (handle && handle->isExposed() && device && device->devType() == QInternal::Image) {
        const auto* frame = static_cast<const QImage*>(device);
        const double ratio = frame->devicePixelRatio();
        const QRect area(widget->mapTo(top, QPoint()), widget->size());
        const QRect pixels(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                           QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
        if (!pixels.isEmpty() && frame->rect().contains(pixels)) {
            QImage part = frame->copy(pixels);
            part.setDevicePixelRatio(ratio);
            return QPixmap::fromImage(std::move(part));
        }
    }
    return widget->grab();
}

} // namespace

ThemeFadeOverlay::ThemeFadeOverlay(QWidget* window)
    : QWidget(window)
    , m_before(shownPicture(window))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("theme-fade-overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
}

void ThemeFadeOverlay::start()
{
    show();
    raise();
    m_animation->start();
}

void ThemeFadeOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(rect(), m_before);
}

bool ThemeFadeOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The old picture no longer fits; end the fade at once.
        m_animation->stop();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}
