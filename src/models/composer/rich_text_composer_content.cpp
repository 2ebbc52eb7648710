/*
 * Copies composer content with selected fields changed, and decides whether it can be published by
 * its document or its attachments.
 */
#include "models/composer/rich_text_composer_content.h"

#include "models/composer/quill_draft_utils.h"

RichTextComposerContent RichTextComposerContent::copyWith(const CopyWith& changes) const
{
    RichTextComposerContent copy = *this;
    if (changes.deltaJson) {
        copy.deltaJson = *changes.deltaJson;
    }
    if (changes.attachments) {
        copy.attachments = *changes.attachments;
    }
    // None in bodyHtml means keep, so dropping the HTML needs a flag of its own, tested first.
    if (changes.clearBodyHtml) {
        copy.bodyHtml.reset();
    } else if (changes.bodyHtml) {
        copy.bodyHtml = changes.bodyHtml;
    }
    return copy;
}

bool RichTextComposerContent::hasPublishableContent() const
{
    return !isQuillDeltaMeaningfullyEmpty(deltaJson) || !attachments.isEmpty();
}
