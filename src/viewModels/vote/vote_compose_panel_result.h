#pragma once

#include "models/composer/pelorand_vote_embed_data.h"

#include <optional>

enum class VoteComposePanelAction { confirm, remove };

// How the poll panel closed: confirmed with the poll, or asked to remove it.
struct VoteComposePanelResult {
    VoteComposePanelAction action = VoteComposePanelAction::confirm;
    // Set only for confirm.
    std::optional<PelorandVoteEmbedData> vote;
};
