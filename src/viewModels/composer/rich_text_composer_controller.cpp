/*
 * Keeps a content snapshot (delta, attachments, exported body) in step with the live document
 * without serializing it at each key. A document change only marks the document as ahead and
 * restarts the settle timer; the snapshot is brought up to date by the next read or by the flush
 * when the timer fires. Listeners hear of edits in the flush, through a flag that remembers a
 * change already absorbed by a read. Replacing content and correcting the caret change the
 * document from inside, so guard flags control how the change handler answers them.
 */
#include "viewModels/composer/rich_text_composer_controller.h"

#include "models/composer/quill_draft_utils.h"
#include "models/composer/quill_embed_keys.h"
#include "services/composer/composer_image_picker_service.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/thread_video_upload_service.h"
#include "services/vote/vote_crop_temp_file_service.h"
#include "viewModels/composer/composer_attachment_derivation.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_scoped_flag.h"

#include <QDebug>
#include <QTextDocument>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

namespace {

// One sequence for every controller of the process.
std::atomic<quint64> g_composerIdSequence{0};

} // namespace

RichTextComposerController::RichTextComposerController(
    std::shared_ptr<ComposerImagePickerService> imagePicker,
    std::shared_ptr<ComposerImageUploadService> imageUploadService,
    std::shared_ptr<ThreadVideoUploadService> videoUploadService, Texts texts,
    std::optional<QString> cropFolder, QObject* parent)
    : ChangeNotifier(parent)
    , m_videoUploadService(std::move(videoUploadService))
    , m_imagePicker(std::move(imagePicker))
    , m_imageUploadService(std::move(imageUploadService))
    , m_dicePostProcessor(std::make_shared<const DiceRollDeltaPostProcessor>())
    , m_cropFolder(cropFolder ? *cropFolder : VoteCropTempFileService::cropFolder())
    , m_texts(std::move(texts))
    , m_controller(std::make_unique<ComposerDocumentController>())
{
    // Loaded before the changed signal is connected, so the initial document does not count as an
    // edit.
    documentFromDeltaJson(m_content.deltaJson);
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(kSettleInterval);
    connect(m_settleTimer, &QTimer::timeout, this,
            &RichTextComposerController::flushPendingChanges);
    connect(m_controller.get(), &ComposerDocumentController::changed, this,
            &RichTextComposerController::handleRichTextChanged);
}

RichTextComposerController::~RichTextComposerController() = default;

void RichTextComposerController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The last keys are read in: whatever is read from the content after this holds them.
    syncContent();
    m_settleTimer->stop();
    // No undo can bring a removed poll back now.
    deleteRetiredCropFiles();
    // Disconnected first, so the document controller's own disposal cannot come back through the
    // change handler.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    m_controller->dispose();
    ChangeNotifier::dispose();
}

QString RichTextComposerController::createComposerId(const QString& prefix)
{
    // The counter separates ids made within the same microsecond: prefix "image" at
    // 1700000000000000 gives image-1700000000000000-1, then image-1700000000000000-2.
    const quint64 sequence = ++g_composerIdSequence;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return prefix + QLatin1Char('-') + QString::number(qint64(micros)) + QLatin1Char('-') +
           QString::number(sequence);
}

// --- Document and listener -------------------------------------------------------------------

QuillDelta RichTextComposerController::serializeControllerDelta() const
{
    // The document controller hands out a copy of its own, never its document's objects.
    return m_controller->delta();
}

void RichTextComposerController::documentFromDeltaJson(const QuillDelta& delta)
{
    const auto atEnd = ComposerSelection::collapsed(std::numeric_limits<qsizetype>::max());
    try {
        m_controller->setDelta(delta, atEnd);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to load a composer document:" << error.what();
        m_controller->setDelta(QuillDelta::empty(), atEnd);
    }
}

void RichTextComposerController::handleRichTextChanged()
{
    // Set while replaceContent() loads a document whose content is already in m_content.
    if (m_suppressChangeHandling) {
        return;
    }
    if (normalizeCollapsedSelectionAroundBlockEmbeds()) {
        // The caret move ran this listener again, which took the change.
        return;
    }
    m_documentAhead = true;
    // Starting a running timer begins the interval again, so the flush follows a pause in the
    // typing; readers in between are served by syncContent().
    m_settleTimer->start();
}

