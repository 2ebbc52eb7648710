#include "widgets/common/app_dialog.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kCardRadius = 28;
constexpr int kCardPadding = 24;
constexpr int kOuterMargin = 24;
constexpr double kBarrierOpacity = 0.32;

} // namespace

AppDialog::AppDialog(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setProperty("overlay", true);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("app-dialog-card"));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_cardLayout->setSpacing(16);
    m_card->installEventFilter(this);
    if (QWidget* window = host()) {
        window->installEventFilter(this);
    }
}

void AppDialog::setCardColor(const QColor& color)
{
    m_cardColor = color;
    update();
}

QWidget* AppDialog::host() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void AppDialog::followHost()
{
    QWidget* window = host();
    if (!window) {
        const QSize card = m_card->sizeHint();
        resize(card.width() + 2 * kOuterMargin, card.height() + 2 * kOuterMargin);
        return;
    }
    setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
}

void AppDialog::placeCard()
{
    const QSize hint = m_card->sizeHint();
    const int maxWidth = qMax(0, width() - 2 * kOuterMargin);
    const int maxHeight = qMax(0, height() - 2 * kOuterMargin);
    const int cardWidth = qMin(hint.width(), maxWidth);
    const int wanted =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : hint.height();
    const int cardHeight = qMin(qMax(wanted, m_card->minimumSizeHint().height()), maxHeight);
    m_card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth,
                        cardHeight);
    update();
}

bool AppDialog::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && !host()) {
        followHost();
    }
    return QDialog::event(event);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        if (!host()) {
            followHost();
        }
        placeCard();
    } else if (watched == host() &&
               (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        followHost();
    }
    return QDialog::eventFilter(watched, event);
}

void AppDialog::showEvent(QShowEvent* event)
{
    followHost();
    placeCard();
    QDialog::showEvent(event);
}

void AppDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeCard();
}

void AppDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void AppDialog::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (host()) {
        painter.fillRect(rect(), withAlpha(scheme.scrim, kBarrierOpacity));
    }
    const QRectF card = QRectF(m_card->geometry());
    // A soft shadow: a few widening rounded outlines with little opacity.
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 6; ++i) {
        QColor shadow = scheme.shadow;
        shadow.setAlphaF(0.035f);
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), kCardRadius + i,
                                kCardRadius + i);
    }
    painter.setBrush(m_cardColor.isValid() ? m_cardColor : scheme.surfaceContainerHigh);
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
}
