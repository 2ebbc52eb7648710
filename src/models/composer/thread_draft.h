#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/quill_delta.h"
#include "models/composer/rich_text_composer_content.h"
#include "models/composer/thread_vote_draft.h"

#include <QList>
#include <QString>

#include <optional>

// What every thread draft carries.
struct ThreadDraft {
    QString title;

    friend bool operator==(const ThreadDraft&, const ThreadDraft&) = default;
};

// A thread handed from the thread composer to the thread publisher; the title has its spoiler
// prefix applied already.
struct RichTextThreadDraft : ThreadDraft {
    QuillDelta deltaJson = QuillDelta::empty();
    QList<ComposerAttachment> attachments;
    std::optional<QString> bodyHtml;
    std::optional<ThreadVoteDraft> voteDraft;
    std::optional<int> voteId;
    // The tid of the edited thread; none for a new thread.
    std::optional<QString> editThreadId;
    std::optional<int> topicId;

    static RichTextThreadDraft fromComposerContent(const RichTextComposerContent& content,
                                                   std::optional<int> voteId,
                                                   std::optional<QString> editThreadId,
                                                   const QString& title, std::optional<int> topicId,
                                                   std::optional<ThreadVoteDraft> voteDraft);
    RichTextComposerContent composerContent() const;
    bool hasPublishableContent() const;

    friend bool operator==(const RichTextThreadDraft&, const RichTextThreadDraft&) = default;
};

// A reply handed from the reply sheet to the reply publisher.
struct ReplyDraft {
    QuillDelta deltaJson = QuillDelta::empty();
    QList<ComposerAttachment> attachments;
    std::optional<QString> bodyHtml;
    // The forum web-editor HTML to send; none until the sheet sets it.
    std::optional<QString> submitContent;
    std::optional<ThreadVoteDraft> voteDraft;
    std::optional<int> voteId;

    static ReplyDraft fromComposerContent(const RichTextComposerContent& content,
                                          std::optional<int> voteId,
                                          std::optional<ThreadVoteDraft> voteDraft);
    ReplyDraft copyWith(const QString& newSubmitContent) const;
    RichTextComposerContent composerContent() const;

    friend bool operator==(const ReplyDraft&, const ReplyDraft&) = default;
};
