/*
 * Holds the composer page's state and restores an existing thread into it. Each change in the
 * composer first brings the poll draft up to date and then notifies the page, so listeners read
 * matching values. A restore fetches the post, converts it on a worker thread and applies it back
 * here, provided the view model is still in use and no newer restore has started. The sending and
 * restoring flags both block publishing.
 */
#include "viewModels/composer/thread_compose_view_model.h"

#include "services/composer/thread_edit_page_service.h"
#include "services/composer/thread_edit_restore_service.h"
#include "services/composer/vote_create_service.h"
#include "utils/text_rules.h"
#include "utils/thread_title_mask_rules.h"
#include "viewModels/composer/composer_vote_draft_sync.h"
#include "viewModels/composer/rich_text_composer_controller.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace {

// The draft keeps ids as int; one that does not fit is no id (and a poll without its id is
// refused by the publisher instead of being sent with a wrong one).
std::optional<int> draftId(const std::optional<qint64>& id)
{
    // Zero and negative ids pass; 3000000000 is above the int maximum and gives none.
    if (!id || *id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

} // namespace

std::shared_ptr<ThreadComposeViewModel>
ThreadComposeViewModel::create(ThreadComposeServices services, std::optional<QString> routeEditTid)
{
    // make_shared needs a public constructor, while the private Token type keeps creation here.
    // The shared ownership is required: the restore uses weak_from_this() and the send
    // shared_from_this().
    return std::make_shared<ThreadComposeViewModel>(Token{}, std::move(services),
                                                    std::move(routeEditTid));
}

// The route id is trimmed but stays set even when blank: " 42 " becomes "42", while "  " becomes
// an empty string, which isEditMode() treats as a new thread.
ThreadComposeViewModel::ThreadComposeViewModel(Token, ThreadComposeServices services,
                                               std::optional<QString> routeEditTid)
    : m_threadPublishService(std::move(services.threadPublishService))
    , m_voteCreateService(std::move(services.voteCreateService))
    , m_editPageService(std::move(services.editPageService))
    , m_editNotices(services.editNotices)
    , m_routeEditTid(routeEditTid ? std::optional(text::trimmed(*routeEditTid)) : std::nullopt)
    , m_composer(std::make_unique<RichTextComposerController>(
          std::move(services.imagePicker), std::move(services.imageUploadService),
          std::move(services.videoUploadService), RichTextComposerTexts{},
          std::move(services.cropFolder)))
{
    connect(m_composer.get(), &ChangeNotifier::changed, this,
            &ThreadComposeViewModel::handleRichTextComposerChanged);
    // The connection only reports later changes, so the poll draft is read once for the starting
    // document.
    syncVoteDraftFromEmbed();
}

// Defined here, where RichTextComposerController is a complete type; the header only declares it,
// and the unique_ptr needs the full type to delete it.
ThreadComposeViewModel::~ThreadComposeViewModel() = default;

void ThreadComposeViewModel::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Cut first, so that changes the composer reports during its own disposal or the rest of a
    // send no longer reach this object.
    disconnect(m_composer.get(), nullptr, this, nullptr);
    // A running send goes on with the composer, which goes when the send ends.
    if (!m_publishing) {
        m_composer->dispose();
    }
    ChangeNotifier::dispose();
}

// --- State ------------------------------------------------------------------------------------

bool ThreadComposeViewModel::isEditMode() const
{
    // Once a restore has set its id, that one decides, even over the route's.
    const std::optional<QString>& tid = m_restoredTid ? m_restoredTid : m_routeEditTid;
    return tid && !text::trimmed(*tid).isEmpty();
}

bool ThreadComposeViewModel::canPublish() const
{
    // A restore blocks publishing too, since it is about to replace title and body.
    if (m_publishing || m_restoring || text::trimmed(m_title).isEmpty()) {
        return false;
    }
    // The first test leaves polls out, so the second lets a thread through whose body is nothing
    // but a poll.
    if (!m_composer->hasPublishableContentExcludingVoteEmbeds() && !m_composer->hasVoteEmbed()) {
        return false;
    }
    // An unfinished poll blocks the send even when the body has text.
    return !m_voteDraft || m_voteDraft->isReadyForSubmit();
}

QString ThreadComposeViewModel::submitTitle() const
{
    return buildThreadTitleForSubmission(m_title, m_spoiler);
}