// Takes a change in at once, without waiting for the timer. Marking the document as ahead makes
// the flush compare it even if no change signal came.
void RichTextComposerController::announceRichTextChange()
{
    if (isDisposed()) {
        return;
    }
    normalizeCollapsedSelectionAroundBlockEmbeds();
    m_documentAhead = true;
    flushPendingChanges();
}

void RichTextComposerController::flushPendingChanges()
{
    m_settleTimer->stop();
    syncContent();
    const bool statusDropped = dropStatusOfRemovedAttachment();
    // An earlier read may already have synced the change, so the flag, not the sync just made,
    // says whether listeners are still owed a call. It stands left of the || so that it is cleared
    // in either case, and both causes share one notification.
    if (std::exchange(m_contentUnannounced, false) || statusDropped) {
        notifyListeners();
    }
}

void RichTextComposerController::setAttachmentStatus(std::optional<QString> message,
                                                     std::optional<QString> attachmentId)
{
    m_statusMessage = std::move(message);
    m_statusAttachmentId = std::move(attachmentId);
}

bool RichTextComposerController::dropStatusOfRemovedAttachment()
{
    // A status tied to an attachment lives only as long as that attachment; one without an id is
    // left alone.
    if (!m_statusAttachmentId || findAttachmentById(*m_statusAttachmentId)) {
        return false;
    }
    m_statusAttachmentId.reset();
    m_statusMessage.reset();
    return true;
}

void RichTextComposerController::syncContent() const
{
    if (!m_documentAhead) {
        return;
    }
    m_documentAhead = false;
    QuillDelta delta = serializeControllerDelta();
    QList<ComposerAttachment> attachments = synchronizeAttachments(delta);
    // A moved caret, or an edit undone before the sync, ends here, so the exported body and the
    // submit snapshot are kept.
    if (delta == m_content.deltaJson && sameAttachments(attachments, m_content.attachments)) {
        return;
    }
    m_content.deltaJson = std::move(delta);
    m_content.attachments = std::move(attachments);
    // The body and the submit snapshot were made from the former content and no longer match it.
    m_content.bodyHtml.reset();
    m_submitBuildSnapshot.reset();
    m_contentUnannounced = true;
}

const RichTextComposerContent& RichTextComposerController::content() const
{
    syncContent();
    return m_content;
}

RichTextComposerContent& RichTextComposerController::editableContent()
{
    syncContent();
    return m_content;
}

bool RichTextComposerController::normalizeCollapsedSelectionAroundBlockEmbeds()
{
    // setSelection() below re-enters through the change handler; answering false there lets the
    // inner run mark the document as ahead instead of recursing.
    if (m_isNormalizingSelection) {
        return false;
    }
    const ComposerSelection selection = m_controller->selection();
    if (!selection.isCollapsed() || selection.start() < 0 || selection.end() < 0) {
        return false;
    }
    // The rule moves a caret only within two characters of a block embed: the characters
    // around the caret are all it reads.
    const qsizetype caret = selection.extent;
    const qsizetype length = m_controller->length();
    const QTextDocument* document = m_controller->document();
    bool nearEmbed = false;
    // For caret 5 this looks at characters 3 to 6, leaving out the document's last character.
    for (qsizetype at = std::max<qsizetype>(0, caret - 2);
         at <= caret + 1 && at < length - 1 && !nearEmbed; ++at) {
        nearEmbed = document->characterAt(int(at)) == QChar(QChar::ObjectReplacementCharacter);
    }
    if (!nearEmbed) {
        return false;
    }
    // Only this window is serialized, not the whole document. For caret 10 it spans 7 to 13 and
    // the caret becomes 3 inside it; an answer of 4 maps back to 11.
    const qsizetype from = std::max<qsizetype>(0, caret - 3);
    const qsizetype to = std::min(length, caret + 3);
    const QuillDelta window = m_controller->deltaBetween(from, to);
    QString text;
    // An embed takes one position in the document, so it gets one placeholder character here to
    // keep text and offsets aligned.
    for (const QuillOp& op : window.ops()) {
        text += op.isText() ? op.text() : QString(QChar(QChar::ObjectReplacementCharacter));
    }
    const std::optional<ComposerCollapsedSelection> answer =
        normalizedCollapsedSelectionForBlockEmbeds(
            window, text, ComposerSelection::collapsed(caret - from, selection.affinity));
    if (!answer) {
        return false;
    }
    const ComposerSelection moved =
        ComposerSelection::collapsed(answer->offset + from, answer->affinity);
    // True tells the change handler that it has already run again; a caret that does not move must
    // answer false, or the edit would go unmarked.
    if (moved == selection) {
        return false;
    }
    const ComposerScopedFlag normalizing(m_isNormalizingSelection);
    m_controller->setSelection(moved);
    return true;
}

