#pragma once

#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/thread_draft.h"
#include "models/composer/thread_vote_draft.h"
#include "utils/change_notifier.h"
#include "viewModels/composer/composer_embed_actions.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ComposerDocumentController;
class ComposerImagePickerService;
class ComposerImageUploadService;
class RichTextComposerController;
class ThreadPublishService;
class ThreadVideoUploadService;
class VoteCreateService;

// What a reply composer works with, every service given (the stand-bys where the forum's
// cannot be built).
struct ReplyComposeServices {
    std::shared_ptr<ThreadPublishService> publishService;
    std::shared_ptr<VoteCreateService> voteCreateService;
    std::shared_ptr<ThreadVideoUploadService> videoUploadService;
    std::shared_ptr<ComposerImageUploadService> imageUploadService;
    std::shared_ptr<ComposerImagePickerService> imagePicker;
    // Where the poll pictures' temporary crops live; none for the program's own folder.
    std::optional<QString> cropFolder;
};

// The state of the reply composer sheet: its composer (document, attachments, status text)
// with the reply's texts, the poll draft read from the document, the created poll's id and the
// send.
//
// Owned through a shared pointer (create()): a running send holds the view model, and with it
// the composer and its services, until it ends, so closing the sheet never breaks a send: a
// dispose() during a send keeps the composer (its uploads go on and are recorded) and disposes
// it when the send ends. After dispose() nothing is notified and no message is asked for; the
// end of a send that outlived its sheet is read from lastSendMessage().
//
// The created poll id belongs to the poll's configuration: whenever the configuration read
// from the document changes (or the poll goes), the id is dropped and the next send creates a
// new poll; a failed publish keeps it, so a retry sends the same poll.
class ReplyComposeViewModel final : public ChangeNotifier,
                                    public ComposerEmbedActions,
                                    public std::enable_shared_from_this<ReplyComposeViewModel> {
    Q_OBJECT

    struct Token {};

public:
    static inline const QString title = QStringLiteral("发送回复");
    static inline const QString sendLabel = QStringLiteral("发送");
    static inline const QString placeholder = QStringLiteral("写下你的回复");
    static inline const QString panelTitle = QStringLiteral("附件与状态");
    static inline const QString panelDescriptionWithVideo =
        QStringLiteral("已选择的图片会在发送前自动上传，视频会先上传并把远端地址写入回复。");
    static inline const QString panelDescription =
        QStringLiteral("已选择的图片会在发送前自动上传。");
    static inline const QString readyText = QStringLiteral("草稿可发送");
    static inline const QString notReadyText =
        QStringLiteral("请先输入正文、插入折叠说明/图片，或添加视频附件");
    static inline const QString emptyDraftMessage = QStringLiteral("回复草稿还没有可发送内容。");
    static inline const QString creatingVoteMessage = QStringLiteral("正在创建投票并上传配图。");
    static inline const QString voteCreatedRetryPrefix =
        QStringLiteral("投票已创建，可直接重试回复发送。");
    static inline const QString sendFailedMessage = QStringLiteral("回复草稿发送失败。");

    static std::shared_ptr<ReplyComposeViewModel> create(ReplyComposeServices services,
                                                         bool allowVideo);
    ReplyComposeViewModel(Token, ReplyComposeServices services, bool allowVideo);
    ~ReplyComposeViewModel() override;

    void dispose() override;

    // --- State --------------------------------------------------------------------------------

    bool allowVideo() const { return m_allowVideo; }
    bool isSubmitting() const { return m_submitting; }
    // Something to send besides a poll.
    bool hasPublishableContent() const;
    // Closing now would lose writing: no send is running and the reply holds something (the
    // draft's rule, a poll included).
    bool hasUnsentContent() const;
    QString readinessText() const { return hasPublishableContent() ? readyText : notReadyText; }
    QString panelDescriptionText() const
    {
        return m_allowVideo ? panelDescriptionWithVideo : panelDescription;
    }
    const std::optional<QString>& statusMessage() const;
    // The reply as it stands, with the created poll and its draft.
    ReplyDraft draft() const;
    const std::optional<ThreadVoteDraft>& voteDraft() const { return m_voteDraft; }
    const std::optional<qint64>& createdVoteId() const { return m_createdVoteId; }
    std::optional<PelorandVoteEmbedData> voteEmbedData() const;
    RichTextComposerController& composer() const override { return *m_composer; }
    ComposerDocumentController& documentController() const;

    // --- The send -----------------------------------------------------------------------------

    // Creates the poll when it has no id yet, uploads the pending images, builds the body and
    // publishes the reply. True once published; false when refused (nothing to send, a send
    // already running) or failed, the failure said in the status line and through
    // messageRequested. The poll's crops are deleted after a publish, unless disposed by then.
    QCoro::Task<bool> submit();
    // How the last send ended, in a sentence: the forum's receipt after a publish, the failure's
    // sentence otherwise; none while a send runs or before the first.
    const std::optional<QString>& lastSendMessage() const { return m_lastSendMessage; }

    // --- Forwarded to the composer (with ComposerEmbedActions') --------------------------------

    // Only when videos are allowed.
    QCoro::Task<> addVideoAttachment();

Q_SIGNALS:
    // A sentence for a snack bar of the sheet.
    void messageRequested(const QString& message);

private:
    void handleComposerChanged();
    void deriveVoteDraft();
    void tell(const QString& message);
    // The failure's sentences: the status line and the snack bar; answers the snack bar's.
    QString reportFailure(std::exception_ptr error);

    std::shared_ptr<ThreadPublishService> m_publishService;
    std::shared_ptr<VoteCreateService> m_voteCreateService;
    bool m_allowVideo;
    std::unique_ptr<RichTextComposerController> m_composer;
    bool m_submitting = false;
    std::optional<ThreadVoteDraft> m_voteDraft;
    std::optional<qint64> m_createdVoteId;
    std::optional<QString> m_lastSendMessage;
};
