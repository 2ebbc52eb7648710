#include "widgets/common/app_dialog.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCardRadius = 28;
constexpr int kCardPadding = 24;
constexpr int kOuterMargin = 24;
constexpr double kBarrierOpacity = 0.32;
// The card's shadow: rings this many, dropped this far; it reaches no further than
// kShadowReach from the card.
constexpr int kShadowRings = 6;
constexpr int kShadowDrop = 3;
constexpr int kShadowReach = kShadowRings + kShadowDrop + 2;

} // namespace

AppDialog::AppDialog(QWidget* parent, Cover cover)
    : QDialog(parent && cover == Cover::window ? parent->window() : parent,
              Qt::Dialog | Qt::FramelessWindowHint)
    , m_cover(cover)
{
    setProperty("overlay", true);
    if (parentWidget()) {
        // A child of the covered widget, laid over everything in it.
        setWindowFlags(Qt::Widget);
        parentWidget()->installEventFilter(this);
    }
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("app-dialog-card"));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_cardLayout->setSpacing(16);
    m_card->installEventFilter(this);
}

void AppDialog::open()
{
    if (!host()) {
        QDialog::open();
        return;
    }
    // Window modality means nothing to a child; covering the window and keeping the focus do
    // the same.
    show();
}

void AppDialog::setCardColor(const QColor& color)
{
    m_cardColor = color;
    update();
}

QColor AppDialog::cardColorUnder(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (const auto* dialog = qobject_cast<const AppDialog*>(at)) {
            return dialog->cardLook().color;
        }
    }
    return PelorandThemeContext::colorScheme(widget).surface;
}

QWidget* AppDialog::host() const
{
    return isWindow() ? nullptr : parentWidget();
}

void AppDialog::followHost(bool raise)
{
    if (QWidget* covered = host()) {
        setGeometry(covered->rect());
        if (raise) {
            this->raise();
        }
        return;
    }
    const QSize card = m_card->sizeHint();
    resize(card.width(), card.height());
}

QRect AppDialog::cardGeometry() const
{
    const QSize hint = m_card->sizeHint();
    const int maxWidth = qMax(0, width() - 2 * kOuterMargin);
    const int maxHeight = qMax(0, height() - 2 * kOuterMargin);
    // Within the card's own bounds: a card of a fixed width whose hint is narrower would be
    // placed off centre.
    const int cardWidth =
        qMin(qBound(m_card->minimumWidth(), hint.width(), m_card->maximumWidth()), maxWidth);
    const int wanted =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : hint.height();
    const int cardHeight = qMin(qMax(wanted, m_card->minimumSizeHint().height()), maxHeight);
    return {(width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight};
}

QColor AppDialog::barrierColor() const
{
    return withAlpha(PelorandThemeContext::colorScheme(this).scrim, kBarrierOpacity);
}

AppDialog::CardLook AppDialog::cardLook() const
{
    return {m_cardColor.isValid() ? m_cardColor
                                  : PelorandThemeContext::colorScheme(this).surfaceContainerHigh,
            kCardRadius, QColor()};
}

void AppDialog::placeCard()
{
    const QRect before = m_card->geometry();
    m_card->setGeometry(host() ? cardGeometry() : rect());
    // What this paints changes only around the card's old and new place.
    const auto around = [](const QRect& card) {
        return QRegion(card.adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach));
    };
    update(around(before) + around(m_card->geometry()));
}

bool AppDialog::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && !host()) {
        followHost(false);
    }
    return QDialog::event(event);
}

void AppDialog::handleBack()
{
    reject();
}

bool AppDialog::isTopOverlay() const
{
    const QWidget* covered = parentWidget();
    if (!covered) {
        return true;
    }
    // Children are in stacking order; the last visible overlay is on top.
    const QObjectList& siblings = covered->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        const auto* widget = qobject_cast<const QWidget*>(*it);
        if (widget && widget->isVisible() && widget->property("overlay").toBool()) {
            return widget == this;
        }
    }
    return true;
}

// While shown over a window, this filters the whole application: the window's own back handling
// would leave the dialog over a page that is gone, so the dialog on top takes "back" first.
bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && watched->isWidgetType() &&
        isVisible() && host()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        bool back = false;
        if (type == QEvent::MouseButtonPress) {
            back = static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton &&
                   widget->window() == window();
        } else {
            // Esc inside the dialog reaches it the usual way; this is Esc with no focus widget.
            const auto* key = static_cast<const QKeyEvent*>(event);
            back = widget == window() && key->key() == Qt::Key_Escape &&
                   key->modifiers() == Qt::NoModifier;
        }
        if (back && isTopOverlay()) {
            handleBack();
            return true;
        }
    }
    if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        if (!host()) {
            followHost(false);
        }
        placeCard();
    } else if (watched == host() && event->type() == QEvent::Resize && isVisible()) {
        // Over one widget, the stacking among its children is that widget's once shown. Over
        // the window only the top overlay raises itself again (over what came into the window
        // since): an overlay opened later over this one stays above it.
        followHost(m_cover == Cover::window && isTopOverlay());
    }
    return QDialog::eventFilter(watched, event);
}

