// The composer controller's picks and uploads. Each one waits on the user or the network while
// the user goes on editing, so its result is applied by attachment id, and nothing is applied
// once the controller is disposed.
#include "viewModels/composer/rich_text_composer_controller.h"

#include "models/composer/quill_embed_keys.h"
#include "services/composer/composer_image_picker_service.h"
#include "services/composer/thread_video_upload_service.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace {

// Takes an exception_ptr so that a catch-all handler can pass on an error whose type it does not
// know. The action completes the sentence: "pick a video" logs "Failed to pick a video:" and then
// the description.
void logMediaFailure(const char* action, const std::exception_ptr& error)
{
    qWarning().noquote() << QStringLiteral("Failed to %1:").arg(QLatin1String(action))
                         << describeException(error);
}

// How a video upload ended.
struct VideoUploadOutcome {
    // Set only when the upload returned. When this is empty and canceled is false the upload
    // failed, and message may be empty as well, so the callers bring a fallback sentence.
    std::optional<ComposerAttachment> uploaded;
    bool canceled = false;
    // The upload's own sentence.
    std::optional<QString> message;
};

// Turns every ending of the upload into a value. The service and the attachment are held by this
// coroutine's own frame, so the upload does not depend on the controller, and the caller can look
// whether the controller still exists before it acts on a failure.
QCoro::Task<VideoUploadOutcome> awaitVideoUpload(std::shared_ptr<ThreadVideoUploadService> service,
                                                 ComposerAttachment attachment)
{
    VideoUploadOutcome outcome;
    try {
        outcome.uploaded = co_await service->uploadVideo(attachment);
    } catch (const ThreadVideoUploadCanceledException& canceled) {
        // The cancel has a handler of its own, ahead of the general upload exception, because the
        // callers take a canceled video out of the list but keep a failed one and mark it.
        outcome.canceled = true;
        outcome.message = canceled.message();
    } catch (const ThreadVideoUploadException& failure) {
        outcome.message = failure.message();
    } catch (...) {
        // An error without a sentence for the user goes to the log only. The message stays empty,
        // which makes the callers show videoUploadFailedMessage.
        logMediaFailure("upload a video", std::current_exception());
    }
    co_return outcome;
}

// How the choice of a video file ended: the attachment with its file, or the sentence of a
// cancelled or refused pick (the fallback for a pick that failed otherwise).
struct VideoPickOutcome {
    std::optional<ComposerAttachment> picked;
    std::optional<QString> message;
};

// The fallback comes by value because it is needed after the wait, when the controller and its
// texts may be gone. A cancel gets no flag here: for the callers a cancelled and a refused pick
// both end with a sentence and no attachment.
QCoro::Task<VideoPickOutcome> awaitVideoPick(std::shared_ptr<ThreadVideoUploadService> service,
                                             ComposerAttachment attachment, QString fallback)
{
    VideoPickOutcome outcome;
    try {
        outcome.picked = co_await service->pickVideo(std::move(attachment));
    } catch (const ThreadVideoUploadException& failure) {
        outcome.message = failure.message();
    } catch (...) {
        logMediaFailure("pick a video", std::current_exception());
        outcome.message = std::move(fallback);
    }
    co_return outcome;
}

} // namespace

// --- Images ----------------------------------------------------------------------------------

