/*
 * Shows a fixed arrangement of icon, two texts, a kind pill and an optional remove button on a
 * tinted rounded background. The constructor builds the widgets and then calls setData, which is
 * also the way in for later records, so every text that depends on the record is set in that one
 * place. The remove button is decided at construction and setData does not touch it.
 */
#include "widgets/composer/cards/unsupported_embed_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/composer/cards/embed_card_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kUnsupportedRadius = 12;
constexpr double kUnsupportedTint = 0.45;

// A value of spaces only counts as blank and gives the fallback; "  Poll " gives "Poll".
QString unsupportedTextOr(const QString& value, const QString& fallback)
{
    const QString trimmed = text::trimmed(value);
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

UnsupportedEmbedCard::UnsupportedEmbedCard(const PelorandUnsupportedPlaceholderEmbedData& data,
                                           bool readOnly, std::function<void()> onRemove,
                                           QWidget* parent)
    : QWidget(parent)
    , m_title(new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 2, this))
    , m_message(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 4, this))
    , m_type(new PillBadge(QString(), {.role = TextRole::labelSmall, .paddingY = 4}, this))
{
    m_title->setObjectName(QStringLiteral("composer-unsupported-title"));
    m_title->setWeight(QFont::Bold);
    m_message->setObjectName(QStringLiteral("composer-unsupported-message"));
    m_type->setObjectName(QStringLiteral("composer-unsupported-type"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 8, 12);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new RoundedGlyphBox(appIcons::puzzleRemoveOutline,
                                       QStringLiteral("暂不支持的内容块"),
                                       {.boxSize = 36,
                                        .radius = 10,
                                        .iconSize = 20,
                                        .fill = &ColorScheme::tertiaryContainer,
                                        .ink = &ColorScheme::onTertiaryContainer},
                                       this),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    // Without both conditions m_remove stays null, so callers of removeButton() must expect
    // nullptr.
    if (!readOnly && onRemove) {
        m_remove = makeEmbedCardButton(appIcons::deleteIcon, QStringLiteral("移除内容块"),
                                       QStringLiteral("composer-unsupported-remove-button"), this);
        // The connection holds its own copy of the callback, which therefore lasts as long as the
        // button.
        connect(m_remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
        row->addWidget(m_remove, 0, Qt::AlignTop);
    }
    column->addLayout(row);
    column->addWidget(m_type, 0, Qt::AlignLeft);
    // Comes last because it writes to the labels and the pill.
    setData(data);
}

void UnsupportedEmbedCard::setData(const PelorandUnsupportedPlaceholderEmbedData& data)
{
    // The record is kept as given; default texts go only to the labels, so data() never returns
    // them in place of a blank title.
    m_data = data;
    const QString kind = data.normalizedOriginalType();
    // The object name follows the kind: "chart" gives "composer-unsupported-embed-chart", and a
    // later record of another kind renames the card.
    setObjectName(QStringLiteral("composer-unsupported-embed-") + kind);
    m_title->setDisplayText(
        unsupportedTextOr(data.title, PelorandUnsupportedPlaceholderEmbedData::defaultTitle()));
    m_message->setDisplayText(
        unsupportedTextOr(data.message, PelorandUnsupportedPlaceholderEmbedData::defaultMessage()));
    m_type->setText(QStringLiteral("类型: ") + kind);
}

void UnsupportedEmbedCard::paintEvent(QPaintEvent*)
{
    // Read at each paint, so new colours need only a repaint.
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this the rounded rectangle would get an outline as well as its fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(scheme.tertiaryContainer, kUnsupportedTint));
    painter.drawRoundedRect(QRectF(rect()), kUnsupportedRadius, kUnsupportedRadius);
}
