// The composer controller's submit build: the video check, the image uploads one at a time, and
// the post HTML of the document with its dice rolled and its media addresses written in. The
// uploads wait on the network while the user goes on editing, so each result is applied by
// attachment id, and none once the controller is disposed.
#include "viewModels/composer/rich_text_composer_controller.h"

#include "services/composer/composer_export_check.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "services/composer/pre_send_delta_post_processor.h"
#include "services/composer/thread_video_upload_service.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"
#include "viewModels/composer/composer_attachment_derivation.h"

#include <QDebug>
#include <QPointer>

#include <limits>
#include <stdexcept>

namespace {

namespace derivation = composer_attachment_derivation;

// The text trimmed, none when that is blank.
std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// The pointer leads into the given list and is good only while that list stays unchanged. Copy the
// entry before replacing attachments, as prepareImageAttachmentsForSubmit does.
const ComposerAttachment* attachmentWithId(const QList<ComposerAttachment>& attachments,
                                           const QString& id)
{
    for (const ComposerAttachment& attachment : attachments) {
        if (attachment.id == id) {
            return &attachment;
        }
    }
    return nullptr;
}

// The poll id as the export takes it. Forum poll ids fit; one that does not cannot be written
// into the post and fails the build rather than naming another poll.
std::optional<int> exportVoteId(std::optional<qint64> voteId)
{
    if (!voteId) {
        return std::nullopt;
    }
    // Without this test the conversion below could turn a large id into a different one:
    // 2147483647 still passes, 2147483648 throws.
    if (*voteId < std::numeric_limits<int>::min() || *voteId > std::numeric_limits<int>::max()) {
        throw std::out_of_range("poll id out of range");
    }
    return int(*voteId);
}

// How one image upload ended.
struct ImageUploadOutcome {
    // Exactly one of uploaded and error is set. A message comes only with an error, and only when
    // the upload threw its own exception type.
    std::optional<ComposerAttachment> uploaded;
    std::exception_ptr error;
    // The upload's own sentence.
    std::optional<QString> message;
};

// Keeps the error as a value instead of letting it through, so that the caller can first look
// whether the controller still exists, then record the failure, then rethrow. The service and the
// attachment live in this frame during the upload.
QCoro::Task<ImageUploadOutcome>
awaitImageUpload(std::shared_ptr<ComposerImageUploadService> service, ComposerAttachment attachment)
{
    ImageUploadOutcome outcome;
    try {
        outcome.uploaded = co_await service->uploadImage(std::move(attachment));
    } catch (const ComposerImageUploadException& failure) {
        outcome.error = std::current_exception();
        outcome.message = failure.message();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace

// Must cover everything the build depends on, or an outdated post would be taken from the
// snapshot. A build without a poll ends in a bare separator, so it differs from one with poll id
// 0, which ends in "|0".
QString RichTextComposerController::submitBuildCacheKey(const RichTextComposerContent& content,
                                                        std::optional<qint64> voteId)
{
    return json::dumpToString(content.deltaJson.toJson()) + QLatin1Char('|') +
           derivation::attachmentSignature(content.attachments) + QLatin1Char('|') +
           (voteId ? QString::number(*voteId) : QString());
}

// Starts from an empty attachment instead of a copy, so a field not named here, such as
// signedRemoteUrl, falls back to its default, and an earlier errorMessage disappears unless a new
// one is passed.
ComposerAttachment RichTextComposerController::rebuildAttachment(
    const ComposerAttachment& attachment, ComposerUploadState state, double progress,
    std::optional<QString> errorMessage, std::optional<QString> remoteUrl)
{
    ComposerAttachment rebuilt;
    rebuilt.id = attachment.id;
    rebuilt.type = attachment.type;
    rebuilt.uploadState = state;
    rebuilt.label = attachment.label;
    rebuilt.localPath = attachment.localPath;
    // A given address wins; without one the attachment keeps the address it had.
    rebuilt.remoteUrl = remoteUrl ? std::move(remoteUrl) : attachment.remoteUrl;
    rebuilt.thumbnailUrl = attachment.thumbnailUrl;
    rebuilt.duration = attachment.duration;
    rebuilt.bytes = attachment.bytes;
    rebuilt.progress = progress;
    rebuilt.errorMessage = std::move(errorMessage);
    return rebuilt;
}

QCoro::Task<RichTextComposerContent>
RichTextComposerController::buildSubmitExportedContentAsync(std::optional<qint64> voteId)
{
    // The videos come first because this check only reads and throws: a post that cannot be sent
    // on their account fails before an image upload is started.
    prepareVideoAttachmentsForSubmit();
    const QPointer<RichTextComposerController> guard(this);
    co_await prepareImageAttachmentsForSubmit();
    if (!guard || isDisposed()) {
        // The screen closed while an upload ran. The uploads that ended were not recorded, so a
        // post built now would point at local files: the send ends here.
        throw std::runtime_error("the composer closed during the submit build");
    }
    co_return buildSubmitExportedContent(voteId);
}

// Checks the videos that the document refers to and throws at the first one that is not ready. An
// attachment without a reference in the document does not hold up the send.
void RichTextComposerController::prepareVideoAttachmentsForSubmit() const
{
    const auto videos =
        derivation::collectReferencedVideoEmbeds(content().deltaJson, 0, &m_embedRecords);
    for (const auto& entry : videos.entries()) {
        const ComposerAttachment* attachment = attachmentWithId(content().attachments, entry.first);
        if (!attachment) {
            throw ThreadVideoUploadException(videoAttachmentMissingMessage);
        }
        // Has to come before the test for uploaded, which a failed video would also fail; the user
        // would then be told that it is still uploading.
        if (attachment->uploadState == ComposerUploadState::failed) {
            throw ThreadVideoUploadException(
                nonBlank(attachment->errorMessage).value_or(videoAttachmentFailedMessage));
        }
        if (attachment->uploadState != ComposerUploadState::uploaded) {
            throw ThreadVideoUploadException(videoAttachmentUploadingMessage);
        }
        // Either address is enough, and one made of blanks counts as missing.
        if (!nonBlank(attachment->signedRemoteUrl) && !nonBlank(attachment->remoteUrl)) {
            throw ThreadVideoUploadException(videoAttachmentWithoutAddressMessage);
        }
    }
}

// Uploads the referenced images that have no remote address yet. The first failure ends the run
// with an exception. Images finished before it keep their addresses, so a later send uploads only
// the rest.
QCoro::Task<> RichTextComposerController::prepareImageAttachmentsForSubmit()
{
    if (isDisposed()) {
        co_return;
    }
    const auto referenced =
        derivation::collectReferencedImageEmbeds(content().deltaJson, 0, &m_embedRecords);
    // The ids are fixed before the first upload because the attachment list can change during each
    // wait. Every round looks its entry up again, and an image added in the meantime is not part
    // of this run.
    QStringList ids;
    for (const ComposerAttachment& attachment : content().attachments) {
        if (attachment.type == ComposerAttachmentType::image &&
            referenced.contains(attachment.id) && !nonBlank(attachment.remoteUrl)) {
            ids.append(attachment.id);
        }
    }
    if (ids.isEmpty()) {
        co_return;
    }

    const QPointer<RichTextComposerController> guard(this);
    // Kept by the loop: the controller may go while an upload runs.
    const std::shared_ptr<ComposerImageUploadService> service = m_imageUploadService;
    const qsizetype count = ids.size();
    for (qsizetype index = 0; index < count; ++index) {
        const QString& id = ids.at(index);
        const ComposerAttachment* found = attachmentWithId(content().attachments, id);
        // The user removed this image while an earlier one was uploading.
        if (!found) {
            continue;
        }
        const ComposerAttachment before = *found;
        // The image got its address during an earlier wait, so it is recorded as uploaded and not
        // sent again.
        if (const std::optional<QString> remoteUrl = nonBlank(before.remoteUrl)) {
            replaceAttachmentForSubmit(
                rebuildAttachment(before, ComposerUploadState::uploaded, 1.0, {}, remoteUrl),
                false);
            continue;
        }
        replaceAttachmentForSubmit(rebuildAttachment(before, ComposerUploadState::uploading, 0.35));
        // The count is that of the ids collected at the start: with three images waiting the
        // second shows 2/3, even if the first was skipped.
        setStatusMessage(QStringLiteral("正在上传图片 ") + QString::number(index + 1) +
                         QLatin1Char('/') + QString::number(count) + QStringLiteral("：") +
                         before.label);
        // A listener may have dropped it meanwhile; then the one found above goes.
        const ComposerAttachment* uploading = attachmentWithId(content().attachments, id);
        const ComposerAttachment sent = uploading ? *uploading : before;

        const ImageUploadOutcome outcome = co_await awaitImageUpload(service, sent);
        if (!guard || isDisposed()) {
            // Nothing is recorded on a closed composer, but an upload error still reaches the
            // caller. After a successful upload the plain return leads to the check in
            // buildSubmitExportedContentAsync, which ends the send.
            if (outcome.error) {
                std::rethrow_exception(outcome.error);
            }
            co_return;
        }
        if (outcome.uploaded) {
            // The entry is found by the id in the returned attachment, so the upload has to keep
            // the one it was sent.
            replaceAttachmentForSubmit(rebuildAttachment(*outcome.uploaded,
                                                         ComposerUploadState::uploaded, 1.0, {},
                                                         outcome.uploaded->remoteUrl));
            continue;
        }
        const QString message = outcome.message.value_or(imageUploadFailedMessage);
        if (!outcome.message) {
            // The user sees only the general sentence in this case, so the actual cause is kept in
            // the log.
            qWarning().noquote() << "Failed to upload a composer image:"
                                 << describeException(outcome.error);
        }
        // Built from the entry as it was before the upload, whose address is blank. The image is
        // therefore collected again at the next send, although it is marked as failed.
        replaceAttachmentForSubmit(
            rebuildAttachment(before, ComposerUploadState::failed, 0, message));
        setStatusMessage(message);
        // An upload exception goes on as it was thrown. Other errors are replaced by one of the
        // same type carrying the fallback, so a failed upload on an open composer reaches the
        // caller as a ComposerImageUploadException.
        if (outcome.message) {
            std::rethrow_exception(outcome.error);
        }
        throw ComposerImageUploadException(message);
    }
    // Reached only when no upload failed. A run without images to upload returned earlier and left
    // the status as it was.
    setStatusMessage(imagesUploadedMessage);
}

// The content of the controller is not changed; the HTML goes into a copy. Expects the image
// uploads to be over, since it builds from the attachments as they are now.
RichTextComposerContent
RichTextComposerController::buildSubmitExportedContent(std::optional<qint64> voteId)
{
    const SubmitBuildSnapshot& snapshot = buildSubmitSnapshotForContent(content(), voteId);
    return content().copyWith({.bodyHtml = snapshot.document.toHtml()});
}

// Returns a reference to the one stored snapshot, which the next build under another key
// overwrites, so it must not be kept. While document, attachments and poll id stay the same the
// stored build is reused, and the dice processor does not run again.
const RichTextComposerController::SubmitBuildSnapshot&
RichTextComposerController::buildSubmitSnapshotForContent(const RichTextComposerContent& content,
                                                          std::optional<qint64> voteId)
{
    QString cacheKey = submitBuildCacheKey(content, voteId);
    if (m_submitBuildSnapshot && m_submitBuildSnapshot->cacheKey == cacheKey) {
        return *m_submitBuildSnapshot;
    }
    static const auto imageSources = std::make_shared<const ImageSourceDeltaPostProcessor>();
    const CompositePreSendDeltaPostProcessor processors({m_dicePostProcessor, imageSources});
    // Hands the processors the attachments with the addresses that the uploads recorded.
    const ComposerDeltaPostProcessContext context{ComposerDeltaPostProcessStage::submit,
                                                  content.attachments};
    const QuillDelta processed = processors.process(content.deltaJson, context);
    const std::optional<int> exportedVoteId = exportVoteId(voteId);
    ComposerNormalizedRichTextDocument document =
        HtmlExportService().buildNormalizedRichTextDocument(processed, exportedVoteId);
    // The last argument is true only for a poll id above 0; a missing id and 0 both count as no
    // poll here.
    composer_export_check::ensureEveryBlockWritten(processed, document,
                                                   exportedVoteId && *exportedVoteId > 0);
    // Stored as the last step, so an exception from the processing, the poll id or the check
    // leaves the earlier snapshot as it was.
    m_submitBuildSnapshot = SubmitBuildSnapshot{std::move(cacheKey), std::move(document)};
    return *m_submitBuildSnapshot;
}
