/*
 * Cross-fades pages by drawing the old one as a still picture behind the live new one. A switch
 * grabs the old page into m_outgoing, hides it, and shows the new page under an opacity effect.
 * One animation then runs m_progress from 0 to 1, which sets the effect's opacity, the slide
 * offsets and what is left of the picture's opacity. At rest m_progress is 1 and both m_outgoing
 * and m_incomingEffect are null.
 */
#include "widgets/common/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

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
        if (m_slideFraction > 0) {
            placeCurrentPage();
        }
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_outgoing = QPixmap();
        m_progress = 1.0;
        if (QWidget* page = currentPage()) {
            page->setGraphicsEffect(nullptr); // deletes the effect
        }
        // The page owned the effect, so the pointer would dangle from here on.
        m_incomingEffect = nullptr;
        if (m_slideFraction > 0) {
            // At rest, and no longer holding room for the page that left.
            placeCurrentPage();
            updateGeometry();
        }
        update();
    });
}

int CrossFadeSwitcher::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages.append(page);
    if (m_current < 0) {
        m_current = 0;
        // A page not hidden on purpose shows with the switcher: shown here, before the switcher
        // is in its window, it would be styled now and once more when it gets there.
        if (isVisible() || page->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            page->show();
        }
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

void CrossFadeSwitcher::setSlideFraction(double fraction)
{
    m_slideFraction = std::max(0.0, fraction);
}

bool CrossFadeSwitcher::isSwitching() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// With a fraction of 0.25 and a width of 400 the offset is 100 at remaining 1 and 50 at 0.5.
int CrossFadeSwitcher::slideOffset(int width, double remaining) const
{
    return int(std::lround(m_slideFraction * width * remaining));
}

// The page gets at least its size hint, even while the switcher is still smaller, and is shifted
// right by the part of the slide that remains.
void CrossFadeSwitcher::placeCurrentPage()
{
    QWidget* page = currentPage();
    if (!page) {
        return;
    }
    const QSize size = page->sizeHint().expandedTo(this->size());
    page->setGeometry(QRect(QPoint(slideOffset(size.width(), 1.0 - m_progress), 0), size));
}

void CrossFadeSwitcher::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= m_pages.size()) {
        return;
    }
    QWidget* outgoing = currentPage();
    if (m_animation->state() == QAbstractAnimation::Running) {
        // stop() does not emit finished(), so its cleanup is repeated here: the half-shown page
        // loses its effect and offset before it is grabbed as the outgoing one.
        m_animation->stop();
        if (outgoing) {
            outgoing->setGraphicsEffect(nullptr);
            outgoing->move(0, 0);
        }
        m_incomingEffect = nullptr;
        m_progress = 1.0;
    }
    // The new page comes in over the switch's time also where the old one had no size to
    // grab (an empty page).
    const bool animates = outgoing && isVisible() && m_durationMs > 0;
    m_outgoing = animates ? outgoing->grab() : QPixmap();
    if (outgoing) {
        outgoing->hide();
    }
    m_current = index;
    QWidget* incoming = currentPage();
    // Set before placeCurrentPage(), which reads it: an animated page starts at the full slide
    // offset, an unanimated one at its final place.
    m_progress = animates ? 0.0 : 1.0;
    placeCurrentPage();
    incoming->show();
    updateGeometry();
    if (!animates) {
        return;
    }
    m_incomingEffect = new QGraphicsOpacityEffect(incoming);
    m_incomingEffect->setOpacity(0.0);
    incoming->setGraphicsEffect(m_incomingEffect);
    m_animation->start();
}

QSize CrossFadeSwitcher::sizeHint() const
{
    const QWidget* page = currentPage();
    const QSize hint = page ? page->sizeHint() : QSize();
    if (m_slideFraction > 0 && isSwitching()) {
        // An old picture of 400 by 300 and a new hint of 350 by 500 give 400 by 500. The logical
        // size is used because a grab on a scaled screen holds more pixels.
        return hint.expandedTo(m_outgoing.deviceIndependentSize().toSize());
    }
    return hint;
}

QSize CrossFadeSwitcher::minimumSizeHint() const
{
    const QWidget* page = currentPage();
    const QSize hint = page ? page->minimumSizeHint() : QSize();
    if (m_slideFraction > 0 && isSwitching()) {
        return hint.expandedTo(m_outgoing.deviceIndependentSize().toSize());
    }
    return hint;
}

void CrossFadeSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* page = currentPage()) {
        // A resize in mid-switch carries the slide on with the new width.
        const double remaining = isSwitching() ? 1.0 - m_progress : 0.0;
        page->setGeometry(rect().translated(slideOffset(width(), remaining), 0));
    }
}

void CrossFadeSwitcher::paintEvent(QPaintEvent*)
{
    if (m_outgoing.isNull() || m_progress >= 1.0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(1.0 - m_progress);
    const int width = int(m_outgoing.deviceIndependentSize().width());
    // This offset grows with the progress while the new page's shrinks, so the old page moves
    // right as it fades.
    painter.drawPixmap(slideOffset(width, m_progress), 0, m_outgoing);
}
