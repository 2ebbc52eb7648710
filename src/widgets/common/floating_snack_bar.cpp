#include "widgets/common/floating_snack_bar.h"

#include "theme/pelorand_theme_context.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kShadow = FloatingSnackBar::kShadowMargin;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 14;
constexpr int kMinHeight = 48;
constexpr int kFadeMs = 150;

} // namespace

FloatingSnackBar::FloatingSnackBar(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("floating-snack-bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);
}

void FloatingSnackBar::fadeIn()
{
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(kFadeMs);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
    }
    m_opacity = 0.0;
    m_fade->start();
}

QRectF FloatingSnackBar::textRect(const QRectF& bar) const
{
    return bar.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding,
                        -kVerticalPadding);
}

int FloatingSnackBar::heightForWidth(int width) const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::bodyMedium));
    const int textWidth = qMax(1, width - 2 * kShadow - 2 * kHorizontalPadding);
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, m_message);
    return qMax(kMinHeight, bounds.height() + 2 * kVerticalPadding) + 2 * kShadow;
}

void FloatingSnackBar::paintEvent(QPaintEvent*)
{
    const std::shared_ptr<const AppTheme> theme = PelorandThemeContext::theme(this);
    const ColorScheme& s = theme->colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF bar = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= kShadow; ++i) {
        QColor shadow = s.shadow;
        shadow.setAlphaF(0.06f);
        painter.setBrush(shadow);
        painter.drawRoundedRect(bar.adjusted(-i, -i + 2, i, i + 2), 4 + i, 4 + i);
    }
    painter.setBrush(s.inverseSurface);
    painter.drawRoundedRect(bar, 4, 4);
    painter.setPen(s.onInverseSurface);
    painter.setFont(theme->textTheme.font(TextRole::bodyMedium));
    painter.drawText(textRect(bar), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_message);
}
