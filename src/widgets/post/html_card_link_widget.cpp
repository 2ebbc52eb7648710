#include "widgets/post/html_card_link_widget.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kHeight = 64;
constexpr int kPadding = 12;
constexpr int kTile = 40;
constexpr int kEndIcon = 20;
constexpr double kRadius = 12;

} // namespace

HtmlCardLinkWidget::HtmlCardLinkWidget(PelorandCardLinkEmbedData data, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("html-card-link"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(addressText());
    setAccessibleName(titleText());
}

QString HtmlCardLinkWidget::titleText() const
{
    return m_data.normalizedTitle();
}

QString HtmlCardLinkWidget::addressText() const
{
    return m_data.href.trimmed();
}

QSize HtmlCardLinkWidget::sizeHint() const
{
    return {360, kHeight};
}

QSize HtmlCardLinkWidget::minimumSizeHint() const
{
    return {kTile + 2 * kPadding, kHeight};
}

void HtmlCardLinkWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.setBrush(s.surfaceContainerLow);
    painter.drawRoundedRect(card, kRadius, kRadius);
    if (m_hovered || m_pressed || m_keyboardFocus) {
        QColor overlay = s.onSurface;
        overlay.setAlphaF(m_pressed ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(card, kRadius, kRadius);
    }

    const int top = (height() - kTile) / 2;
    const QRectF tile(kPadding, top, kTile, kTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.primaryContainer);
    painter.drawRoundedRect(tile, 8, 8);
    appIcons::paint(painter, tile, appIcons::linkVariant, s.onPrimaryContainer, 22);

    const QRectF end(width() - kPadding - kEndIcon, (height() - kEndIcon) / 2.0, kEndIcon,
                     kEndIcon);
    appIcons::paint(painter, end, appIcons::openInNew, s.onSurfaceVariant, kEndIcon);

    const int textLeft = kPadding + kTile + kPadding;
    const int textWidth = std::max(0, int(end.left()) - kPadding - textLeft);
    QFont titleFont = PelorandThemeContext::font(this, TextRole::bodyLarge);
    titleFont.setBold(true);
    const QFont addressFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics addressMetrics(addressFont);
    const int blockHeight = titleMetrics.height() + 2 + addressMetrics.height();
    const int titleTop = (height() - blockHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(s.onSurface);
    painter.drawText(QRect(textLeft, titleTop, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(titleText(), Qt::ElideRight, textWidth));
    painter.setFont(addressFont);
    painter.setPen(s.onSurfaceVariant);
    painter.drawText(
        QRect(textLeft, titleTop + titleMetrics.height() + 2, textWidth, addressMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        addressMetrics.elidedText(addressText(), Qt::ElideMiddle, textWidth));
}

void HtmlCardLinkWidget::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void HtmlCardLinkWidget::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void HtmlCardLinkWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HtmlCardLinkWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    event->accept();
    if (rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

void HtmlCardLinkWidget::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void HtmlCardLinkWidget::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void HtmlCardLinkWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        event->accept();
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}
