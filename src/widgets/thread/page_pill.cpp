#include "widgets/thread/page_pill.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/page_picker_sheet.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSurfaceOpacity = 0.96;
constexpr double kOutlineOpacity = 0.7;
constexpr double kDisabledIconOpacity = 0.45;
constexpr int kRippleMs = 300;
constexpr int kShadowBlur = 10;
constexpr double kShadowOpacity = 0.22;

constexpr int kPillIconSize = 18;
constexpr int kActionIconSize = 22;
constexpr int kPillLeftPadding = 14;
constexpr int kPillRightPadding = 16;
constexpr int kPillIconGap = 8;

QFont pillFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setBold(true);
    return font;
}

// Digits all take the width of the widest one, so that a number keeps its width while it
// changes; other characters keep their own advance.
double digitSlot(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    }
    return widest;
}

double tabularWidth(const QFontMetricsF& metrics, const QString& text)
{
    const double slot = digitSlot(metrics);
    double width = 0;
    for (const QChar c : text) {
        width += c.isDigit() ? slot : metrics.horizontalAdvance(c);
    }
    return width;
}

void drawTabular(QPainter& painter, QPointF baseline, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const double slot = digitSlot(metrics);
    double x = baseline.x();
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            painter.drawText(QPointF(x + (slot - advance) / 2, baseline.y()), QString(c));
            x += slot;
        } else {
            painter.drawText(QPointF(x, baseline.y()), QString(c));
            x += advance;
        }
    }
}

} // namespace

PagePillSurface::PagePillSurface(QWidget* parent)
    : QWidget(parent)
    , m_shadow(new QGraphicsDropShadowEffect(this))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_shadow->setBlurRadius(kShadowBlur);
    m_shadow->setOffset(0, 2);
    setGraphicsEffect(m_shadow);
    followTheme(this, [this] { applyStyle(); });
}

void PagePillSurface::applyStyle()
{
    m_shadow->setColor(withAlpha(PelorandThemeContext::colorScheme(this).shadow, kShadowOpacity));
    update();
}

void PagePillSurface::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QPainterPath stadium;
    stadium.addRoundedRect(box, radius, radius);

    painter.fillPath(stadium, withAlpha(scheme.surfaceContainerHighest, kSurfaceOpacity));
    if (isEnabled()) {
        if (m_hovered || m_down) {
            painter.fillPath(stadium, withAlpha(scheme.onSurface, stateLayer::hoverOpacity));
        }
        const bool rippling = m_ripple && m_ripple->state() == QAbstractAnimation::Running;
        if (m_down || rippling) {
            const double opacity = m_down ? stateLayer::pressOpacity
                                          : stateLayer::pressOpacity * (1 - m_rippleProgress);
            const double reach =
                std::hypot(std::max(m_rippleCenter.x(), width() - m_rippleCenter.x()),
                           std::max(m_rippleCenter.y(), height() - m_rippleCenter.y()));
            painter.save();
            painter.setClipPath(stadium);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, opacity));
            const double r = reach * (0.3 + 0.7 * m_rippleProgress);
            painter.drawEllipse(m_rippleCenter, r, r);
            painter.restore();
        }
    }
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, kOutlineOpacity), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stadium);
    if (m_keyboardFocus && hasFocus()) {
        focusRing::paint(painter, stadium, scheme.primary);
    }

    paintContent(painter, box);
}

void PagePillSurface::startRipple(QPointF center)
{
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
        m_ripple->setStartValue(0.0);
        m_ripple->setEndValue(1.0);
        m_ripple->setDuration(kRippleMs);
        m_ripple->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_ripple, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_rippleProgress = value.toDouble();
            update();
        });
        connect(m_ripple, &QVariantAnimation::finished, this, [this] { update(); });
    }
    m_rippleCenter = center;
    m_rippleProgress = 0;
    m_ripple->stop();
    m_ripple->start();
}

void PagePillSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_down = true;
    startRipple(event->position());
    event->accept();
}

void PagePillSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (m_down && !rect().contains(event->position().toPoint())) {
        m_down = false;
        update();
    }
    event->accept();
}

void PagePillSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool tap = m_down && rect().contains(event->position().toPoint());
    m_down = false;
    update();
    event->accept();
    if (tap) {
        activate();
    }
}

void PagePillSurface::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            startRipple(QRectF(rect()).center());
            activate();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PagePillSurface::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void PagePillSurface::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void PagePillSurface::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void PagePillSurface::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void PagePillSurface::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget gets no mouse events: a press under way ends here.
        m_down = false;
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

PagePill::PagePill(int page, int totalPages, QWidget* parent)
    : PagePillSurface(parent)
    , m_page(page)
    , m_totalPages(totalPages)
{
    setAccessibleName(label());
}

void PagePill::setPages(int page, int totalPages)
{
    if (page == m_page && totalPages == m_totalPages) {
        return;
    }
    const bool widthMayChange =
        QString::number(page).size() != QString::number(m_page).size() ||
        QString::number(totalPages).size() != QString::number(m_totalPages).size();
    m_page = page;
    m_totalPages = totalPages;
    setAccessibleName(label());
    if (widthMayChange) {
        updateGeometry();
    }
    update();
}

QString PagePill::label() const
{
    return QString::number(m_page) + QStringLiteral(" / ") + QString::number(m_totalPages);
}

QSize PagePill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont(this));
    const double text = tabularWidth(metrics, label());
    return {
        int(std::ceil(kPillLeftPadding + kPillIconSize + kPillIconGap + text + kPillRightPadding)),
        kHeight};
}

void PagePill::activate()
{
    Q_EMIT tapped();
}

void PagePill::paintContent(QPainter& painter, const QRectF& box)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QRectF icon(box.left() + kPillLeftPadding, box.center().y() - kPillIconSize / 2.0,
                      kPillIconSize, kPillIconSize);
    appIcons::paint(painter, icon, appIcons::viewGridOutline, scheme.primary, kPillIconSize);
    painter.setFont(pillFont(this));
    painter.setPen(scheme.onSurface);
    const QFontMetricsF metrics(painter.font());
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    drawTabular(painter, QPointF(icon.right() + kPillIconGap, baseline), label());
}

PagePillActionButton::PagePillActionButton(appIcons::Glyph icon, const QString& tooltip,
                                           QWidget* parent)
    : PagePillSurface(parent)
    , m_icon(icon)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void PagePillActionButton::activate()
{
    Q_EMIT pressed();
}

void PagePillActionButton::paintContent(QPainter& painter, const QRectF& box)
{
    QColor color = PelorandThemeContext::colorScheme(this).onSurface;
    if (!isEnabled()) {
        color = withAlpha(color, kDisabledIconOpacity);
    }
    appIcons::paint(painter, box, m_icon, color, kActionIconSize);
}

namespace pagePill {

void showPageMenu(QWidget* context, int page, std::function<void(int)> onJump, int totalPages)
{
    PagePickerSheet::open(context, page, std::move(onJump), totalPages);
}

} // namespace pagePill
