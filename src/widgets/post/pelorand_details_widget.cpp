/*
 * Lays out, animates and paints a card that opens and closes, without a QLayout: heightForWidth
 * tells the parent the height, and arrange places the two views by the same measures. Everything
 * that moves follows m_progress, which the animation drives between 0 and 1, while m_open already
 * holds the state being moved to. The summary lets mouse events through, so this widget handles
 * each tap on the header and finds the links in it by position.
 */
#include "widgets/post/pelorand_details_widget.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"
#include "widgets/post/rich_text_block.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kPadding = 12;
constexpr int kChevron = 20;
constexpr int kChevronGap = 8;
constexpr double kRadius = 12;

int viewHeight(const QWidget* view, int width)
{
    if (view->hasHeightForWidth()) {
        return view->heightForWidth(width);
    }
    return view->sizeHint().height();
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

PelorandDetailsWidget::PelorandDetailsWidget(QWidget* summary, QWidget* body, bool hasBody,
                                             bool initiallyOpen, QWidget* parent)
    : QWidget(parent)
    , m_summary(summary)
    , m_body(body)
    , m_hasBody(hasBody)
    , m_open(initiallyOpen && hasBody)
    , m_progress(m_open ? 1 : 0)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("details--pelorand-details"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, moves arrive only while a button is down and the cursor would not change
    // on hover.
    setMouseTracking(true);
    m_summary->setParent(this);
    // The header is one tap target: its text is not selected; its links are found by
    // summaryLinkAt.
    m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_summary->show();
    m_body->setParent(this);
    m_body->setVisible(m_open);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(easeInOut());
    // Each step shows the body as soon as a part of it is visible and hides it only at 0, so it
    // stays in view while the card closes. updateGeometry makes the parent's layout ask for the
    // new height.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        m_body->setVisible(m_progress > 0);
        arrange();
        updateGeometry();
        update();
    });
}

void PelorandDetailsWidget::toggle()
{
    if (!m_hasBody) {
        return;
    }
    m_open = !m_open;
    m_animation->stop();
    // Starting from the present progress lets a tap in mid-animation turn it round without a jump:
    // at 0.4 while opening, it runs from 0.4 back to 0.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(m_open ? 1.0 : 0.0);
    m_animation->start();
    // Sent as the animation starts, so listeners hear of the new state before the height has
    // settled.
    Q_EMIT openChanged(m_open);
}

bool PelorandDetailsWidget::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

int PelorandDetailsWidget::contentWidth(int width) const
{
    return std::max(1, width - 2 * kPadding);
}

int PelorandDetailsWidget::headerHeight(int width) const
{
    // At a width of 400 the content is 376 wide and the summary 376 - 20 - 8 = 348. A summary 24
    // high then gives a header of 48. arrange has to arrive at the same summary width, or a
    // wrapped summary would not fit the height measured here.
    const int summaryWidth = std::max(1, contentWidth(width) - kChevron - kChevronGap);
    return std::max(kChevron, viewHeight(m_summary, summaryWidth)) + 2 * kPadding;
}

int PelorandDetailsWidget::bodyHeight(int width) const
{
    // The divider's single pixel, then the body with padding above and below; arrange places the
    // body by the same offsets.
    return 1 + kPadding + viewHeight(m_body, contentWidth(width)) + kPadding;
}

int PelorandDetailsWidget::heightForWidth(int width) const
{
    const int header = headerHeight(width);
    if (m_progress <= 0) {
        return header;
    }
    // With a header of 48 and a body part of 125, half open gives 48 + 63 = 111.
    return header + int(std::lround(m_progress * bodyHeight(width)));
}

QSize PelorandDetailsWidget::sizeHint() const
{
    // Before the widget has a width of its own the hint lays nothing out (showing it asks for
    // the hint, and its body would be laid out at the default width, nested bodies narrower
    // still, for nothing): the height comes with the width.
    if (!testAttribute(Qt::WA_Resized)) {
        return {400, 0};
    }
    return {width(), heightForWidth(width())};
}

