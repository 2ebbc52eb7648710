#pragma once

#include "models/composer/thread_vote_draft.h"

#include <QtGlobal>

#include <optional>

class RichTextComposerController;

namespace composer_vote_draft {

// Reads the poll draft of the composer's document again into draft. The created poll's id
// belongs to the poll's configuration: when that changed (a poll added, edited or removed) the
// id is dropped. Answers whether an id was dropped.
bool sync(const RichTextComposerController& composer, std::optional<ThreadVoteDraft>& draft,
          std::optional<qint64>& createdVoteId);

} // namespace composer_vote_draft
