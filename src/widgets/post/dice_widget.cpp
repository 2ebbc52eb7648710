/*
 * Draws a rolled dice as an outlined card with a header, a flowing row of result pills and a sum
 * line. The card builds its children once, in the constructor, from the data it keeps; what
 * depends on the theme (fonts, colours, the icon's pixmap) is set in callbacks given to
 * followTheme. Both classes paint their own background and look up its colours at each paint.
 */
#include "widgets/post/dice_widget.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 12;
constexpr int kIconSize = 20;
constexpr double kRadius = 12;

} // namespace

DiceResultPill::DiceResultPill(int index, int value, QWidget* parent)
    : QLabel(QString::number(value), parent)
{
    setObjectName(QStringLiteral("dice-result-%1").arg(index));
    setAlignment(Qt::AlignCenter);
    followTheme(this, [this] {
        QFont font = PelorandThemeContext::font(this, TextRole::titleSmall);
        font.setBold(true);
        setFont(font);
        setTextColor(this, PelorandThemeContext::colorScheme(this).onPrimaryContainer);
        // sizeHint is computed from the font, so the layout has to ask for it again.
        updateGeometry();
    });
}

QSize DiceResultPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 8;
    // The width is at least 8 more than the height, so that a single digit still gets a pill and
    // not a circle. With a font 18 high, the height is 26; a digit 9 wide asks for 33 and gets 34,
    // a text 20 wide gets 44.
    return {std::max(height + 8, metrics.horizontalAdvance(text()) + 24), height};
}

void DiceResultPill::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).primaryContainer);
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // QLabel opens a painter of its own on this widget and two cannot be active at once, so this
    // one ends first. The label then draws the number over the pill.
    painter.end();
    QLabel::paintEvent(event);
}

DiceWidget::DiceWidget(PelorandDiceEmbedData data, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("dice-widget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("dice-icon"));
    icon->setFixedSize(kIconSize, kIconSize);
    auto* notation = new QLabel(m_data.notation(), this);
    notation->setObjectName(QStringLiteral("dice-notation"));
    header->addWidget(icon);
    header->addWidget(notation, 1);
    column->addLayout(header);

    auto* results = new FlowLayout(nullptr, 8, 8);
    // Without results the row stays empty, and the sum below falls back to 0.
    const QList<int> values = m_data.results().value_or(QList<int>());
    for (qsizetype i = 0; i < values.size(); ++i) {
        results->addWidget(new DiceResultPill(int(i), values[i], this));
    }
    column->addLayout(results);

    auto* sum =
        new QLabel(QStringLiteral("总和 ") + QString::number(m_data.sum().value_or(0)), this);
    sum->setObjectName(QStringLiteral("dice-sum"));
    column->addWidget(sum);

    followTheme(this, [this, icon, notation, sum] {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        // The pixmap has its colour painted in, so a new scheme needs a new pixmap.
        icon->setPixmap(appIcons::icon(appIcons::diceMultipleOutline, s.primary, kIconSize)
                            .pixmap(kIconSize, kIconSize));
        QFont bold = PelorandThemeContext::font(this, TextRole::titleMedium);
        bold.setBold(true);
        notation->setFont(bold);
        setTextColor(notation, s.onSurface);
        sum->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(sum, s.onSurfaceVariant);
        update();
    });
}

void DiceWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), s, kRadius);
}
