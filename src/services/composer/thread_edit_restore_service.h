#pragma once

#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/rich_text_composer_content.h"
#include "models/composer/thread_edit_post_data.h"
#include "models/composer/thread_publish_options.h"
#include "utils/user_facing_exception.h"

#include <QString>

#include <optional>

// A thread's edit page could not be turned into a document to edit; the message is shown as it
// is.
class ThreadEditRestoreException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// An existing thread ready to be loaded into the thread composer.
struct ThreadEditRestoreResult {
    QString tid;
    qint64 topicId = 788;
    // As the forum gives it, untrimmed.
    QString title;
    // The restored document and the attachments it names; no body HTML.
    RichTextComposerContent content;
    std::optional<qint64> voteId;
    ThreadPublishOptions publishOptions;

    friend bool operator==(const ThreadEditRestoreResult&,
                           const ThreadEditRestoreResult&) = default;
};

// The poll of a thread as its JSON v3 document or its app JSON describes it.
struct RestoredVoteData {
    std::optional<qint64> voteId;
    PelorandVoteEmbedData embedData;

    friend bool operator==(const RestoredVoteData&, const RestoredVoteData&) = default;
};

// Turns a thread's edit page data into a document the composer can edit. The body comes from
// the post HTML (or the older content field) when it gives anything, else from the JSON v3
// document, which is restored whole or not at all. The poll is read from the JSON v3 document
// and the app JSON, whichever describes it better, and replaces the first poll of the body.
//
// Synchronous and stateless. Bounded: block nodes nested deeper than kMaxJsonV3Depth make the
// JSON v3 document unusable, and the HTML path has bounds of its own.
class ThreadEditRestoreService {
public:
    static constexpr int kMaxJsonV3Depth = 64;

    // Throws ThreadEditRestoreException when the page holds no body that can be restored; a
    // poll in the HTML whose choices are malformed throws std::invalid_argument.
    ThreadEditRestoreResult restore(const ThreadEditPostData& postData) const;

    // The poll of the post data; none when neither source describes one with two options.
    static std::optional<RestoredVoteData> extractVoteData(const ThreadEditPostData& postData);

    // "a,b," for the tag objects' ids ("tagId", else "id"); empty without any.
    static QString normalizeTagIdList(const QList<Json>& tagList);
};
