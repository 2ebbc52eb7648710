/*
 * Lays out the divider card as one row of glyph box, stretching rule and optional remove button,
 * over a rounded background. The card and the rule look up the colour scheme at each paint and
 * keep no colour of their own. The remove callback lives in the button's click connection, not in
 * a member.
 */
#include "widgets/composer/cards/divider_embed_card.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/composer/cards/embed_card_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr double kDividerRadius = 12;
constexpr int kDividerMinimumHeight = 44;

// The rule itself: a 1-pixel line centred in the space it is given.
class DividerRule final : public QWidget {
public:
    explicit DividerRule(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // With the card at its minimum height of 44 and margins of 4 above and below, the rule is
        // 36 high and the line falls at y = 18.
        painter.fillRect(QRect(0, height() / 2, width(), 1),
                         PelorandThemeContext::colorScheme(this).outline);
    }
};

} // namespace

DividerEmbedCard::DividerEmbedCard(bool readOnly, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("composer-divider-embed"));
    setMinimumHeight(kDividerMinimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 4, 4);
    row->setSpacing(12);
    row->addWidget(new RoundedGlyphBox(appIcons::minus, QStringLiteral("分割线"),
                                       {.boxSize = 24, .radius = 6, .iconSize = 18}, this));
    row->addWidget(new DividerRule(this), 1);
    // Both must hold; otherwise removeButton() returns null.
    if (!readOnly && onRemove) {
        m_remove = makeEmbedCardButton(appIcons::deleteIcon, QStringLiteral("移除分割线"),
                                       QStringLiteral("composer-divider-remove-button"), this);
        connect(m_remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
        row->addWidget(m_remove);
    } else {
        // Added to the right margin of 4 this makes 12, the same as on the left.
        row->addSpacing(8);
    }
}

void DividerEmbedCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    // A 1-pixel pen straddles its path, so the half-pixel inset keeps the whole stroke inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDividerRadius,
                            kDividerRadius);
}
