#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/composer_normalized_rich_text_document.h"
#include "models/composer/composer_selection.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/picked_composer_image.h"
#include "models/composer/quill_delta.h"
#include "models/composer/rich_text_composer_content.h"
#include "utils/change_notifier.h"
#include "viewModels/composer/composer_attachment_derivation.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class ComposerDocumentController;
class ComposerImagePickerService;
class ComposerImageUploadService;
class DiceRollDeltaPostProcessor;
class QTimer;
class ThreadVideoUploadService;

// The texts of the screen that owns a composer controller; the defaults are the thread
// composer's.
struct RichTextComposerTexts {
    QString imageAttachmentLabelPrefix = QStringLiteral("图片");
    QString videoAttachmentLabel = QStringLiteral("视频草稿");
    QString videoUploadStartedMessage = QStringLiteral("正在模拟上传视频附件。");
    QString videoUploadReadyMessage = QStringLiteral("视频附件草稿已就绪。");
    QString videoUploadFailedMessage = QStringLiteral("视频附件上传失败。");
};

// The spine of a rich-text composer: owns the document controller the editor shows, the
// composer content {delta, attachments, body HTML}, the status text the screen shows and the
// cached submit build. Each compose screen makes one and disposes it with the screen.
//
// The attachment list follows the document: every image and video attachment belongs to a
// placeholder embed carrying its id, so inserting, deleting, undoing or pasting an embed adds
// or drops its attachment. The one exception is a video added without an embed (the reply
// sheet's), kept by id until it is removed, its pick is cancelled or the content is replaced.
//
// Listeners are told only when the delta or the attachment list really changed, or when an
// operation sets a new status text. A status about one attachment goes when it goes. The
// controller's own operations tell them at once; the editor's edits (typing, pasting, undoing) are
// told once a run of them settles (kSettleInterval after the last one) or at flushPendingChanges(),
// so that a keystroke does not write out a long document. Reading the content always gives the
// document as it is now. A collapsed caret is never left on a block embed's line: that rule runs on
// every change.
//
// Cards act on the embed they belong to: the operations that take an offset change nothing
// unless the character there is still an embed of that kind (and, when an instance id is
// given, that very embed). Picks and uploads are applied by attachment id; after dispose() a
// pick or upload that ends changes nothing.
class RichTextComposerController final : public ChangeNotifier {
    Q_OBJECT

public:
    using Texts = RichTextComposerTexts;

