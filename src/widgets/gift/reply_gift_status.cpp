/*
 * Paints the two parts of the gift sheet's header: a badge that slides and fades in and out, and a
 * pill with the balance. The status area holds the current badge and the one it replaced, and a
 * single progress from 0 to 1 drives both in opposite directions. setStatus() swaps them and
 * starts the animation, whose end drops the old one. Nothing here removes a badge after a time;
 * the caller does that by setting an empty status.
 */
#include "widgets/gift/reply_gift_status.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/sheet_host.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kBadgeHeight = 30;
constexpr int kPadding = 10;
constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
// How far a hidden badge sits to the left, as a share of the area's width: in an area 300 wide
// that is 24 pixels, and 12 at half strength.
constexpr double kSlideShare = 0.08;

constexpr int kPillHeight = 32;
constexpr int kPillPadding = 12;

// Used both for measuring and for painting; with different fonts the text would not fit the width
// worked out for it.
QFont badgeFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

QString giftStatusToneName(GiftStatusTone tone)
{
    return tone == GiftStatusTone::success ? QStringLiteral("success") : QStringLiteral("error");
}

ReplyGiftStatusArea::ReplyGiftStatusArea(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("reply-gift-status-empty"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kTransitionMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    // Reached only when the animation runs to its end. A stop() midway leaves the state to
    // setStatus(), which sets it anew.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_leaving.reset();
        m_progress = 1.0;
        update();
    });
}

void ReplyGiftStatusArea::setStatus(const std::optional<GiftStatus>& status)
{
    // Setting the same message and tone again changes nothing, so the badge does not slide in a
    // second time.
    if (status == m_status) {
        return;
    }
    m_animation->stop();
    // A badge still on its way out is dropped here, as only one can leave at a time; the one shown
    // until now starts leaving from full strength.
    m_leaving = m_status;
    m_status = status;
    setObjectName(status ? QStringLiteral("reply-gift-status-") + giftStatusToneName(status->tone)
                         : QStringLiteral("reply-gift-status-empty"));
    setAccessibleName(status ? status->message : QString());
    if (SheetHost::animationsEnabled() && isVisible()) {
        m_progress = 0.0;
        m_animation->start();
    } else {
        // Without an animation no finished signal comes, so its end state is set by hand: no old
        // badge, and the new one fully shown.
        m_leaving.reset();
        m_progress = 1.0;
    }
    update();
}

QSize ReplyGiftStatusArea::sizeHint() const
{
    return {kMaxBadgeWidth, kBadgeHeight};
}

QSize ReplyGiftStatusArea::minimumSizeHint() const
{
    return {0, kBadgeHeight};
}

// The width follows the message up to the limit or the area's width, whichever is less. A message
// 100 wide wants 20 + 16 + 6 + 100 + 1 = 143, and the spare pixel keeps rounding from cutting its
// last letter.
QRectF ReplyGiftStatusArea::badgeRect(const GiftStatus& status) const
{
    const QFontMetricsF metrics(badgeFont(this));
    const double wanted =
        kPadding * 2 + kIconSize + kIconGap + metrics.horizontalAdvance(status.message) + 1;
    const double width = std::min({wanted, double(kMaxBadgeWidth), double(this->width())});
    return {0, (height() - kBadgeHeight) / 2.0, width, double(kBadgeHeight)};
}

// The strength, from 0 to 1, sets both the opacity and the shift to the left, so a badge fades and
// moves together.
void ReplyGiftStatusArea::paintBadge(QPainter& painter, const GiftStatus& status,
                                     double shown) const
{
    if (shown <= 0) {
        return;
    }
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const bool success = status.tone == GiftStatusTone::success;
    const QColor background = success ? scheme.tertiaryContainer : scheme.errorContainer;
    const QColor content = success ? scheme.onTertiaryContainer : scheme.onErrorContainer;
    const QRectF box = badgeRect(status).translated(-(1.0 - shown) * kSlideShare * width(), 0);

    painter.save();
    painter.setOpacity(shown);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF icon(box.left() + kPadding, box.center().y() - kIconSize / 2.0, kIconSize,
                      kIconSize);
    appIcons::paint(painter, icon,
                    success ? appIcons::checkCircleOutline : appIcons::alertCircleOutline, content,
                    kIconSize);
    const QFont font = badgeFont(this);
    // Padding, icon and gap take 42 pixels; in a narrower badge the text width would turn
    // negative, so it stops at 0.
    const QRectF text(icon.right() + kIconGap, box.top(),
                      std::max(0.0, box.right() - kPadding - icon.right() - kIconGap),
                      box.height());
    painter.setFont(font);
    painter.setPen(content);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(status.message, Qt::ElideRight, text.width()));
    painter.restore();
}

void ReplyGiftStatusArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The old badge is painted first, so the new one lies over it. Halfway through, the old one is
    // already down to 0.5 cubed = 0.125 while the new one is at 0.875, which keeps the two texts
    // from competing.
    if (m_leaving) {
        paintBadge(painter, *m_leaving,
                   QEasingCurve(QEasingCurve::InCubic).valueForProgress(1.0 - m_progress));
    }
    if (m_status) {
        paintBadge(painter, *m_status,
                   QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress));
    }
}

HcoinBalancePill::HcoinBalancePill(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reply-gift-hcoin-pill"));
    setToolTip(QStringLiteral("当前持有的 H 币"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HcoinBalancePill::setBalanceText(const QString& balance)
{
    m_balance = balance;
    setAccessibleName(text());
    // The pill has a fixed size policy and its hint depends on the text, so the layout has to ask
    // for the hint again.
    updateGeometry();
    update();
}

QString HcoinBalancePill::text() const
{
    return QStringLiteral("持有 H币 ") + m_balance;
}

// A text 120 wide gives 24 + 16 + 6 + 120 + 1 = 167.
QSize HcoinBalancePill::sizeHint() const
{
    const QFontMetrics metrics(badgeFont(this));
    return {kPillPadding * 2 + kIconSize + kIconGap + metrics.horizontalAdvance(text()) + 1,
            kPillHeight};
}

void HcoinBalancePill::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Either change can alter the measured text width, and the layout would otherwise keep the old
    // hint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
    }
}

void HcoinBalancePill::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.secondaryContainer);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF icon(box.left() + kPillPadding, box.center().y() - kIconSize / 2.0, kIconSize,
                      kIconSize);
    appIcons::paint(painter, icon, appIcons::circleMultipleOutline, scheme.onSecondaryContainer,
                    kIconSize);
    // Runs to the pill's edge, not just to its padding, so a small difference in measuring does
    // not clip the text.
    const QRectF textBox(icon.right() + kIconGap, box.top(), box.right() - icon.right() - kIconGap,
                         box.height());
    painter.setFont(badgeFont(this));
    painter.setPen(scheme.onSecondaryContainer);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
}
