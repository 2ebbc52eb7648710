#include "widgets/common/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

CrossFadeSwitcher::CrossFadeSwitcher(int durationMs, QWidget* parent)
    : QWidget(parent)
    , m_durationMs(durationMs)
{
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        if (m_incomingEffect) {
            m_incomingEffect->setOpacity(m_progress);
        }
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_outgoing = QPixmap();
        m_progress = 1.0;
        if (QWidget* page = currentPage()) {
            page->setGraphicsEffect(nullptr); // deletes the effect
        }
        m_incomingEffect = nullptr;
        update();
    });
}

int CrossFadeSwitcher::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages.append(page);
    if (m_current < 0) {
        m_current = 0;
        page->show();
    } else {
        page->hide();
    }
    updateGeometry();
    return int(m_pages.size()) - 1;
}

QWidget* CrossFadeSwitcher::currentPage() const
{
    return m_current >= 0 ? m_pages.at(m_current) : nullptr;
}

void CrossFadeSwitcher::setDuration(int durationMs)
{
    m_durationMs = durationMs;
    m_animation->setDuration(durationMs);
}

void CrossFadeSwitcher::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= m_pages.size()) {
        return;
    }
    QWidget* outgoing = currentPage();
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        if (outgoing) {
            outgoing->setGraphicsEffect(nullptr);
        }
        m_incomingEffect = nullptr;
    }
    m_outgoing = outgoing && isVisible() ? outgoing->grab() : QPixmap();
    if (outgoing) {
        outgoing->hide();
    }
    m_current = index;
    QWidget* incoming = currentPage();
    incoming->setGeometry(QRect(QPoint(0, 0), incoming->sizeHint().expandedTo(size())));
    incoming->show();
    updateGeometry();
    if (m_outgoing.isNull() || m_durationMs <= 0) {
        m_progress = 1.0;
        return;
    }
    m_incomingEffect = new QGraphicsOpacityEffect(incoming);
    m_incomingEffect->setOpacity(0.0);
    incoming->setGraphicsEffect(m_incomingEffect);
    m_progress = 0.0;
    m_animation->start();
}

QSize CrossFadeSwitcher::sizeHint() const
{
    const QWidget* page = currentPage();
    return page ? page->sizeHint() : QSize();
}

QSize CrossFadeSwitcher::minimumSizeHint() const
{
    const QWidget* page = currentPage();
    return page ? page->minimumSizeHint() : QSize();
}

void CrossFadeSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* page = currentPage()) {
        page->setGeometry(rect());
    }
}

void CrossFadeSwitcher::paintEvent(QPaintEvent*)
{
    if (m_outgoing.isNull() || m_progress >= 1.0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(0, 0, m_outgoing);
}
