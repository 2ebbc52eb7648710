#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"
#include "models/composer/quill_delta.h"
#include "utils/user_facing_exception.h"

// A post body lost a picture, a video or a poll of the document it was written from; the send
// stops and the draft stays as it is.
class ComposerExportException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

namespace composer_export_check {

// Throws ComposerExportException when the normalized body holds fewer pictures, videos or polls
// than the document (after the pre-send processors) gives it: a picture or video whose address
// may not be published writes nothing, and no save may drop one silently. Notes inside notes are
// written as a marker by design, so what they hold is not counted; polls are counted only when
// the post has a poll id (without one they are written as a preview).
void ensureEveryBlockWritten(const QuillDelta& delta,
                             const ComposerNormalizedRichTextDocument& document, bool withPollId);

} // namespace composer_export_check