RichTextThreadDraft ThreadComposeViewModel::richTextDraft() const
{
    return RichTextThreadDraft::fromComposerContent(m_composer->content(), draftId(m_createdVoteId),
                                                    m_restoredTid, submitTitle(),
                                                    draftId(m_topicId), m_voteDraft);
}

bool ThreadComposeViewModel::hasUnsentContent() const
{
    if (m_publishing) {
        return false;
    }
    const RichTextComposerContent& content = m_composer->content();
    // Compares with the restored thread by value, so an edit that is taken back counts as nothing
    // unsent: title "A" changed to "AB" gives true, and changed back to "A" gives false if flag
    // and body also match.
    if (m_restoredBaseline && m_restoredBaseline->title == m_title &&
        m_restoredBaseline->spoiler == m_spoiler &&
        m_restoredBaseline->delta == content.deltaJson) {
        return false;
    }
    return !text::trimmed(m_title).isEmpty() || content.hasPublishableContent();
}

std::optional<QString> ThreadComposeViewModel::statusMessage() const
{
    return m_composer->statusMessage() ? m_composer->statusMessage() : m_statusMessage;
}

std::optional<PelorandVoteEmbedData> ThreadComposeViewModel::voteEmbedData() const
{
    return m_composer->voteEmbedData();
}

ComposerDocumentController& ThreadComposeViewModel::richTextController() const
{
    return m_composer->controller();
}

// --- Title, status and the poll draft ----------------------------------------------------------

void ThreadComposeViewModel::updateTitle(const QString& title)
{
    // Listeners hear only of real changes, so a title field that writes its text back on a
    // notification does not start a loop.
    if (title != m_title) {
        m_title = title;
        notifyListeners();
    }
}

void ThreadComposeViewModel::updateSpoiler(bool spoiler)
{
    if (spoiler != m_spoiler) {
        m_spoiler = spoiler;
        notifyListeners();
    }
}

// Notifies by itself. Code that writes m_statusMessage directly has to call notifyListeners()
// afterwards, as the restore does.
void ThreadComposeViewModel::setStatusMessage(const std::optional<QString>& message)
{
    if (message != m_statusMessage) {
        m_statusMessage = message;
        notifyListeners();
    }
}

void ThreadComposeViewModel::handleRichTextComposerChanged()
{
    // Before the notification, because canPublish() reads the poll draft and listeners may ask it
    // at once.
    syncVoteDraftFromEmbed();
    notifyListeners();
}

void ThreadComposeViewModel::syncVoteDraftFromEmbed()
{
    // sync() stands first in the condition so that it runs during a send or a restore as well;
    // only the status reset is held back then, as those operations show their own messages.
    if (composer_vote_draft::sync(*m_composer, m_voteDraft, m_createdVoteId) && !m_publishing &&
        !m_restoring) {
        // What the status said about the created poll no longer holds.
        m_statusMessage.reset();
    }
}

// --- Restore ----------------------------------------------------------------------------------

QCoro::Task<> ThreadComposeViewModel::initialize(bool force)
{
    if (!isEditMode()) {
        co_return;
    }
    if (!force && m_pendingRestore) {
        // A copy, because the restore empties m_pendingRestore when it finishes, while this call
        // may still be waiting on it.
        const SharedTask<void> pending = *m_pendingRestore;
        co_await pending.get();
        co_return;
    }
    // Raised before the start, so an older restore still under way finds its number outdated and
    // drops its result.
    const quint64 generation = ++m_restoreGeneration;
    const SharedTask<void> restore(restoreInitialDraft(weak_from_this(), generation));
    // A restore that ended at once leaves no pending slot behind.
    if (!restore.isDone()) {
        // Such a restore has already run its own clearing, so a slot filled now would stay, and
        // later calls without force would wait on the old result instead of starting again.
        m_pendingRestore = restore;
    }
    co_await restore.get();
}

