/*
 * Re-reads the poll draft from the composer's poll embed and compares configuration signatures to
 * decide whether the created poll's id survives.
 */
#include "viewModels/composer/composer_vote_draft_sync.h"

#include "viewModels/composer/rich_text_composer_controller.h"

namespace composer_vote_draft {

bool sync(const RichTextComposerController& composer, std::optional<ThreadVoteDraft>& draft,
          std::optional<qint64>& createdVoteId)
{
    const std::optional<PelorandVoteEmbedData> embed = composer.voteEmbedData();
    std::optional<ThreadVoteDraft> next;
    if (embed) {
        next = ThreadVoteDraft::fromEmbedData(*embed);
    }
    const auto signature = [](const std::optional<ThreadVoteDraft>& of) {
        return of ? std::optional(of->configurationSignature()) : std::nullopt;
    };
    bool dropped = false;
    // No poll gives an empty signature, so adding or removing one counts as a change, while two
    // absent polls compare equal.
    if (signature(next) != signature(draft)) {
        dropped = createdVoteId.has_value();
        createdVoteId.reset();
    }
    draft = std::move(next);
    return dropped;
}

} // namespace composer_vote_draft