RichTextComposerController::ImagePayload
RichTextComposerController::createImageAttachmentPayload(const PickedComposerImage& picked) const
{
    // A name made of blanks counts as no name. The label is then numbered by all attachments, not
    // by the images alone: with two attachments of whatever type in the list, the new image gets
    // the prefix, a space and 3.
    const QString name = text::trimmed(picked.name);
    const QString label = !name.isEmpty() ? name
                                          : m_texts.imageAttachmentLabelPrefix + QLatin1Char(' ') +
                                                QString::number(content().attachments.size() + 1);
    ImagePayload payload;
    payload.attachment.id = createComposerId(imageAttachmentPrefix);
    payload.attachment.type = ComposerAttachmentType::image;
    // Picking uploads nothing. The image stays pending with a local path and no remote address,
    // and that blank address is what makes prepareImageAttachmentsForSubmit upload it later.
    payload.attachment.uploadState = ComposerUploadState::pending;
    payload.attachment.label = label;
    payload.attachment.localPath = picked.path;
    payload.attachment.thumbnailUrl = picked.path;
    payload.attachment.bytes = picked.sizeBytes;
    payload.attachment.progress = 0;
    // This id is the link between the embed in the text and the entry in the attachment list. The
    // submit build finds the images to upload by it, so both halves must carry the same one.
    payload.embed.attachmentId = payload.attachment.id;
    payload.embed.label = label;
    payload.embed.sourceUrl = picked.path;
    return payload;
}

// Returns nothing in three cases: the controller is disposed, the pick failed, or the user
// cancelled. The last two leave their sentence in the status. The sentences are taken by value to
// last through the wait, while action is a bare pointer and must point at text that outlives it,
// as a literal does.
QCoro::Task<std::optional<PickedComposerImage>>
RichTextComposerController::pickImageReporting(const char* action, QString failedMessage,
                                               QString canceledMessage)
{
    if (isDisposed()) {
        co_return std::nullopt;
    }
    const QPointer<RichTextComposerController> guard(this);
    // A copy of the pointer in the coroutine's frame keeps the picker alive through the wait even
    // if the controller is destroyed meanwhile.
    const std::shared_ptr<ComposerImagePickerService> picker = m_imagePicker;
    std::optional<PickedComposerImage> picked;
    // The failure is only noted in the handler. Setting the status there would touch the
    // controller before the check below has shown that it still exists.
    bool failed = false;
    try {
        picked = co_await picker->pickImage();
    } catch (...) {
        failed = true;
        logMediaFailure(action, std::current_exception());
    }
    // The guard has to be tested first: on a destroyed controller the call to isDisposed() would
    // itself read freed memory.
    if (!guard || isDisposed()) {
        co_return std::nullopt;
    }
    if (failed) {
        setStatusMessage(failedMessage);
        co_return std::nullopt;
    }
    if (!picked) {
        setStatusMessage(canceledMessage);
    }
    co_return picked;
}

QCoro::Task<std::optional<RichTextComposerController::ImagePayload>>
RichTextComposerController::pickImageAttachmentPayload()
{
    auto picking =
        pickImageReporting("pick an image", imagePickFailedMessage, imagePickCanceledMessage);
    const std::optional<PickedComposerImage> picked = co_await std::move(picking);
    if (!picked) {
        co_return std::nullopt;
    }
    // A picked image means that pickImageReporting found the controller alive after its wait, so
    // its members can be used here without a second check.
    co_return createImageAttachmentPayload(*picked);
}

// The attachment enters the list before its embed enters the text, so listeners run by the
// placement already find an entry for the embed's id.
void RichTextComposerController::insertPickedImage(const ImagePayload& payload)
{
    QList<ComposerAttachment> attachments = content().attachments;
    attachments.append(payload.attachment);
    setAttachments(std::move(attachments));
    setAttachmentStatus(imageAddedMessagePrefix + payload.attachment.label, payload.attachment.id);
    // The listener run at the end of the placement tells the listeners.
    insertBlockEmbedWithLineBreaks(QuillOp::embed(QString(quill_embed_keys::kImagePlaceholder),
                                                  json::toStd(payload.embed.toJsonString())));
}

QCoro::Task<> RichTextComposerController::pickAndInsertImage()
{
    const std::optional<ImagePayload> payload = co_await pickImageAttachmentPayload();
    // An answer comes only from a controller still in use.
    if (payload) {
        insertPickedImage(*payload);
    }
}