QSize PelorandDetailsWidget::minimumSizeHint() const
{
    return {2 * kPadding + kChevron, 0};
}

QRect PelorandDetailsWidget::headerRect() const
{
    return {0, 0, width(), headerHeight(width())};
}

QString PelorandDetailsWidget::summaryLinkAt(const QPoint& point) const
{
    if (!m_summary->geometry().contains(point)) {
        return {};
    }
    // findChildren looks only below the summary, so a summary that is itself a text block is added
    // by hand.
    QList<RichTextBlock*> blocks = m_summary->findChildren<RichTextBlock*>();
    if (auto* block = qobject_cast<RichTextBlock*>(m_summary)) {
        blocks.append(block);
    }
    for (const RichTextBlock* block : std::as_const(blocks)) {
        const QPoint local = block->mapFrom(this, point);
        if (block->isVisible() && block->rect().contains(local)) {
            return block->linkAt(local);
        }
    }
    return {};
}

void PelorandDetailsWidget::arrange()
{
    // Until the widget has its width, the body would be laid out at a width it never shows.
    if (!testAttribute(Qt::WA_Resized)) {
        return;
    }
    const int header = headerHeight(width());
    const int summaryLeft = kPadding + kChevron + kChevronGap;
    const int summaryWidth = std::max(1, width() - summaryLeft - kPadding);
    const int summaryHeight = viewHeight(m_summary, summaryWidth);
    m_summary->setGeometry(summaryLeft, (header - summaryHeight) / 2, summaryWidth, summaryHeight);
    const int bodyWidth = contentWidth(width());
    // The body gets its full height even while the card is partly open. The card's own edge cuts
    // it off, so its text is not laid out anew at each step.
    m_body->setGeometry(kPadding, header + 1 + kPadding, bodyWidth, viewHeight(m_body, bodyWidth));
}

void PelorandDetailsWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool PelorandDetailsWidget::event(QEvent* event)
{
    // With no QLayout here, a child whose size hint changes makes Qt post this event to the
    // widget. The views are placed again and the change is passed up to the parent.
    if (event->type() == QEvent::LayoutRequest) {
        arrange();
        updateGeometry();
        return true;
    }
    return QWidget::event(event);
}

void PelorandDetailsWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), s, kRadius);

    const int header = headerHeight(width());
    const QRectF chevron(kPadding, (header - kChevron) / 2.0, kChevron, kChevron);
    painter.save();
    // With the origin at the icon's centre the chevron turns on the spot, from pointing right at 0
    // to pointing down at 1.
    painter.translate(chevron.center());
    painter.rotate(90 * m_progress);
    appIcons::paint(painter, chevron.translated(-chevron.center()), appIcons::chevronRight,
                    s.onSurface, kChevron);
    painter.restore();

    if (m_progress > 0) {
        painter.setPen(QPen(s.outlineVariant, 1));
        const double y = header + 0.5;
        painter.drawLine(QPointF(kPadding, y), QPointF(width() - kPadding, y));
    }
}

void PelorandDetailsWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && headerRect().contains(point)) {
        m_pressed = true;
        // The link is remembered at the press, because the release has to be compared with it.
        m_pressedLink = summaryLinkAt(point);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PelorandDetailsWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // The press state is cleared before any signal goes out, so a slot finds the widget ready for
    // the next press.
    const QPoint point = event->position().toPoint();
    // A press on a link is the link's: released on it, it is followed; elsewhere, nothing.
    const QString link = std::exchange(m_pressedLink, QString());
    if (!link.isEmpty()) {
        if (summaryLinkAt(point) == link) {
            Q_EMIT linkActivated(link);
        }
        return;
    }
    // A press that is dragged off the header and released there does nothing.
    if (headerRect().contains(point)) {
        toggle();
    }
}

void PelorandDetailsWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Without a body only the links react to a tap, so the hand is shown over them alone.
    const bool tappable =
        headerRect().contains(point) && (m_hasBody || !summaryLinkAt(point).isEmpty());
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}
