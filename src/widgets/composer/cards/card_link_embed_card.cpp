/*
 * Shows a card link's title and address and, where allowed, offers buttons to edit and remove it.
 * setData() is the one way new content gets into the labels. An edit goes through the dialog and
 * out by the change callback; the card does not update itself, so it shows the result once
 * setData() is called with it.
 */
#include "widgets/composer/cards/card_link_embed_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/composer/cards/embed_card_button.h"
#include "widgets/composer/toolbar/composer_link_editor_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kCardLinkRadius = 12;
constexpr double kCardLinkTint = 0.06;

} // namespace

CardLinkEmbedCard::CardLinkEmbedCard(const PelorandCardLinkEmbedData& data, bool readOnly,
                                     ChangeCallback onChanged, std::function<void()> onRemove,
                                     QWidget* parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_title(new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this))
    , m_href(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this))
{
    setObjectName(QStringLiteral("composer-card-link-embed"));
    m_title->setObjectName(QStringLiteral("composer-card-link-title"));
    m_title->setWeight(QFont::Bold);
    m_href->setObjectName(QStringLiteral("composer-card-link-href"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(new RoundedGlyphBox(appIcons::linkVariant, QStringLiteral("卡片链接"),
                                       {.boxSize = 44,
                                        .radius = 12,
                                        .iconSize = 22,
                                        .fill = &ColorScheme::primaryContainer,
                                        .ink = &ColorScheme::onPrimaryContainer},
                                       this));
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // The stretches above and below keep the two lines together in the middle of the row's height.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_href);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // Without a change callback an edit would have nowhere to go, so the button is left out and
    // m_edit stays unset.
    if (!readOnly && m_onChanged) {
        m_edit = makeEmbedCardButton(appIcons::pencil, QStringLiteral("编辑卡片链接"),
                                     QStringLiteral("composer-card-link-edit-button"), this);
        connect(m_edit, &QToolButton::clicked, this,
                [this] { detach(editCardLink(), this, QStringLiteral("edit the card link")); });
        row->addWidget(m_edit);
    }
    if (!readOnly && onRemove) {
        m_remove = makeEmbedCardButton(appIcons::deleteIcon, QStringLiteral("移除卡片链接"),
                                       QStringLiteral("composer-card-link-remove-button"), this);
        connect(m_remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
        row->addWidget(m_remove);
    }
    setData(data);
}

void CardLinkEmbedCard::setData(const PelorandCardLinkEmbedData& data)
{
    // The data is kept as given, and only the labels get the tidied title and the trimmed address.
    m_data = data;
    m_title->setDisplayText(data.normalizedTitle());
    m_href->setDisplayText(text::trimmed(data.href));
}

QCoro::Task<> CardLinkEmbedCard::editCardLink()
{
    // The card can be destroyed while the coroutine waits for the dialog. The guard turns null
    // then, and it is tested first below because reading m_onChanged needs a living card.
    QPointer<CardLinkEmbedCard> guard(this);
    // A copy, since setData() may replace m_data while the dialog is open; the answer is applied
    // to the record the dialog was opened with.
    const PelorandCardLinkEmbedData before = m_data;
    ComposerLinkEditorOptions options;
    options.allowedTypes = {ComposerLinkNodeType::cardLink};
    options.title = QString::fromUtf8("编辑卡片链接");
    const auto answer = co_await showComposerLinkEditorDialog(
        this, text::trimmed(before.href), before.normalizedTitle(), ComposerLinkNodeType::cardLink,
        options);
    // A dialog closed without an answer ends here too, and nothing is reported.
    if (!guard || !answer || !m_onChanged) {
        co_return;
    }
    m_onChanged(before.copyWith(answer->text, answer->href, before.normalizedTarget()));
}

void CardLinkEmbedCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(blendOver(scheme.surface, scheme.primary, kCardLinkTint));
    // The outline is one pixel wide and centred on its path, so half a pixel of inset keeps it
    // from being cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardLinkRadius,
                            kCardLinkRadius);
}
