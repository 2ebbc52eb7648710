/*
 * Wraps cards in frames and ties their actions to the embed's current place. Both helpers copy the
 * offset function and call it at the moment of the tap or action, so an embed that edits have
 * moved is still found.
 */
#include "widgets/composer/embeds/composer_embed_builder.h"

#include "widgets/composer/embeds/block_embed_frame.h"

QString ComposerEmbedContext::recordText() const
{
    return value.is_string() ? json::toQString(value.get<std::string>()) : QString();
}

BlockEmbedFrame* makeProgramEmbedFrame(const ComposerEmbedContext& context, const QString& kindWord,
                                       QWidget* card, const BoundaryTapCallback& onBoundaryTap)
{
    if (context.readOnly || !onBoundaryTap) {
        return new BlockEmbedFrame(card, QString(), {});
    }
    const auto offset = context.offset;
    return new BlockEmbedFrame(card, kindWord, [offset, onBoundaryTap](bool before) {
        // A missing offset function counts as a gone embed: -1 drops the tap.
        const qsizetype now = offset ? offset() : -1;
        if (now >= 0) {
            onBoundaryTap(now, before);
        }
    });
}

std::function<void()> bindToEmbed(const ComposerEmbedContext& context,
                                  std::function<void(qsizetype offset)> action)
{
    const auto offset = context.offset;
    return [offset, action = std::move(action)] {
        const qsizetype now = offset ? offset() : -1;
        if (now >= 0 && action) {
            action(now);
        }
    };
}