    static inline const QString imageAttachmentPrefix = QStringLiteral("image-attachment");
    static inline const QString videoAttachmentPrefix = QStringLiteral("video-attachment");
    static constexpr std::chrono::milliseconds assumedVideoDuration{42'000};
    static constexpr double initialVideoUploadProgress = 0.18;
    // How long the editor's edits must rest before the listeners are told about them.
    static constexpr std::chrono::milliseconds kSettleInterval{120};

    static inline const QString imagePickCanceledMessage = QStringLiteral("已取消选择图片。");
    static inline const QString imagePickFailedMessage =
        QStringLiteral("选择图片失败，请稍后再试。");
    static inline const QString imageAddedMessagePrefix = QStringLiteral("已添加图片：");
    static inline const QString voteImagePickCanceledMessage =
        QStringLiteral("已取消选择投票图片。");
    static inline const QString voteImagePickFailedMessage =
        QStringLiteral("选择投票图片失败，请稍后再试。");

    // The picker is always given (the screen hands in the device picker); the crop folder is
    // where the poll pictures' temporary crops live, none for the program's own.
    RichTextComposerController(std::shared_ptr<ComposerImagePickerService> imagePicker,
                               std::shared_ptr<ComposerImageUploadService> imageUploadService,
                               std::shared_ptr<ThreadVideoUploadService> videoUploadService,
                               Texts texts = {}, std::optional<QString> cropFolder = {},
                               QObject* parent = nullptr);
    ~RichTextComposerController() override;

    void dispose() override;

    // "<prefix>-<microseconds since the epoch>-<sequence>", the sequence shared by the process.
    static QString createComposerId(const QString& prefix);

    // --- State the screens read ---------------------------------------------------------------

    // The content, with the document's latest edits read in.
    const RichTextComposerContent& content() const;
    // Tells the listeners now about edits that have not settled yet.
    void flushPendingChanges();
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    // The document the editor and the toolbar work on; the controller keeps it.
    ComposerDocumentController& controller() const { return *m_controller; }
    const Texts& texts() const { return m_texts; }
    std::shared_ptr<ComposerImageUploadService> imageUploadService() const
    {
        return m_imageUploadService;
    }

    // The poll of the document: the first top-level poll embed decides; none when it does not
    // read. Polls inside notes do not count.
    std::optional<PelorandVoteEmbedData> voteEmbedData() const;
    bool hasVoteEmbed() const { return voteEmbedData().has_value(); }
    // Something to send besides polls: text or an embed, or an attachment.
    bool hasPublishableContentExcludingVoteEmbeds() const;
    std::optional<ComposerAttachment> findAttachmentById(const QString& id) const;

    // --- Status and cache ---------------------------------------------------------------------

    void setStatusMessage(const std::optional<QString>& message);
    void clearStatusMessage() { setStatusMessage(std::nullopt); }
    void resetSubmitBuildCache() { m_submitBuildSnapshot.reset(); }

    // Takes the content as it is (its attachments are not derived again) and, with
    // reloadDocument, loads its delta with the caret at the end. Nothing happens when the
    // content equals the current one.
    void replaceContent(const RichTextComposerContent& content, bool reloadDocument = true);

    // --- Block embeds -------------------------------------------------------------------------
    // Inserted over the selection on a line of their own, as one undoable step.

    void insertDividerEmbed();
    void insertDiceEmbed();
    void insertDetailsEmbed();

    // Replace the embed of that kind at offset with the record. An instance id other than 0
    // must be the embed's own. The embed keeps its instance id.
    void updateImagePlaceholderEmbed(qsizetype offset,
                                     const PelorandImagePlaceholderEmbedData& data,
                                     quint64 instanceId = 0);
    void updateCardLinkEmbed(qsizetype offset, const PelorandCardLinkEmbedData& data,
                             quint64 instanceId = 0);
    void updateDiceEmbed(qsizetype offset, const PelorandDiceEmbedData& data,
                         quint64 instanceId = 0);
    void updateDetailsEmbed(qsizetype offset, const PelorandDetailsEmbedData& data,
                            quint64 instanceId = 0);
    // Removes the embed at offset (a poll's crops once no undo can bring it back).
    void removeEmbed(qsizetype offset, quint64 instanceId = 0);

    // --- Poll ---------------------------------------------------------------------------------

    // The document holds at most one poll: replaces it, or inserts one. The crops of a poll that
    // was replaced or removed are kept while an undo can bring it back: they are deleted with
    // the current poll's after a send (cleanupCurrentVoteCropFiles) or, those no poll shows,
    // when the controller is disposed.
    void upsertVoteEmbed(const PelorandVoteEmbedData& data);
    void removeVoteEmbed();
    // The current poll's crops and those of the polls it replaced; a crop that cannot be
    // deleted is left to the sweep.
    QCoro::Task<> cleanupCurrentVoteCropFiles();
    // The end of a send: after a publish the poll's crops go; when the screen went during the
    // send (its view model kept the controller for it), the controller is disposed now.
    QCoro::Task<> endSend(bool published, bool screenGone);
    QCoro::Task<std::optional<PickedComposerImage>> pickImageForVoteOption();

    // --- Images -------------------------------------------------------------------------------

    QCoro::Task<> pickAndInsertImage();
    // The embed of a picked image for a note's body; adds no attachment and inserts nothing.
    QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> pickImageForDetailsEmbed();

    // --- Attachments and videos ---------------------------------------------------------------

    // Removes the attachment and every embed naming it, in notes too.
    void removeAttachment(const QString& id);
    // The video's file is chosen first (ThreadVideoUploadService::pickVideo): nothing shows the
    // video before, and a cancelled or refused pick only says why in the status line. Then:
    // a video without an embed, uploaded at once (the reply sheet's).
    QCoro::Task<> addVideoAttachment();
    // A video with its embed, uploaded at once (the thread composer's).
    QCoro::Task<> pickAndInsertVideoEmbed();

    // --- Submit build -------------------------------------------------------------------------

    static inline const QString videoAttachmentMissingMessage =
        QStringLiteral("当前视频附件已丢失，请重新插入后再试。");
    static inline const QString videoAttachmentFailedMessage =
        QStringLiteral("视频附件上传失败，请移除后重试。");
    static inline const QString videoAttachmentUploadingMessage =
        QStringLiteral("视频附件仍在上传，请稍候再发。");
    static inline const QString videoAttachmentWithoutAddressMessage =
        QStringLiteral("视频附件还未生成可用地址，请稍候再试。");
    static inline const QString imageUploadFailedMessage =
        QStringLiteral("图片上传失败，请稍后再试。");
    static inline const QString imagesUploadedMessage =
        QStringLiteral("图片已上传，正在生成发送内容。");

    // The content to publish: checks the videos, uploads the pending images one at a time, then
    // answers the content with the post HTML (dice rolled, media addresses written in). Fails
    // with ThreadVideoUploadException or ComposerImageUploadException, each with its sentence,
    // or with what the export raises. The poll id is the created poll's, if any.
    QCoro::Task<RichTextComposerContent>
    buildSubmitExportedContentAsync(std::optional<qint64> voteId);
    // Every video the document shows has an address; throws ThreadVideoUploadException.
    void prepareVideoAttachmentsForSubmit() const;
    // Uploads the referenced images without an address, in list order, telling the progress in
    // the status line; the first failure stops and throws ComposerImageUploadException.
    QCoro::Task<> prepareImageAttachmentsForSubmit();
    // The current content with the post HTML; the stored content is not changed. The same
    // content, attachments and poll id give the same HTML until the cache is reset.
    RichTextComposerContent buildSubmitExportedContent(std::optional<qint64> voteId);
    // The submit build's cache key: delta, attachments and poll id.
    static QString submitBuildCacheKey(const RichTextComposerContent& content,
                                       std::optional<qint64> voteId);

private:
    struct ImagePayload {
        ComposerAttachment attachment;
        PelorandImagePlaceholderEmbedData embed;
    };
    // The result of one submit build and the key it was built for.
    struct SubmitBuildSnapshot {
        QString cacheKey;
        ComposerNormalizedRichTextDocument document;
    };

    // --- Document and listener ----------------------------------------------------------------
    QuillDelta serializeControllerDelta() const;
    void documentFromDeltaJson(const QuillDelta& delta);
    // The document controller's listener: applies the caret rule and marks the content as
    // behind the document; the listeners are told when the edits settle.
    void handleRichTextChanged();
    // After one of the controller's own edits: reads the document in and tells the listeners
    // at once when the content changed.
    void announceRichTextChange();
    // Reads the document into the content when it changed since the last read; a changed
    // content is marked for the listeners.
    void syncContent() const;
    // The content to change, with the document's latest edits read in.
    RichTextComposerContent& editableContent();
    // Moves a collapsed caret off a block embed's line; true when it moved it. Reads the
    // document only when the caret is next to an embed.
    bool normalizeCollapsedSelectionAroundBlockEmbeds();
    QList<ComposerAttachment> synchronizeAttachments(const QuillDelta& delta) const;
    // Whether two attachment lists, or two contents, say the same.
    static bool sameAttachments(const QList<ComposerAttachment>& a,
                                const QList<ComposerAttachment>& b);
    static bool sameContent(const RichTextComposerContent& a, const RichTextComposerContent& b);
    // The content with a new attachment list and no body HTML; drops the submit build.
    void setAttachments(QList<ComposerAttachment> attachments);

    // --- Embed operations ---------------------------------------------------------------------
    void insertBlockEmbedWithLineBreaks(const QuillOp& embed);
    // Whether the character at offset is an embed under key (any key when empty) and, for an
    // instance id other than 0, that embed.
    bool holdsEmbed(qsizetype offset, const QString& key, quint64 instanceId) const;
    void replaceEmbed(qsizetype offset, const QuillOp& embed, quint64 instanceId = 0);
    void removeEmbedAtOffset(qsizetype offset, bool cleanupVoteCrops = true,
                             quint64 instanceId = 0);
    std::optional<qsizetype> findVoteEmbedOffset() const;
    std::optional<PelorandVoteEmbedData> extractVoteEmbedDataAtOffset(qsizetype offset) const;
    std::optional<qsizetype> findImagePlaceholderOffsetByAttachmentId(const QString& id) const;
    std::optional<qsizetype> findVideoPlaceholderOffsetByAttachmentId(const QString& id) const;
    void cleanupRemovedVoteCropFiles(const std::optional<PelorandVoteEmbedData>& newData,
                                     const std::optional<PelorandVoteEmbedData>& oldData);
    // Marks crops of a poll that left the document for deletion once no undo can bring it back.
    void retireCropFiles(const QStringList& paths);
    // Deletes the retired crops that the document's poll does not show.
    void deleteRetiredCropFiles();

    // --- Media --------------------------------------------------------------------------------
    // A status about one attachment (added, uploading, uploaded, failed): it goes once that
    // attachment has left the content. None for a status about no attachment in particular.
    void setAttachmentStatus(std::optional<QString> message, std::optional<QString> attachmentId);
    // Drops the status when the attachment it is about has gone; true when it did.
    bool dropStatusOfRemovedAttachment();
    // Picks an image; a failure or a cancel is said in the status line.
    QCoro::Task<std::optional<PickedComposerImage>>
    pickImageReporting(const char* action, QString failedMessage, QString canceledMessage);
    QCoro::Task<std::optional<ImagePayload>> pickImageAttachmentPayload();
    ImagePayload createImageAttachmentPayload(const PickedComposerImage& picked) const;
    void insertPickedImage(const ImagePayload& payload);
    ComposerAttachment createVideoAttachment() const;
    // A new video attachment with the file the user chose; none when the pick was cancelled or
    // refused, which the status line then says, or the controller went meanwhile.
    QCoro::Task<std::optional<ComposerAttachment>> pickVideoFile();
    void updateVideoPlaceholderEmbed(const ComposerAttachment& uploaded);
    // Replaces every attachment with the same id; nothing when none has it.
    void replaceAttachmentForSubmit(const ComposerAttachment& attachment, bool notify = true);
    // The attachment of the list with the id marked failed with the message.
    void markVideoFailed(const ComposerAttachment& attachment, const QString& message);

    // --- Submit build -------------------------------------------------------------------------
    const SubmitBuildSnapshot& buildSubmitSnapshotForContent(const RichTextComposerContent& content,
                                                             std::optional<qint64> voteId);
    // The same medium in a new state; the remote address kept unless given, no signed address.
    static ComposerAttachment rebuildAttachment(const ComposerAttachment& attachment,
                                                ComposerUploadState state, double progress,
                                                std::optional<QString> errorMessage = {},
                                                std::optional<QString> remoteUrl = {});

    std::shared_ptr<ThreadVideoUploadService> m_videoUploadService;
    std::shared_ptr<ComposerImagePickerService> m_imagePicker;
    std::shared_ptr<ComposerImageUploadService> m_imageUploadService;
    std::shared_ptr<const DiceRollDeltaPostProcessor> m_dicePostProcessor;
    QString m_cropFolder;
    Texts m_texts;
    // Read from the document lazily: m_documentAhead says the document changed since.
    mutable RichTextComposerContent m_content = RichTextComposerContent::empty();
    mutable bool m_documentAhead = false;
    // The content changed since the listeners were last told.
    mutable bool m_contentUnannounced = false;
    QTimer* m_settleTimer = nullptr;
    std::optional<QString> m_statusMessage;
    // The attachment the status is about, if it is about one.
    std::optional<QString> m_statusAttachmentId;
    // Set around the controller's own multi-step edits: the listener returns at once.
    bool m_suppressChangeHandling = false;
    bool m_isNormalizingSelection = false;
    // Videos added without an embed, kept until removed, cancelled or replaced.
    QSet<QString> m_videosWithoutEmbed;
    // Crops of polls that left the document, kept for an undo.
    QStringList m_retiredCropPaths;
    mutable std::optional<SubmitBuildSnapshot> m_submitBuildSnapshot;
    // Embed records read by the derivation, kept for the next change.
    mutable composer_attachment_derivation::EmbedRecordCache m_embedRecords;
    std::unique_ptr<ComposerDocumentController> m_controller;
};
