#include "widgets/common/theme_fade_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

ThemeFadeOverlay::ThemeFadeOverlay(QWidget* window)
    : QWidget(window)
    , m_before(window->grab())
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