// Changes neither the document nor the attachment list. Only the status may change, through the
// messages of pickImageReporting.
QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>>
RichTextComposerController::pickImageForDetailsEmbed()
{
    const std::optional<ImagePayload> payload = co_await pickImageAttachmentPayload();
    if (!payload) {
        co_return std::nullopt;
    }
    co_return payload->embed;
}

QCoro::Task<std::optional<PickedComposerImage>> RichTextComposerController::pickImageForVoteOption()
{
    auto picking = pickImageReporting("pick a poll picture", voteImagePickFailedMessage,
                                      voteImagePickCanceledMessage);
    co_return co_await std::move(picking);
}

// --- Attachments and videos ------------------------------------------------------------------

ComposerAttachment RichTextComposerController::createVideoAttachment() const
{
    // Starts as uploading, not pending as an image does, because the upload begins as soon as the
    // file is chosen. There is no file in it yet: pickVideo receives this attachment and returns
    // it with one.
    ComposerAttachment attachment;
    attachment.id = createComposerId(videoAttachmentPrefix);
    attachment.type = ComposerAttachmentType::video;
    attachment.uploadState = ComposerUploadState::uploading;
    attachment.label = m_texts.videoAttachmentLabel;
    attachment.duration = assumedVideoDuration;
    attachment.progress = initialVideoUploadProgress;
    return attachment;
}

// Writes the attachment over the entry with the same id in the list as it is now. If the user has
// removed that entry nothing happens, so a late upload result cannot bring it back. With notify
// false the caller must tell the listeners itself, usually after it has set a status too.
void RichTextComposerController::replaceAttachmentForSubmit(const ComposerAttachment& attachment,
                                                            bool notify)
{
    QList<ComposerAttachment> attachments = content().attachments;
    bool matched = false;
    for (ComposerAttachment& entry : attachments) {
        if (entry.id == attachment.id) {
            entry = attachment;
            matched = true;
        }
    }
    if (!matched) {
        return;
    }
    setAttachments(std::move(attachments));
    if (notify) {
        notifyListeners();
    }
}

// Does not notify; the callers set the status next and then notify once for both changes.
void RichTextComposerController::markVideoFailed(const ComposerAttachment& attachment,
                                                 const QString& message)
{
    replaceAttachmentForSubmit(
        attachment.copyWith(
            {.uploadState = ComposerUploadState::failed, .progress = 0.0, .errorMessage = message}),
        false);
}

QCoro::Task<std::optional<ComposerAttachment>> RichTextComposerController::pickVideoFile()
{
    const QPointer<RichTextComposerController> guard(this);
    // The service, the new attachment and the fallback sentence are all read from the controller
    // here, before the wait, and handed over by value.
    const VideoPickOutcome pick = co_await awaitVideoPick(
        m_videoUploadService, createVideoAttachment(), m_texts.videoUploadFailedMessage);
    if (!guard || isDisposed()) {
        co_return std::nullopt;
    }
    if (!pick.picked) {
        setStatusMessage(pick.message);
    }
    co_return pick.picked;
}

