/*
 * Shows a fixed card wherever a details embed sits inside a details body, so no second editor is
 * nested there. The card's record is made from constants, and neither build nor update looks at
 * the embed's value; an existing view can therefore be kept whatever the new value is.
 */
#include "widgets/composer/details/details_body_nested_details_embed_builder.h"

#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/cards/unsupported_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

DetailsBodyNestedDetailsEmbedBuilder::DetailsBodyNestedDetailsEmbedBuilder(
    std::function<void(qsizetype)> onRemoveEmbed)
    : m_onRemoveEmbed(std::move(onRemoveEmbed))
{}

PelorandUnsupportedPlaceholderEmbedData DetailsBodyNestedDetailsEmbedBuilder::nestedRecord()
{
    PelorandUnsupportedPlaceholderEmbedData data;
    data.originalType = QString(quill_embed_keys::kDetails);
    data.title = QStringLiteral("暂不支持嵌套折叠说明");
    data.message = QStringLiteral("折叠说明内的折叠说明暂时只保留原始内容，不支持继续递归编辑。");
    return data;
}

QString DetailsBodyNestedDetailsEmbedBuilder::key() const
{
    return quill_embed_keys::kDetails;
}

BlockEmbedFrame* DetailsBodyNestedDetailsEmbedBuilder::build(const ComposerEmbedContext& context)
{
    // Stays empty when the context is read-only or no handler was given, and the card is then made
    // without a remove action. Otherwise the handler is tied to this embed through its context.
    std::function<void()> onRemove;
    if (!context.readOnly && m_onRemoveEmbed) {
        onRemove = bindToEmbed(context, m_onRemoveEmbed);
    }
    auto* card = new UnsupportedEmbedCard(nestedRecord(), context.readOnly, std::move(onRemove));
    return new BlockEmbedFrame(card, QString(), {});
}

bool DetailsBodyNestedDetailsEmbedBuilder::update(BlockEmbedFrame*, const ComposerEmbedContext&)
{
    // The card shows nothing of the value.
    return true;
}
