/*
 * Sizes and paints a pill-shaped label from a style struct and the current theme. Text, font,
 * theme and parent changes lead to one reset that clears the cached size and the laid-out text,
 * and the next size query or paint rebuilds them on demand. Colours are held as pointers to scheme
 * members and looked up in each paint, so changing them needs a repaint but no new measuring.
 */
#include "widgets/common/pill_badge.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

PillBadge::PillBadge(const QString& text, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void PillBadge::setText(const QString& text)
{
    // Equal text is skipped only once an accessible name exists, so the constructor's call goes
    // through even when it passes an empty string.
    if (text == m_text && !accessibleName().isEmpty()) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    forgetLayout();
    updateGeometry();
    update();
}

void PillBadge::setColors(QColor ColorScheme::*fill, QColor ColorScheme::*ink)
{
    if (fill == m_look.fill && ink == m_look.ink) {
        return;
    }
    m_look.fill = fill;
    m_look.ink = ink;
    update();
}

void PillBadge::forgetLayout()
{
    // An empty static text no longer matches m_text, which makes the next paint lay the text out
    // again with the font then in force.
    m_sizeHint.reset();
    m_staticText = QStaticText();
}

QFont PillBadge::textFont() const
{
    QFont font = PelorandThemeContext::font(this, m_look.role);
    font.setWeight(m_look.weight);
    return font;
}

QSize PillBadge::sizeHint() const
{
    if (m_sizeHint) {
        return *m_sizeHint;
    }
    const QFontMetrics metrics(textFont());
    // With the default look, an icon and a text 50 wide and 16 high, the width is 20 + 18 + 50 =
    // 88 and the height 16 + 12 = 28. Without a glyph neither the icon nor its gap takes room.
    const int icon = m_look.glyph ? m_look.iconSize + m_look.iconGap : 0;
    const int content = std::max(m_look.glyph ? m_look.iconSize : 0, metrics.height());
    const int height =
        m_look.fixedHeight.value_or(std::max(m_look.minHeight, content + 2 * m_look.paddingY));
    m_sizeHint = QSize(2 * m_look.paddingX + icon + metrics.horizontalAdvance(m_text), height);
    return *m_sizeHint;
}

void PillBadge::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.*m_look.fill);
    const QRectF box(rect());
    const double radius = m_look.radius.value_or(box.height() / 2.0);
    painter.drawRoundedRect(box, radius, radius);
    const QColor ink = scheme.*m_look.ink;
    const QFont font = textFont();
    painter.setFont(font);
    // Elided only where the badge got less room than its content asks for.
    const bool squeezed = width() < sizeHint().width();
    const QFontMetrics metrics(font);
    const auto drawText = [&](const QRectF& box, Qt::Alignment alignment, double room) {
        if (squeezed) {
            painter.drawText(box, alignment,
                             metrics.elidedText(m_text, Qt::ElideRight, int(std::ceil(room))));
            return;
        }
        // The whole text, laid out once and placed as drawText would place it.
        if (m_staticText.text() != m_text) {
            // Plain text keeps markup characters in the label literal instead of having them
            // parsed as rich text.
            m_staticText.setTextFormat(Qt::PlainText);
            m_staticText.setText(m_text);
            m_staticText.prepare(painter.transform(), font);
        }
        const double textWidth = m_staticText.size().width();
        const double x =
            alignment & Qt::AlignHCenter ? box.left() + (box.width() - textWidth) / 2 : box.left();
        // A static text is placed by its top left corner, not its baseline: a 16 high line in a 28
        // high box starts at 6.
        const double y = box.top() + (box.height() - metrics.height()) / 2;
        painter.drawStaticText(QPointF(x, y), m_staticText);
    };
    if (!m_look.glyph) {
        painter.setPen(ink);
        drawText(QRectF(rect()), Qt::AlignCenter, std::max(0, width() - 2 * m_look.paddingX));
        return;
    }
    const QRectF icon(m_look.paddingX, (height() - m_look.iconSize) / 2.0, m_look.iconSize,
                      m_look.iconSize);
    appIcons::paint(painter, icon, m_look.glyph, ink, m_look.iconSize);
    painter.setPen(ink);
    const double left = icon.right() + m_look.iconGap;
    // The box runs to the right edge, but elision stops paddingX before it. At a width of 88 the
    // text starts at 28, the box is 60 wide and the room is 50.
    drawText(QRectF(left, 0, std::max(0.0, width() - left), height()),
             Qt::AlignLeft | Qt::AlignVCenter, std::max(0.0, width() - left - m_look.paddingX));
}

void PillBadge::changeEvent(QEvent* event)
{
    if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange ||
        event->type() == QEvent::ParentChange) {
        forgetLayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