// Static and given a weak pointer, so that waiting for the network or the worker does not keep a
// closed page's view model alive.
QCoro::Task<>
ThreadComposeViewModel::restoreInitialDraft(std::weak_ptr<ThreadComposeViewModel> weak,
                                            quint64 generation)
{
    std::shared_ptr<ThreadComposeViewModel> self = weak.lock();
    if (!self) {
        co_return;
    }
    const QString tid = text::trimmed(self->m_routeEditTid.value_or(QString()));
    if (tid.isEmpty()) {
        co_return;
    }
    // Clears the slot only for the latest restore. If restore 2 has replaced restore 1, the slot
    // belongs to 2 and must stay.
    const auto finish = [generation](ThreadComposeViewModel& model) {
        if (model.m_restoreGeneration == generation) {
            model.m_pendingRestore.reset();
        }
    };
    if (!self->m_editPageService) {
        self->m_restoreError = editPageMissingMessage;
        self->m_statusMessage = editPageMissingMessage;
        self->notifyListeners();
        finish(*self);
        co_return;
    }
    // The service is held on its own, since the view model may be destroyed during the fetch.
    const std::shared_ptr<ThreadEditPageService> service = self->m_editPageService;
    self->m_restoring = true;
    self->m_restoreError.reset();
    self->m_statusMessage = restoringMessage;
    self->notifyListeners();
    // The page may close while the page loads: the view model is not kept for the answer.
    self.reset();

    std::optional<ThreadEditPostData> postData;
    std::optional<QString> failure;
    try {
        auto fetching = service->fetchEditPostData(tid);
        postData = co_await std::move(fetching);
    } catch (const ThreadEditPageException& error) {
        failure = error.message();
    } catch (...) {
        failure = restoreFailedMessage;
    }

    // The post's HTML goes back to the composer's document on a worker.
    std::optional<ThreadEditRestoreResult> restored;
    if (postData) {
        struct Restore {
            std::optional<ThreadEditRestoreResult> result;
            QString failure;
        };
        // The worker owns the post data and touches no view model state. Exceptions are turned
        // into a message inside the lambda, so the result carries either a document or a failure
        // text.
        auto restoring = QtConcurrent::run([data = std::move(*postData)]() -> Restore {
            try {
                return {ThreadEditRestoreService().restore(data), {}};
            } catch (const ThreadEditRestoreException& error) {
                return {std::nullopt, error.message()};
            } catch (...) {
                return {std::nullopt, restoreFailedMessage};
            }
        });
        Restore restore = co_await restoring;
        restored = std::move(restore.result);
        if (!restored) {
            failure = restore.failure;
        }
    }

    self = weak.lock();
    // An overtaken restore leaves m_restoring alone too, because the newer one has set it and will
    // clear it.
    if (!self || self->isDisposed() || self->m_restoreGeneration != generation) {
        co_return;
    }
    if (restored) {
        try {
            self->applyRestoreResult(*restored);
            self->m_statusMessage.reset();
        } catch (...) {
            failure = restoreFailedMessage;
        }
    }
    if (failure) {
        self->m_restoreError = failure;
        self->m_statusMessage = failure;
    }
    // Reset on success and failure, before the notification, so that listeners see publishing
    // allowed again.
    self->m_restoring = false;
    finish(*self);
    self->notifyListeners();
}

void ThreadComposeViewModel::applyRestoreResult(const ThreadEditRestoreResult& result)
{
    // The prefix becomes the flag and is taken off the title, otherwise submitTitle() would add it
    // a second time. "[剧透]A" is held as "A" with the flag set and is submitted as "[剧透]A".
    m_spoiler = hasSpoilerThreadTitlePrefix(result.title);
    m_title = m_spoiler ? removeSpoilerThreadTitlePrefix(result.title) : result.title;
    // Replacing the content derives the poll draft again and drops the created id; the restored
    // poll's own id is set after it.
    m_composer->replaceContent(result.content, true);
    m_restoredTid = result.tid;
    m_topicId = result.topicId;
    m_publishOptions = result.publishOptions;
    // With this id in place, saving an edit whose poll is unchanged does not create a new poll.
    m_createdVoteId = result.voteId;
    // Taken last and from the composer's own content, not from the result, so differences that
    // arise from reading the document in do not count as the user's edits.
    m_restoredBaseline = RestoredBaseline{m_title, m_spoiler, m_composer->content().deltaJson};
}

QCoro::Task<> ThreadComposeViewModel::cleanupCurrentVoteCropFiles()
{
    return m_composer->cleanupCurrentVoteCropFiles();
}

// --- Forwarders -------------------------------------------------------------------------------

std::optional<ComposerAttachment>
ThreadComposeViewModel::findRichTextAttachmentById(const QString& id) const
{
    return m_composer->findAttachmentById(id);
}

QCoro::Task<> ThreadComposeViewModel::pickAndInsertVideo()
{
    return m_composer->pickAndInsertVideoEmbed();
}
