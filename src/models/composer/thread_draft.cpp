/*
 * Packs composer content and the poll, edit and topic details into the drafts for threads and
 * replies, and unpacks the content again. The document, attachments and body HTML survive the
 * round trip through composerContent(); the other fields stay behind in the draft.
 */
#include "models/composer/thread_draft.h"

RichTextThreadDraft RichTextThreadDraft::fromComposerContent(
    const RichTextComposerContent& content, std::optional<int> voteId,
    std::optional<QString> editThreadId, const QString& title, std::optional<int> topicId,
    std::optional<ThreadVoteDraft> voteDraft)
{
    RichTextThreadDraft draft;
    draft.title = title;
    draft.deltaJson = content.deltaJson;
    draft.attachments = content.attachments;
    draft.bodyHtml = content.bodyHtml;
    draft.voteDraft = std::move(voteDraft);
    draft.voteId = voteId;
    draft.editThreadId = std::move(editThreadId);
    draft.topicId = topicId;
    return draft;
}

RichTextComposerContent RichTextThreadDraft::composerContent() const
{
    // Filled by position, so the order must follow the fields of RichTextComposerContent.
    return {deltaJson, attachments, bodyHtml};
}

// Only the document and attachments count; a title, voteDraft or voteId alone does not make the
// draft publishable.
bool RichTextThreadDraft::hasPublishableContent() const
{
    return composerContent().hasPublishableContent();
}

// Leaves submitContent at none; copyWith() supplies it later.
ReplyDraft ReplyDraft::fromComposerContent(const RichTextComposerContent& content,
                                           std::optional<int> voteId,
                                           std::optional<ThreadVoteDraft> voteDraft)
{
    ReplyDraft draft;
    draft.deltaJson = content.deltaJson;
    draft.attachments = content.attachments;
    draft.bodyHtml = content.bodyHtml;
    draft.voteDraft = std::move(voteDraft);
    draft.voteId = voteId;
    return draft;
}

ReplyDraft ReplyDraft::copyWith(const QString& newSubmitContent) const
{
    ReplyDraft copy = *this;
    copy.submitContent = newSubmitContent;
    return copy;
}

RichTextComposerContent ReplyDraft::composerContent() const
{
    return {deltaJson, attachments, bodyHtml};
}
