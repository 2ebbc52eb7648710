/*
 * Makes a changed copy of an attachment record and leaves the original untouched.
 */
#include "models/composer/composer_attachment.h"

namespace {

template <typename T>
void keepOrSet(std::optional<T>& field, const std::optional<T>& change)
{
    // Assigning without this test would let an absent change erase a value the record already has.
    if (change) {
        field = change;
    }
}

} // namespace

ComposerAttachment ComposerAttachment::copyWith(const CopyWith& changes) const
{
    ComposerAttachment copy = *this;
    // Fields that are not optional in the record fall back to their current value through
    // value_or; the others go through keepOrSet.
    copy.uploadState = changes.uploadState.value_or(uploadState);
    copy.label = changes.label.value_or(label);
    keepOrSet(copy.localPath, changes.localPath);
    keepOrSet(copy.remoteUrl, changes.remoteUrl);
    keepOrSet(copy.signedRemoteUrl, changes.signedRemoteUrl);
    keepOrSet(copy.thumbnailUrl, changes.thumbnailUrl);
    keepOrSet(copy.duration, changes.duration);
    keepOrSet(copy.bytes, changes.bytes);
    copy.progress = changes.progress.value_or(progress);
    keepOrSet(copy.errorMessage, changes.errorMessage);
    return copy;
}
