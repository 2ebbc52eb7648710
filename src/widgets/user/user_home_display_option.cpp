/*
 * Draws a checkable option whose fill fades in and out. setSelected() is what changes the checked
 * state, since nextCheckState() is empty and a click only emits its signal. It also runs the
 * animation that moves m_fill, while paintEvent() takes the fill from m_fill and the ink from
 * isChecked(), so the ink changes at once and the fill follows.
 */
#include "widgets/user/user_home_display_option.h"

#include "theme/pelorand_theme_context.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

UserHomeDisplayOption::UserHomeDisplayOption(const QString& label, appIcons::Glyph icon,
                                             QWidget* parent)
    : HoverButton(parent)
    , m_icon(icon)
    , m_animation(new QVariantAnimation(this))
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setDuration(fillMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fill = value.toDouble();
        update();
    });
}

void UserHomeDisplayOption::setSelected(bool selected)
{
    // Repeated calls with the same value leave a running animation alone.
    if (selected == isChecked()) {
        return;
    }
    setChecked(selected);
    m_animation->stop();
    // Starts from the fill reached so far, so a change halfway through turns back without a jump.
    m_animation->setStartValue(m_fill);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    if (isVisible()) {
        m_animation->start();
    } else {
        // A hidden option takes its final fill directly, so it does not animate when it is shown
        // later.
        m_fill = selected ? 1.0 : 0.0;
        update();
    }
}

QSize UserHomeDisplayOption::sizeHint() const
{
    return {120, 36};
}

void UserHomeDisplayOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    if (m_fill > 0) {
        QColor fill = scheme.primaryContainer;
        // Scales the colour's own alpha, so a translucent scheme colour stays so at full fill.
        fill.setAlphaF(fill.alphaF() * m_fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    if (hasKeyboardFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // A 2 px pen is centred on its path; one pixel inwards keeps the whole ring inside the
        // widget, and the radius shrinks with it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1,
                                height() / 2.0 - 1);
    }
    const QColor ink = isChecked() ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;
    QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    const int iconSize = 18;
    const int gap = 6;
    const int textWidth = metrics.horizontalAdvance(text());
    const int available = width() - 16;
    // Icon, gap and text are centred as one group with at least 8 left at each side. In a width of
    // 120, a text 30 wide gives 54 and starts at 33; a text 200 wide is held to 104, starts at 8
    // and leaves 80 for the text.
    const int contentWidth = std::min(available, iconSize + gap + textWidth);
    const int left = (width() - contentWidth) / 2;
    appIcons::paint(painter, QRectF(left, (height() - iconSize) / 2.0, iconSize, iconSize), m_icon,
                    ink, iconSize);
    const QRect textBox(left + iconSize + gap, 0, contentWidth - iconSize - gap, height());
    // Too narrow for any text: the icon alone remains.
    if (textBox.width() <= 0) {
        return;
    }
    QColor textInk = ink;
    if (textWidth > textBox.width()) {
        // Fades out instead of wrapping.
        QLinearGradient fade(textBox.topLeft(), textBox.topRight());
        QColor clear = ink;
        clear.setAlpha(0);
        fade.setColorAt(0, ink);
        fade.setColorAt(0.75, ink);
        fade.setColorAt(1, clear);
        painter.setPen(QPen(QBrush(fade), 1));
    } else {
        painter.setPen(textInk);
    }
    painter.setFont(font);
    // Single-line text may run past its box, so the clip cuts it where the fade ends.
    painter.setClipRect(textBox);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}
