#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/quill_delta.h"
#include "models/composer/thread_draft.h"
#include "models/composer/thread_publish_options.h"
#include "models/composer/thread_vote_draft.h"
#include "services/composer/thread_publish_service.h"
#include "utils/change_notifier.h"
#include "utils/shared_task.h"
#include "viewModels/composer/composer_embed_actions.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ComposerDocumentController;
class ComposerImagePickerService;
class ComposerImageUploadService;
class RichTextComposerController;
class ThreadEditNotices;
class ThreadEditPageService;
class ThreadVideoUploadService;
struct ThreadEditRestoreResult;
class VoteCreateService;

// What a thread composer works with. Every service is given; the edit page service may be
// null (a restore then says the service is missing).
struct ThreadComposeServices {
    std::shared_ptr<ComposerImageUploadService> imageUploadService;
    std::shared_ptr<ThreadPublishService> threadPublishService;
    std::shared_ptr<ThreadEditPageService> editPageService;
    std::shared_ptr<ThreadVideoUploadService> videoUploadService;
    std::shared_ptr<VoteCreateService> voteCreateService;
    std::shared_ptr<ComposerImagePickerService> imagePicker;
    // Where the poll pictures' temporary crops live; none for the program's own folder.
    std::optional<QString> cropFolder;
    // Told of every saved edit; may be null.
    QPointer<ThreadEditNotices> editNotices;
};

