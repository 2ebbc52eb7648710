/*
 * Paints a titled card and lays one body out beneath the title. The title font's height drives
 * both halves: updateMargins() turns it into the layout's top margin, while outlineRect() and
 * notchRect() measure it afresh when asked, so the stored margins have to be redone after a font
 * change.
 */
#include "widgets/common/notched_section.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

NotchedSection::NotchedSection(const QString& title, double cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_radius(cornerRadius)
    , m_layout(new QVBoxLayout(this))
{
    setAccessibleName(title);
    m_layout->setSpacing(0);
    updateMargins();
}

void NotchedSection::setBody(QWidget* body)
{
    if (m_body == body) {
        return;
    }
    // Deleting a widget also takes it out of its layout; a null body then just leaves the section
    // empty.
    delete m_body;
    m_body = body;
    if (body) {
        m_layout->addWidget(body);
    }
}

QFont NotchedSection::titleFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::titleSmall);
    font.setWeight(QFont::DemiBold);
    return font;
}

void NotchedSection::updateMargins()
{
    const int titleHeight = QFontMetrics(titleFont()).height();
    // A title 20 high starts the body at 20 + 16 / 2 = 28, below the notch; the other sides get
    // 16.
    m_layout->setContentsMargins(kBodyPadding, titleHeight + kBodyPadding / 2, kBodyPadding,
                                 kBodyPadding);
}

QRect NotchedSection::outlineRect() const
{
    const int titleHeight = QFontMetrics(titleFont()).height();
    // A title 20 high puts the outline's top edge at y = 10, level with the title's middle.
    return rect().adjusted(0, titleHeight / 2, 0, 0);
}

QRect NotchedSection::notchRect() const
{
    const QFontMetrics metrics(titleFont());
    return {kTitleInset, 0, metrics.horizontalAdvance(m_title) + 2 * kTitlePadding,
            metrics.height()};
}

void NotchedSection::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    paintOutlinedCard(painter, outlineRect(), scheme, m_radius);
    const QRect notch = notchRect();
    // Comes after the card, because this fill is what covers the border behind the title.
    painter.fillRect(notch, scheme.surface);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont());
    painter.setPen(scheme.primary);
    painter.drawText(notch, Qt::AlignCenter, m_title);
}

void NotchedSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        updateMargins();
    }
}