// Adds a video that has no embed in the document. It waits twice, for the file and for the upload,
// checks the controller after each wait, and notifies the listeners once when the upload starts
// and once when it ends.
QCoro::Task<> RichTextComposerController::addVideoAttachment()
{
    if (isDisposed()) {
        co_return;
    }
    // Nothing shows the video until its file is chosen.
    const QPointer<RichTextComposerController> guard(this);
    const std::optional<ComposerAttachment> picked = co_await pickVideoFile();
    if (!guard || isDisposed() || !picked) {
        co_return;
    }
    const ComposerAttachment attachment = *picked;
    QList<ComposerAttachment> attachments = content().attachments;
    attachments.append(attachment);
    setAttachments(std::move(attachments));
    // Records that no embed in the text stands for this video. The mark is taken off again when
    // the upload is cancelled.
    m_videosWithoutEmbed.insert(attachment.id);
    setAttachmentStatus(m_texts.videoUploadStartedMessage, attachment.id);
    notifyListeners();

    const VideoUploadOutcome outcome = co_await awaitVideoUpload(m_videoUploadService, attachment);
    if (!guard || isDisposed()) {
        co_return;
    }
    if (outcome.uploaded) {
        // Relies on the upload returning the id it was given; under another id the replacement
        // would find no entry and the video would stay shown as uploading.
        replaceAttachmentForSubmit(*outcome.uploaded, false);
        setAttachmentStatus(m_texts.videoUploadReadyMessage, attachment.id);
    } else if (outcome.canceled) {
        QList<ComposerAttachment> kept;
        for (const ComposerAttachment& entry : content().attachments) {
            if (entry.id != attachment.id) {
                kept.append(entry);
            }
        }
        // Equal sizes mean the user had already removed the video during the upload, and the list
        // is then left alone.
        if (kept.size() != content().attachments.size()) {
            setAttachments(std::move(kept));
        }
        m_videosWithoutEmbed.remove(attachment.id);
        // Tied to no attachment id, since the video it speaks of has just left the list.
        setAttachmentStatus(outcome.message, std::nullopt);
    } else {
        const QString message = outcome.message.value_or(m_texts.videoUploadFailedMessage);
        // Looks the entry up again instead of using the copy from before the upload, so changes
        // made to it meanwhile are kept. If it was removed there is nothing to mark.
        if (const std::optional<ComposerAttachment> current = findAttachmentById(attachment.id)) {
            markVideoFailed(*current, message);
        }
        setAttachmentStatus(message, attachment.id);
    }
    // The branches above set a status under the video's id without asking whether it is still
    // listed. This clears such a status when the user removed the video during the upload.
    dropStatusOfRemovedAttachment();
    notifyListeners();
}

// Follows the same course as addVideoAttachment, but the document also holds an embed for the
// video. The embed must therefore follow the attachment: it is placed once the attachment is
// listed, updated after a successful upload, and tied to it by id throughout.
QCoro::Task<> RichTextComposerController::pickAndInsertVideoEmbed()
{
    if (isDisposed()) {
        co_return;
    }
    // Nothing shows the video until its file is chosen.
    const QPointer<RichTextComposerController> guard(this);
    const std::optional<ComposerAttachment> picked = co_await pickVideoFile();
    if (!guard || isDisposed() || !picked) {
        co_return;
    }
    const ComposerAttachment attachment = *picked;
    PelorandVideoPlaceholderEmbedData embed;
    embed.attachmentId = attachment.id;
    embed.label = attachment.label;
    QList<ComposerAttachment> attachments = content().attachments;
    attachments.append(attachment);
    setAttachments(std::move(attachments));
    setAttachmentStatus(m_texts.videoUploadStartedMessage, attachment.id);
    insertBlockEmbedWithLineBreaks(QuillOp::embed(QString(quill_embed_keys::kVideoPlaceholder),
                                                  json::toStd(embed.toJsonString())));
    notifyListeners();

    const VideoUploadOutcome outcome = co_await awaitVideoUpload(m_videoUploadService, attachment);
    if (!guard || isDisposed()) {
        co_return;
    }
    if (outcome.uploaded) {
        replaceAttachmentForSubmit(*outcome.uploaded, false);
        updateVideoPlaceholderEmbed(*outcome.uploaded);
        setAttachmentStatus(m_texts.videoUploadReadyMessage, attachment.id);
    } else if (outcome.canceled) {
        removeAttachment(attachment.id);
        setAttachmentStatus(outcome.message, std::nullopt);
    } else {
        const QString message = outcome.message.value_or(m_texts.videoUploadFailedMessage);
        markVideoFailed(attachment, message);
        setAttachmentStatus(message, attachment.id);
    }
    // A video removed while it uploaded takes what is said about it along.
    dropStatusOfRemovedAttachment();
    notifyListeners();
}
