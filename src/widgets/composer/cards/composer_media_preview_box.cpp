/*
 * Places a content widget and two floating corner widgets by hand, without a layout. Height
 * follows width: contentHeight asks the content, and heightForWidth raises the answer to the
 * minimum. Both a resize and a child's layout request end in relayout, which skips a child that is
 * unset or already deleted.
 */
#include "widgets/composer/cards/composer_media_preview_box.h"

#include "theme/pelorand_theme_context.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kMinimumHeight = 120;
constexpr int kFloatInset = 10;

} // namespace

ComposerMediaPreviewBox::ComposerMediaPreviewBox(const QString& objectName, double radius,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setObjectName(objectName);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ComposerMediaPreviewBox::setContent(QWidget* content)
{
    m_content = content;
    updateGeometry();
    relayout();
}

void ComposerMediaPreviewBox::setCorners(QWidget* topLeft, QWidget* topRight)
{
    m_topLeft = topLeft;
    m_topRight = topRight;
}

int ComposerMediaPreviewBox::heightForWidth(int width) const
{
    return std::max(kMinimumHeight, contentHeight(width));
}

QSize ComposerMediaPreviewBox::sizeHint() const
{
    return {480, heightForWidth(480)};
}

QSize ComposerMediaPreviewBox::minimumSizeHint() const
{
    return {0, kMinimumHeight};
}

void ComposerMediaPreviewBox::relayout()
{
    if (m_content) {
        // Content taller than the box is cut to it, and shorter content is centred: 48 high in a
        // box of 120 starts at 36.
        const int height = std::min(contentHeight(width()), this->height());
        m_content->setGeometry(0, (this->height() - height) / 2, width(), height);
    }
    if (m_topLeft) {
        m_topLeft->adjustSize();
        m_topLeft->move(kFloatInset, kFloatInset);
        m_topLeft->raise();
    }
    if (m_topRight) {
        m_topRight->adjustSize();
        // Needs the width adjustSize has just set: in a 480-wide box a 40-wide widget goes to 480
        // - 10 - 40 = 430.
        m_topRight->move(width() - kFloatInset - m_topRight->width(), kFloatInset);
        m_topRight->raise();
    }
}

bool ComposerMediaPreviewBox::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A child learnt its size (the picture arrived, the fallback took its place).
        updateGeometry();
        // The box may keep its size after updateGeometry, and then no resize event would come to
        // place the children.
        relayout();
    }
    return QWidget::event(event);
}

void ComposerMediaPreviewBox::resizeEvent(QResizeEvent* event)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Painting rounded corners would not cut the children off; the mask does.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    relayout();
    QWidget::resizeEvent(event);
}

void ComposerMediaPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

int ComposerMediaPreviewBox::contentHeight(int width) const
{
    // isHidden is true only after an explicit hide, so content still counts while the window
    // itself is not yet shown.
    if (!m_content || m_content->isHidden()) {
        return 0;
    }
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                          : m_content->sizeHint().height();
}
