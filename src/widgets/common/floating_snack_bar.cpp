/*
 * Paints a message bar with a soft shadow and lays an optional text button and progress line over
 * it. The width decides the rest: heightForWidth() wraps the message in the room left beside the
 * button, resizeEvent() places the children, and paintEvent() draws the lines. lines() keeps its
 * last wrapping, so measuring and painting at one width wrap once. The margins in heightForWidth()
 * and textRect() must stay equal, or the painted text would wrap differently from the measured
 * one.
 */
#include "widgets/common/floating_snack_bar.h"

#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/linear_progress_indicator.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kShadow = FloatingSnackBar::kShadowMargin;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 14;
constexpr int kMinHeight = 48;
constexpr int kFadeMs = 150;
constexpr int kActionPadding = 12;
constexpr int kActionGap = 8;
constexpr int kActionHeight = 36;

// The bar's text button, in the inverse primary colour.
class SnackBarActionButton final : public HoverButton {
public:
    SnackBarActionButton(const QString& label, QWidget* parent)
        : HoverButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button, but a click on it does not take the focus from elsewhere.
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
        return {metrics.horizontalAdvance(text()) + 2 * kActionPadding, kActionHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const std::shared_ptr<const AppTheme> theme = PelorandThemeContext::theme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered() || isDown()) {
            QColor overlay = theme->colorScheme.inversePrimary;
            overlay.setAlphaF(isDown() ? 0.16f : 0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(overlay);
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        if (hasKeyboardFocus()) {
            // On the inverse surface of the snack bar.
            focusRing::paint(painter, QRectF(rect()), height() / 2.0,
                             theme->colorScheme.inversePrimary);
        }
        painter.setPen(theme->colorScheme.inversePrimary);
        painter.setFont(theme->textTheme.font(TextRole::labelLarge));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

FloatingSnackBar::FloatingSnackBar(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("floating-snack-bar"));
    // The shadow margin and the rounded corners let what lies behind show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);
}

FloatingSnackBar::FloatingSnackBar(const QString& message, const FloatingSnackBarOptions& options,
                                   QWidget* parent)
    : FloatingSnackBar(message, parent)
{
    if (!options.actionLabel.isEmpty()) {
        m_action = new SnackBarActionButton(options.actionLabel, this);
        m_action->setObjectName(QStringLiteral("floating-snack-bar-action"));
        connect(m_action, &QAbstractButton::clicked, this, &FloatingSnackBar::actionTriggered);
    }
    if (options.showProgress) {
        m_progress = new LinearProgressIndicator(this);
        m_progress->setObjectName(QStringLiteral("floating-snack-bar-progress"));
    }
}

// A label 60 wide makes a button of 84, which takes 92 with its gap; without an action the text
// keeps that room.
int FloatingSnackBar::actionWidth() const
{
    return m_action ? m_action->sizeHint().width() + kActionGap : 0;
}

void FloatingSnackBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect bar = rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
    if (m_action) {
        const QSize size = m_action->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1. In a widget 400 wide it is 395
        // for the bar, so a button of 84 starts at 304 and ends 8 short of the bar's edge.
        m_action->setGeometry(bar.right() - kActionGap - size.width() + 1,
                              bar.top() + (bar.height() - size.height()) / 2, size.width(),
                              size.height());
    }
    if (m_progress) {
        // The line is inset by the corner radius at both ends and leaves 2 pixels of the bar free
        // below it.
        m_progress->setGeometry(bar.left() + 4, bar.bottom() - 5, bar.width() - 8, 4);
    }
}

void FloatingSnackBar::fadeIn()
{
    // The animation is made once and kept; a bar that is never faded in stays at its initial
    // opacity of 1.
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
    return bar.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding - actionWidth(),
                        -kVerticalPadding);
}

QStringList FloatingSnackBar::lines(int textWidth) const
{
    // At least 1, so the initial m_linesWidth of -1 cannot match and the first call wraps the
    // message.
    textWidth = qMax(1, textWidth);
    if (textWidth != m_linesWidth) {
        m_lines = clampTextLines(m_message, PelorandThemeContext::font(this, TextRole::bodyMedium),
                                 textWidth, kMaxLines);
        m_linesWidth = textWidth;
    }
    return m_lines;
}

int FloatingSnackBar::heightForWidth(int width) const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::bodyMedium));
    const int textWidth = width - 2 * kShadow - 2 * kHorizontalPadding - actionWidth();
    // A message without lines still counts as one. With a line spacing of 20, two lines need 40 +
    // 28 = 68, or 76 with the shadow; one line comes to 48, or 56.
    const int textHeight = int(qMax<qsizetype>(1, lines(textWidth).size())) * metrics.lineSpacing();
    return qMax(kMinHeight, textHeight + 2 * kVerticalPadding) + 2 * kShadow;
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
    // Faint shapes, each a pixel larger on every side than the one before, lie on top of each
    // other, shifted down by 2. Close to the bar they all overlap and further out fewer do, so the
    // shadow thins outwards. The radius grows along to keep the corners parallel.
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
    const QRectF text = textRect(bar);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     lines(int(text.width())).join(QLatin1Char('\n')));
}
