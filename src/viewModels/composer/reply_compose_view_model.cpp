/*
 * Drives a reply from the edited document to the published post. A change of the composer
 * re-derives the poll draft before listeners are told, and a changed poll configuration drops the
 * created poll's id. submit() runs its steps strictly in turn: flush pending edits, create the
 * poll if it has no id, export the body, publish, then let the composer end the send. m_submitting
 * spans the steps after the flush and also governs dispose(), status clean-up and
 * hasUnsentContent().
 */
#include "viewModels/composer/reply_compose_view_model.h"

#include "services/composer/composer_export_check.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_publish_service.h"
#include "services/composer/vote_create_service.h"
#include "viewModels/composer/composer_vote_draft_sync.h"
#include "viewModels/composer/rich_text_composer_controller.h"

#include <QDebug>

#include <limits>

namespace {

RichTextComposerTexts replyComposerTexts()
{
    RichTextComposerTexts texts;
    texts.imageAttachmentLabelPrefix = QStringLiteral("回复图片");
    texts.videoAttachmentLabel = QStringLiteral("回复视频");
    texts.videoUploadStartedMessage = QStringLiteral("正在选择并上传回复视频。");
    texts.videoUploadReadyMessage = QStringLiteral("回复视频已上传，可随回复一起发送。");
    texts.videoUploadFailedMessage = QStringLiteral("回复视频上传失败。");
    return texts;
}

// The draft keeps the poll id as int; one that does not fit is no id.
std::optional<int> replyDraftVoteId(const std::optional<qint64>& id)
{
    // 2147483647 still passes, while 2147483648 and 0 give no id, so the cast below cannot
    // overflow.
    if (!id || *id < 1 || *id > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

} // namespace

std::shared_ptr<ReplyComposeViewModel> ReplyComposeViewModel::create(ReplyComposeServices services,
                                                                     bool allowVideo)
{
    // submit() calls shared_from_this(), which needs an object already owned by a shared pointer.
    return std::make_shared<ReplyComposeViewModel>(Token{}, std::move(services), allowVideo);
}

ReplyComposeViewModel::ReplyComposeViewModel(Token, ReplyComposeServices services, bool allowVideo)
    : m_publishService(std::move(services.publishService))
    , m_voteCreateService(std::move(services.voteCreateService))
    , m_allowVideo(allowVideo)
    , m_composer(std::make_unique<RichTextComposerController>(
          std::move(services.imagePicker), std::move(services.imageUploadService),
          std::move(services.videoUploadService), replyComposerTexts(),
          std::move(services.cropFolder)))
{
    connect(m_composer.get(), &ChangeNotifier::changed, this,
            &ReplyComposeViewModel::handleComposerChanged);
    // The connection reports only later changes, so the first draft is read by hand.
    deriveVoteDraft();
}

ReplyComposeViewModel::~ReplyComposeViewModel() = default;

void ReplyComposeViewModel::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Cut first, so that nothing the composer does from here on, a running send included, reaches
    // handleComposerChanged().
    disconnect(m_composer.get(), nullptr, this, nullptr);
    // A running send goes on with the composer, which goes when the send ends.
    if (!m_submitting) {
        m_composer->dispose();
    }
    ChangeNotifier::dispose();
}

// --- State ------------------------------------------------------------------------------------

bool ReplyComposeViewModel::hasPublishableContent() const
{
    return m_composer->hasPublishableContentExcludingVoteEmbeds();
}

bool ReplyComposeViewModel::hasUnsentContent() const
{
    return !m_submitting && m_composer->content().hasPublishableContent();
}

const std::optional<QString>& ReplyComposeViewModel::statusMessage() const
{
    return m_composer->statusMessage();
}

ReplyDraft ReplyComposeViewModel::draft() const
{
    return ReplyDraft::fromComposerContent(m_composer->content(), replyDraftVoteId(m_createdVoteId),
                                           m_voteDraft);
}

std::optional<PelorandVoteEmbedData> ReplyComposeViewModel::voteEmbedData() const
{
    return m_composer->voteEmbedData();
}

ComposerDocumentController& ReplyComposeViewModel::documentController() const
{
    return m_composer->controller();
}

void ReplyComposeViewModel::handleComposerChanged()
{
    // Comes before the notification, so listeners read a poll draft and id that match the
    // document.
    deriveVoteDraft();
    // A status about the draft that no longer holds goes: "nothing to send" once there is.
    if (!m_submitting && m_composer->statusMessage() == emptyDraftMessage &&
        hasPublishableContent()) {
        // Relies on the composer's change signal for the cleared status to run this handler again
        // and notify; on that pass the message no longer matches.
        m_composer->clearStatusMessage();
        return;
    }
    notifyListeners();
}

void ReplyComposeViewModel::deriveVoteDraft()
{
    const bool dropped = composer_vote_draft::sync(*m_composer, m_voteDraft, m_createdVoteId);
    // What the status said about the created poll no longer holds.
    if (dropped && !m_submitting && m_composer->statusMessage() &&
        m_composer->statusMessage()->startsWith(voteCreatedRetryPrefix)) {
        m_composer->clearStatusMessage();
    }
}

// --- The send ---------------------------------------------------------------------------------

QCoro::Task<bool> ReplyComposeViewModel::submit()
{
    // The send keeps the view model, the composer and the services until it ends.
    const std::shared_ptr<ReplyComposeViewModel> self = shared_from_this();
    if (m_submitting || isDisposed()) {
        co_return false;
    }
    // Edits that have not settled yet (a poll brought back by an undo) reach the poll draft.
    m_composer->flushPendingChanges();
    // A poll alone is refused, since poll embeds are left out of this test.
    if (!hasPublishableContent()) {
        m_composer->setStatusMessage(emptyDraftMessage);
        co_return false;
    }
    m_submitting = true;
    m_lastSendMessage.reset();
    notifyListeners();
    m_composer->clearStatusMessage();

    bool published = false;
    std::exception_ptr failure;
    try {
        // The created poll's draft carries its uploaded pictures; the document's does not.
        std::optional<ThreadVoteDraft> voteDraft = m_voteDraft;
        // A retry after a failed publish still has its id, for example 7, and skips the creation;
        // a missing id or one below 1 leads to a new poll.
        if (m_voteDraft && (!m_createdVoteId || *m_createdVoteId < 1)) {
            m_composer->setStatusMessage(creatingVoteMessage);
            auto creating = m_voteCreateService->createVote(*m_voteDraft);
            VoteCreationResult created = co_await std::move(creating);
            // Stored before publishing, so a failed publish leaves the id for the next attempt.
            // The local copy keeps the uploaded pictures even if a composer change during the send
            // re-derives m_voteDraft.
            m_voteDraft = created.draft;
            m_createdVoteId = created.voteId;
            voteDraft = std::move(created.draft);
        }

        // An export kept from an earlier attempt is discarded first, so the body is built for the
        // current poll id.
        m_composer->resetSubmitBuildCache();
        auto building = m_composer->buildSubmitExportedContentAsync(m_createdVoteId);
        const RichTextComposerContent content = co_await std::move(building);
        const ReplyDraft draft =
            ReplyDraft::fromComposerContent(content, replyDraftVoteId(m_createdVoteId),
                                            voteDraft ? voteDraft : m_voteDraft)
                .copyWith(thread_publish_service::formatReplySubmitContent(
                    content.bodyHtml.value_or(QString())));
        auto publishing = m_publishService->publishReply(draft);
        const ComposerSubmissionReceipt receipt = co_await std::move(publishing);
        m_lastSendMessage = receipt.message;
        published = true;
    } catch (...) {
        // A catch block cannot contain co_await, so the exception is kept and handled afterwards,
        // where endSend() is awaited for both outcomes.
        failure = std::current_exception();
    }

    if (failure) {
        m_lastSendMessage = reportFailure(failure);
    }
    auto ending = m_composer->endSend(published, isDisposed());
    co_await std::move(ending);
    // Cleared only after endSend(), so a second submit() is refused while the composer is still
    // finishing.
    m_submitting = false;
    notifyListeners();
    co_return published;
}

void ReplyComposeViewModel::tell(const QString& message)
{
    // After dispose() the sentence is not emitted, but reportFailure() still returns it for
    // lastSendMessage().
    if (!isDisposed()) {
        Q_EMIT messageRequested(message);
    }
}

// Rethrows the stored exception to pick the sentence by its type. The known types carry their own
// message; anything else is logged and gets the general sentence.
QString ReplyComposeViewModel::reportFailure(std::exception_ptr error)
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const ComposerImageUploadException& upload) {
        message = upload.message();
    } catch (const ComposerExportException& unwritten) {
        message = unwritten.message();
    } catch (const VoteCreateException& vote) {
        message = vote.message();
    } catch (const ReplyPublishException& publish) {
        message = publish.message();
        // With an id present only the publish failed. The prefix says that a retry reuses the
        // poll, and deriveVoteDraft() looks for the same prefix to withdraw the status once the
        // poll changes.
        if (m_createdVoteId) {
            m_composer->setStatusMessage(voteCreatedRetryPrefix + message);
        }
    } catch (...) {
        qWarning().noquote() << "Failed to send a reply:" << describeException(error);
        message = sendFailedMessage;
    }
    tell(message);
    return message;
}

// --- Forwarders -------------------------------------------------------------------------------

QCoro::Task<> ReplyComposeViewModel::addVideoAttachment()
{
    // The empty coroutine gives callers something to await, as in the allowed case.
    if (!m_allowVideo) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return m_composer->addVideoAttachment();
}