QList<ComposerAttachment>
RichTextComposerController::synchronizeAttachments(const QuillDelta& delta) const
{
    return composer_attachment_derivation::synchronizeAttachments(
        delta, m_content.attachments, m_videosWithoutEmbed, &m_embedRecords);
}

bool RichTextComposerController::sameAttachments(const QList<ComposerAttachment>& a,
                                                 const QList<ComposerAttachment>& b)
{
    // Lists that differ as values still count as the same when their signatures match, so such a
    // difference alone does not make syncContent() replace the content.
    return a == b || composer_attachment_derivation::attachmentSignature(a) ==
                         composer_attachment_derivation::attachmentSignature(b);
}

bool RichTextComposerController::sameContent(const RichTextComposerContent& a,
                                             const RichTextComposerContent& b)
{
    // The operation lists are compared as JSON values, which spares writing a long document
    // out.
    return a.deltaJson == b.deltaJson && a.bodyHtml == b.bodyHtml &&
           sameAttachments(a.attachments, b.attachments);
}

void RichTextComposerController::setAttachments(QList<ComposerAttachment> attachments)
{
    // Edits still waiting in the document are taken in first, since the copy keeps the delta of
    // m_content.
    syncContent();
    m_content = m_content.copyWith({.attachments = std::move(attachments), .clearBodyHtml = true});
    m_submitBuildSnapshot.reset();
}

// --- Reading ---------------------------------------------------------------------------------

std::optional<PelorandVoteEmbedData> RichTextComposerController::voteEmbedData() const
{
    if (const std::optional<qsizetype> offset = findVoteEmbedOffset()) {
        return extractVoteEmbedDataAtOffset(*offset);
    }
    return std::nullopt;
}

bool RichTextComposerController::hasPublishableContentExcludingVoteEmbeds() const
{
    // One attachment is enough, even beside an otherwise empty text.
    return !isQuillDeltaMeaningfullyEmptyExcludingVoteEmbeds(content().deltaJson) ||
           !content().attachments.isEmpty();
}

std::optional<ComposerAttachment>
RichTextComposerController::findAttachmentById(const QString& id) const
{
    for (const ComposerAttachment& attachment : content().attachments) {
        if (attachment.id == id) {
            return attachment;
        }
    }
    return std::nullopt;
}

// --- Status and content ----------------------------------------------------------------------

void RichTextComposerController::setStatusMessage(const std::optional<QString>& message)
{
    if (isDisposed() || message == m_statusMessage) {
        return;
    }
    m_statusMessage = message;
    // A plain status belongs to no attachment, so a later removal must not drop it.
    m_statusAttachmentId.reset();
    notifyListeners();
}

void RichTextComposerController::replaceContent(const RichTextComposerContent& content,
                                                bool reloadDocument)
{
    // content() syncs first, so the comparison is with the latest edits and not an old snapshot.
    if (isDisposed() || sameContent(content, this->content())) {
        return;
    }
    // Pending edits belong to the replaced content: left marked, they would make the next sync
    // derive from the document over the new content. The notification below also covers any change
    // not yet announced.
    m_settleTimer->stop();
    m_documentAhead = false;
    m_contentUnannounced = false;
    m_content = content;
    m_videosWithoutEmbed.clear();
    m_submitBuildSnapshot.reset();
    if (reloadDocument) {
        // The document is loaded from the new content, so its change signal must not mark it as
        // ahead. The guard ends with this block, before listeners run and may edit.
        const ComposerScopedFlag suppressed(m_suppressChangeHandling);
        documentFromDeltaJson(content.deltaJson);
    }
    notifyListeners();
}
