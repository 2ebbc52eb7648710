#include "viewModels/composer/reply_compose_view_model.h"

#include "services/composer/composer_export_check.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_publish_service.h"
#include "services/composer/vote_create_service.h"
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
    if (!id || *id < 1 || *id > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

} // namespace

std::shared_ptr<ReplyComposeViewModel> ReplyComposeViewModel::create(ReplyComposeServices services,
                                                                     bool allowVideo)
{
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
    deriveVoteDraft();
}

ReplyComposeViewModel::~ReplyComposeViewModel() = default;

void ReplyComposeViewModel::dispose()
{
    if (isDisposed()) {
        return;
    }
    disconnect(m_composer.get(), nullptr, this, nullptr);
    m_composer->dispose();
    ChangeNotifier::dispose();
}

// --- State ------------------------------------------------------------------------------------

bool ReplyComposeViewModel::hasPublishableContent() const
{
    return m_composer->hasPublishableContentExcludingVoteEmbeds();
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
    deriveVoteDraft();
    notifyListeners();
}

void ReplyComposeViewModel::deriveVoteDraft()
{
    const std::optional<PelorandVoteEmbedData> embed = m_composer->voteEmbedData();
    std::optional<ThreadVoteDraft> next;
    if (embed) {
        next = ThreadVoteDraft::fromEmbedData(*embed);
    }
    const auto signature = [](const std::optional<ThreadVoteDraft>& draft) {
        return draft ? std::optional(draft->configurationSignature()) : std::nullopt;
    };
    if (signature(next) != signature(m_voteDraft)) {
        m_createdVoteId.reset();
    }
    m_voteDraft = std::move(next);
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
    if (!hasPublishableContent()) {
        m_composer->setStatusMessage(emptyDraftMessage);
        co_return false;
    }
    m_submitting = true;
    notifyListeners();
    m_composer->clearStatusMessage();

    bool published = false;
    std::exception_ptr failure;
    try {
        // The created poll's draft carries its uploaded pictures; the document's does not.
        std::optional<ThreadVoteDraft> voteDraft = m_voteDraft;
        if (m_voteDraft && (!m_createdVoteId || *m_createdVoteId < 1)) {
            m_composer->setStatusMessage(creatingVoteMessage);
            auto creating = m_voteCreateService->createVote(*m_voteDraft);
            VoteCreationResult created = co_await std::move(creating);
            m_voteDraft = created.draft;
            m_createdVoteId = created.voteId;
            voteDraft = std::move(created.draft);
        }

        m_composer->resetSubmitBuildCache();
        auto building = m_composer->buildSubmitExportedContentAsync(m_createdVoteId);
        const RichTextComposerContent content = co_await std::move(building);
        const ReplyDraft draft =
            ReplyDraft::fromComposerContent(content, replyDraftVoteId(m_createdVoteId),
                                            voteDraft ? voteDraft : m_voteDraft)
                .copyWith(thread_publish_service::formatReplySubmitContent(
                    content.bodyHtml.value_or(QString())));
        auto publishing = m_publishService->publishReply(draft);
        co_await std::move(publishing);
        published = true;
    } catch (...) {
        failure = std::current_exception();
    }

    if (published && !isDisposed()) {
        try {
            auto cleaning = m_composer->cleanupCurrentVoteCropFiles();
            co_await std::move(cleaning);
        } catch (...) {
            qWarning().noquote() << "Failed to delete the poll's crops:"
                                 << describeException(std::current_exception());
        }
    }
    if (failure && !isDisposed()) {
        reportFailure(failure);
    }
    m_submitting = false;
    notifyListeners();
    co_return published;
}

void ReplyComposeViewModel::tell(const QString& message)
{
    if (!isDisposed()) {
        Q_EMIT messageRequested(message);
    }
}

void ReplyComposeViewModel::reportFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ComposerImageUploadException& upload) {
        tell(upload.message());
    } catch (const ComposerExportException& unwritten) {
        tell(unwritten.message());
    } catch (const VoteCreateException& vote) {
        tell(vote.message());
    } catch (const ReplyPublishException& publish) {
        if (m_createdVoteId) {
            m_composer->setStatusMessage(voteCreatedRetryPrefix + publish.message());
        }
        tell(publish.message());
    } catch (...) {
        qWarning().noquote() << "Failed to send a reply:" << describeException(error);
        tell(sendFailedMessage);
    }
}

// --- Forwarders -------------------------------------------------------------------------------

QCoro::Task<> ReplyComposeViewModel::addVideoAttachment()
{
    if (!m_allowVideo) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return m_composer->addVideoAttachment();
}