QList<QWidget*> AppDialog::focusChain() const
{
    QList<QWidget*> chain;
    const QWidget* self = this;
    for (QWidget* widget = nextInFocusChain(); widget && widget != self;
         widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            chain.append(widget);
        }
    }
    return chain;
}

bool AppDialog::focusNextPrevChild(bool next)
{
    if (!host()) {
        return QDialog::focusNextPrevChild(next);
    }
    // Round inside the dialog: the window behind it is out of reach.
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty()) {
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype target =
        at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AppDialog::takeFocus()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused))) {
        return;
    }
    m_focusBefore = focused;
    if (m_initialFocus && isAncestorOf(m_initialFocus) && m_initialFocus->isEnabled()) {
        m_initialFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget*> chain = focusChain();
    for (QWidget* widget : chain) {
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isDefault()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!chain.isEmpty()) {
        chain.first()->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void AppDialog::showEvent(QShowEvent* event)
{
    followHost(true);
    placeCard();
    QDialog::showEvent(event);
    if (host()) {
        takeFocus();
        QCoreApplication::instance()->installEventFilter(this);
    }
}

void AppDialog::hideEvent(QHideEvent* event)
{
    QCoreApplication::instance()->removeEventFilter(this);
    QDialog::hideEvent(event);
    QWidget* focused = QApplication::focusWidget();
    if (m_focusBefore && (!focused || focused == this || isAncestorOf(focused))) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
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
    const CardLook look = cardLook();
    QPainter painter(this);
    if (!host()) {
        // A window of its own is the card.
        painter.fillRect(rect(), look.color);
        return;
    }
    const QRect box = m_card->geometry();
    // Nothing under an opaque card shows: the barrier and the shadow leave out where it certainly
    // covers (most of the window under a large card), the edges and rounded corners aside; that
    // inside is filled as plain rectangles.
    QRegion inside;
    if (look.color.alpha() == 255) {
        const int corner = int(std::ceil(look.radius)) + 1;
        inside += QRegion(box.adjusted(1, corner, -1, -corner));
        inside += QRegion(box.adjusted(corner, 1, -corner, -1));
    }
    const QRegion outside = QRegion(rect()) - inside;
    painter.setClipRegion(outside);
    painter.fillRect(rect(), barrierColor());
    const QImage& edges = cardEdges(look, box.size());
    painter.drawImage(box.topLeft() - QPoint(kShadowReach, kShadowReach), edges);
    painter.setClipping(false);
    for (const QRect& part : inside) {
        painter.fillRect(part, look.color);
    }
}

const QImage& AppDialog::cardEdges(const CardLook& look, QSize cardSize) const
{
    const QColor shadowColor = PelorandThemeContext::colorScheme(this).shadow;
    const qreal ratio = devicePixelRatioF();
    const CardEdgesKey key{cardSize,          look.color,  look.radius, look.border,
                           look.squareBottom, shadowColor, ratio};
    if (!m_cardEdges.isNull() && m_cardEdgesKey == key) {
        return m_cardEdges;
    }
    // The card and its shadow with room for the shadow all round, drawn once per size and
    // look: a repaint of the dialog then costs a copy instead of a few antialiased outlines.
    const QSize logical = cardSize + QSize(2 * kShadowReach, 2 * kShadowReach);
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card(QPointF(kShadowReach, kShadowReach), QSizeF(cardSize));
    // Rounded corners below the card's bottom edge, cut off there.
    const QRectF bottomCut(0, 0, logical.width(), card.bottom());
    if (look.squareBottom) {
        painter.setClipRect(bottomCut);
        card.setBottom(card.bottom() + look.radius + 8);
    }
    // A soft shadow: a few widening rounded outlines with little opacity.
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= kShadowRings; ++i) {
        QColor shadow = shadowColor;
        shadow.setAlphaF(0.035f);
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.adjusted(-i, -i + kShadowDrop, i, i + kShadowDrop),
                                look.radius + i, look.radius + i);
    }
    painter.setBrush(look.color);
    if (look.border.isValid()) {
        painter.setPen(QPen(look.border, 1));
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
    } else {
        painter.drawRoundedRect(card, look.radius, look.radius);
    }
    painter.end();
    m_cardEdges = std::move(image);
    m_cardEdgesKey = key;
    return m_cardEdges;
}
