/*
 * Sends the composer's content in stages: the poll first, since the body is built with its id,
 * then the body, then the publish. The poll's id and draft are kept in the view model's fields, so
 * a failed send can be repeated without creating the poll again. A failure in any stage is turned
 * into a ThreadPublishException, held until the composer has ended the send, and only then thrown
 * to the caller.
 */
#include "services/composer/composer_export_check.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_video_upload_service.h"
#include "services/composer/vote_create_service.h"
#include "services/thread/thread_edit_notices.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_view_model.h"

#include <limits>

// The send of the thread composer: poll, media and body, then the publish.

namespace {

const QString kComposeCreatingVoteMessage = QStringLiteral("正在创建投票并上传配图。");
const QString kComposeVoteCreatedSending = QStringLiteral("投票已创建，正在发送主贴。");
const QString kComposeVoteCreatedSaving = QStringLiteral("投票已创建，正在保存主贴修改。");
const QString kComposeVoteCreatedRetrySend = QStringLiteral("投票已创建，可直接重试主贴发送。");
const QString kComposeVoteCreatedRetrySave = QStringLiteral("投票已创建，可直接重试主贴保存。");
const QString kComposePublishFailed = QStringLiteral("主贴发布失败，请稍后再试。");
const QString kComposeSaveFailed = QStringLiteral("主贴保存失败，请稍后再试。");

// Only ids from 1 up to the int maximum pass: 0 and 2147483648 both give none, 2147483647 is kept.
std::optional<int> publishedVoteId(const std::optional<qint64>& id)
{
    if (!id || *id < 1 || *id > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

// Unlike the poll id, zero and negative values pass here; only a value outside the int range gives
// none.
std::optional<int> publishedTopicId(const std::optional<qint64>& id)
{
    if (!id || *id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

} // namespace

QCoro::Task<ComposerSubmissionReceipt>
ThreadComposeViewModel::publishCurrentDraft(ThreadPublishOptions options)
{
    // The send keeps the view model, and with it the composer, until it ends.
    const std::shared_ptr<ThreadComposeViewModel> self = shared_from_this();
    m_publishOptions = options;
    // Edits that have not settled yet (a poll brought back by an undo) reach the poll draft.
    m_composer->flushPendingChanges();
    // Checked after the flush, so a poll that has just come back counts. A refusal is thrown
    // before m_publishing is set, so there is nothing to undo.
    if (!canPublish()) {
        throw ThreadPublishException(notPublishableMessage);
    }
    m_publishing = true;
    m_statusMessage.reset();
    // statusMessage() prefers the composer's text, so it is cleared to let the send's own messages
    // show.
    m_composer->setStatusMessage(std::nullopt);
    notifyListeners();

    std::exception_ptr failure;
    std::optional<ComposerSubmissionReceipt> receipt;
    try {
        // A local copy, because a change in the document during the send can rewrite m_voteDraft.
        std::optional<ThreadVoteDraft> voteDraft = m_voteDraft;
        // An id of 1 or more left by an earlier failed send is used again, so a retry goes
        // straight to the body. Without an id, or with one such as 0, the poll is created.
        if (m_voteDraft && (!m_createdVoteId || *m_createdVoteId < 1)) {
            setStatusMessage(kComposeCreatingVoteMessage);
            auto creating = m_voteCreateService->createVote(*m_voteDraft);
            VoteCreationResult created = co_await std::move(creating);
            m_voteDraft = created.draft;
            m_createdVoteId = created.voteId;
            voteDraft = std::move(created.draft);
        }

        m_composer->resetSubmitBuildCache();
        auto building = m_composer->buildSubmitExportedContentAsync(m_createdVoteId);
        const RichTextComposerContent content = co_await std::move(building);
        const RichTextThreadDraft draft = RichTextThreadDraft::fromComposerContent(
            content, publishedVoteId(m_createdVoteId), m_restoredTid, submitTitle(),
            publishedTopicId(m_topicId), voteDraft ? voteDraft : m_voteDraft);

        if (m_createdVoteId) {
            setStatusMessage(isEditMode() ? kComposeVoteCreatedSaving : kComposeVoteCreatedSending);
        }
        auto publishing = m_threadPublishService->publishRichTextThread(draft, options);
        receipt = co_await std::move(publishing);
        m_composer->replaceContent(draft.composerContent(), false);
        m_statusMessage.reset();
        // What shows the thread shows the edit, whether or not the page is still open.
        if (draft.editThreadId && m_editNotices) {
            m_editNotices->announce(*draft.editThreadId, draft.title);
        }
    } catch (...) {
        // A handler cannot contain co_await, so the mapped exception is stored here and the ending
        // below runs for success and failure alike.
        failure = mapPublishFailure(std::current_exception(), isEditMode());
    }
    auto ending = m_composer->endSend(receipt.has_value(), isDisposed());
    co_await std::move(ending);
    // Cleared only after the composer has ended the send; until then canPublish() refuses a second
    // one.
    m_publishing = false;
    notifyListeners();
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Without a failure the try block ran to its end, so the receipt is set.
    co_return *receipt;
}

std::exception_ptr ThreadComposeViewModel::mapPublishFailure(std::exception_ptr error,
                                                             bool editMode)
{
    // Rethrowing inside the try lets the handlers sort the stored exception by its type.
    try {
        std::rethrow_exception(error);
    } catch (const ThreadVideoUploadException& upload) {
        return std::make_exception_ptr(ThreadPublishException(upload.message()));
    } catch (const ComposerImageUploadException& upload) {
        return std::make_exception_ptr(ThreadPublishException(upload.message()));
    } catch (const ComposerExportException& unwritten) {
        return std::make_exception_ptr(ThreadPublishException(unwritten.message()));
    } catch (const VoteCreateException& vote) {
        // Poll failures also go to the status line, replacing the message that the poll is being
        // created.
        setStatusMessage(vote.message());
        return std::make_exception_ptr(ThreadPublishException(vote.message()));
    } catch (const ThreadPublishException& publish) {
        // With the poll already created, the status says that the send can be repeated directly,
        // followed by the reason. The caller still gets the original exception, without that hint.
        if (m_createdVoteId) {
            setStatusMessage(
                (editMode ? kComposeVoteCreatedRetrySave : kComposeVoteCreatedRetrySend) +
                publish.message());
        }
        return error;
    } catch (...) {
        return std::make_exception_ptr(
            ThreadPublishException(editMode ? kComposeSaveFailed : kComposePublishFailed));
    }
}