// The state of the thread composer page, for a new thread and for the edit of one: the
// composer (document, attachments, its status text), the title and its spoiler flag, the poll
// draft read from the document's poll, the restore of an existing thread and the send.
//
// Owned through a shared pointer (create()): a running send holds the view model, and with it
// the composer, until it ends, so leaving the page never stops a send: a dispose() during a
// send keeps the composer (its uploads go on and are recorded) and disposes it when the send
// ends. After dispose() nothing is notified; a send that ends later still writes the fields, a
// restore that ends later is dropped, as is one overtaken by a newer restore.
//
// The created poll id belongs to the poll's configuration: whenever the configuration read
// from the document changes, the id is dropped and the next send creates a new poll.
class ThreadComposeViewModel final : public ChangeNotifier,
                                     public ComposerEmbedActions,
                                     public std::enable_shared_from_this<ThreadComposeViewModel> {
    Q_OBJECT

    struct Token {};

public:
    static inline const QString createPageTitle = QStringLiteral("发送主贴");
    static inline const QString editPageTitle = QStringLiteral("编辑主贴");
    static inline const QString createButtonLabel = QStringLiteral("发送主贴");
    static inline const QString editButtonLabel = QStringLiteral("保存修改");
    static inline const QString notPublishableMessage =
        QStringLiteral("当前草稿还不满足发布条件。");
    static inline const QString restoringMessage = QStringLiteral("正在恢复原帖内容。");
    static inline const QString restoreFailedMessage = QStringLiteral("原帖恢复失败，请稍后重试。");
    static inline const QString editPageMissingMessage =
        QStringLiteral("编辑页服务未配置，暂时无法恢复原帖内容。");

    // routeEditTid is the edit route's thread id (trimmed here); none for a new thread.
    static std::shared_ptr<ThreadComposeViewModel> create(ThreadComposeServices services,
                                                          std::optional<QString> routeEditTid);
    ThreadComposeViewModel(Token, ThreadComposeServices services,
                           std::optional<QString> routeEditTid);
    ~ThreadComposeViewModel() override;

    void dispose() override;

    // --- State --------------------------------------------------------------------------------

    bool isEditMode() const;
    QString pageTitle() const { return isEditMode() ? editPageTitle : createPageTitle; }
    QString publishButtonLabel() const
    {
        return isEditMode() ? editButtonLabel : createButtonLabel;
    }
    // Not busy, a title, something to send (or a poll), and a poll the forum would take.
    bool canPublish() const;
    // The title as published: with the spoiler flag, "[剧透]" in front.
    QString submitTitle() const;
    RichTextThreadDraft richTextDraft() const;
    // Closing now would lose writing: no send is running, and the title or the body holds
    // something (the draft's rule), which in edit mode differs from the restored thread.
    bool hasUnsentContent() const;
    // The composer's status text when it has one, else the view model's own.
    std::optional<QString> statusMessage() const;
    std::optional<PelorandVoteEmbedData> voteEmbedData() const;
    ComposerDocumentController& richTextController() const;
    RichTextComposerController& composer() const override { return *m_composer; }

    const QString& title() const { return m_title; }
    bool isSpoiler() const { return m_spoiler; }
    bool isPublishing() const { return m_publishing; }
    bool isRestoring() const { return m_restoring; }
    const std::optional<QString>& restoreError() const { return m_restoreError; }
    const std::optional<ThreadVoteDraft>& voteDraft() const { return m_voteDraft; }
    const std::optional<qint64>& createdVoteId() const { return m_createdVoteId; }
    const std::optional<QString>& restoredTid() const { return m_restoredTid; }
    const std::optional<qint64>& topicId() const { return m_topicId; }
    const ThreadPublishOptions& publishOptions() const { return m_publishOptions; }
    const std::optional<QString>& routeEditTid() const { return m_routeEditTid; }

    // --- Operations ---------------------------------------------------------------------------

    void updateTitle(const QString& title);
    void updateSpoiler(bool spoiler);

    // Starts the restore in edit mode; without force, a restore under way is shared.
    QCoro::Task<> initialize(bool force = false);
    // The retry of a failed restore.
    QCoro::Task<> reloadInitialEditDraft() { return initialize(true); }

    // Creates the poll when needed, uploads pending images, builds the body and publishes; after
    // a publish the poll's crops are deleted, and a saved edit is announced to the edit notices.
    // Fails with ThreadPublishException only. The options are kept for the next dialog, also when
    // the send is refused or fails.
    QCoro::Task<ComposerSubmissionReceipt> publishCurrentDraft(ThreadPublishOptions options);
    QCoro::Task<> cleanupCurrentVoteCropFiles();

    // --- Forwarded to the composer (with ComposerEmbedActions') --------------------------------

    std::optional<ComposerAttachment> findRichTextAttachmentById(const QString& id) const;
    QCoro::Task<> pickAndInsertVideo();

private:
    void handleRichTextComposerChanged();
    void syncVoteDraftFromEmbed();
    void setStatusMessage(const std::optional<QString>& message);
    void applyRestoreResult(const ThreadEditRestoreResult& result);
    static QCoro::Task<> restoreInitialDraft(std::weak_ptr<ThreadComposeViewModel> weak,
                                             quint64 generation);
    // A send's failure as the page shows it; sets the status line where the mapping says so.
    std::exception_ptr mapPublishFailure(std::exception_ptr error, bool editMode);

    std::shared_ptr<ThreadPublishService> m_threadPublishService;
    std::shared_ptr<VoteCreateService> m_voteCreateService;
    std::shared_ptr<ThreadEditPageService> m_editPageService;
    QPointer<ThreadEditNotices> m_editNotices;
    std::optional<QString> m_routeEditTid;
    std::unique_ptr<RichTextComposerController> m_composer;
    QString m_title;
    bool m_spoiler = false;
    bool m_publishing = false;
    bool m_restoring = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_restoreError;
    std::optional<ThreadVoteDraft> m_voteDraft;
    std::optional<qint64> m_createdVoteId;
    std::optional<QString> m_restoredTid;
    std::optional<qint64> m_topicId;
    ThreadPublishOptions m_publishOptions;
    std::optional<SharedTask<void>> m_pendingRestore;
    // The restored thread as the composer read it in; closing loses nothing while it is shown.
    struct RestoredBaseline {
        QString title;
        bool spoiler = false;
        QuillDelta delta;
    };
    std::optional<RestoredBaseline> m_restoredBaseline;
    // Counts the restores started; only the latest one applies its result.
    quint64 m_restoreGeneration = 0;
};
