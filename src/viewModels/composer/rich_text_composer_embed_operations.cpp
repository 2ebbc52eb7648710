// The composer controller's operations on block embeds: placing them, rewriting and removing
// them, the poll and its crop files, and removing an attachment with its embeds.
#include "viewModels/composer/rich_text_composer_controller.h"

#include "viewModels/composer/composer_block_embed_insertion.h"

#include "models/composer/quill_embed_keys.h"
#include "services/vote/vote_crop_temp_file_service.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_attachment_derivation.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_scoped_flag.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

namespace keys = quill_embed_keys;

// The pointer aims into the op's own insert value, so it must not outlive the op or a change to
// it. Text ops and embeds under another key both give nullptr.
const Json* embedValueUnder(const QuillOp& op, QLatin1StringView key)
{
    if (!op.isEmbed()) {
        return nullptr;
    }
    const auto it = op.insert().find(json::toStd(QString(key)));
    return it == op.insert().end() ? nullptr : &*it;
}

// Three cases end in the same empty answer: a text op, an embed under another key, and a record
// that fromJsonString rejects by throwing. Callers therefore treat an unreadable embed as if it
// were not there, and no parse exception leaves this function.
template <typename Record>
std::optional<Record> decodeEmbed(const QuillOp& op, QLatin1StringView key)
{
    const Json* value = embedValueUnder(op, key);
    if (!value) {
        return std::nullopt;
    }
    try {
        return Record::fromJsonString(json::textForm(*value));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The first top-level embed under key whose record matches.
template <typename Record, typename Match>
std::optional<qsizetype> findTopLevel(const QuillDelta& delta, QLatin1StringView key, Match match)
{
    // The offset is the document position where the current op starts, summed from the lengths of
    // the ops before it. With the text "ab\n" followed by an embed, the embed is found at offset
    // 3.
    qsizetype offset = 0;
    for (const QuillOp& op : delta.ops()) {
        // An embed under the key whose record does not read, or does not match, is passed over and
        // the search goes on behind it.
        if (embedValueUnder(op, key)) {
            if (const std::optional<Record> record = decodeEmbed<Record>(op, key);
                record && match(*record)) {
                return offset;
            }
        }
        offset += op.length();
    }
    return std::nullopt;
}

// Looks at the op itself and not into note bodies: a details embed gives false here even when its
// body names the attachment. Those bodies are handled by strippedDetails, so callers have to try
// both.
bool namesAttachment(const QuillOp& op, const QString& id)
{
    if (const auto image =
            decodeEmbed<PelorandImagePlaceholderEmbedData>(op, keys::kImagePlaceholder)) {
        return image->attachmentId == id;
    }
    if (const auto video =
            decodeEmbed<PelorandVideoPlaceholderEmbedData>(op, keys::kVideoPlaceholder)) {
        return video->attachmentId == id;
    }
    return false;
}

// Declared ahead because strippedBody and strippedDetails call each other, one level of notes per
// round.
std::optional<QuillOp> strippedDetails(const QuillOp& op, const QString& id, int depth);

// The body without the placeholders naming the attachment, down to the depth the attachments
// are derived from; none when nothing was dropped.
std::optional<QuillDelta> strippedBody(const QuillDelta& body, const QString& id, int depth)
{
    // Tells a body that lost something from one that was merely copied, so that notes without the
    // attachment are not rewritten.
    bool changed = false;
    QuillDelta result;
    for (const QuillOp& op : body.ops()) {
        if (namesAttachment(op, id)) {
            changed = true;
            continue;
        }
        // The depth passed is that of the body being read; strippedDetails adds the one for the
        // nested note's body.
        if (std::optional<QuillOp> details = strippedDetails(op, id, depth)) {
            changed = true;
            result.append(std::move(*details));
            continue;
        }
        result.append(op);
    }
    if (!changed) {
        return std::nullopt;
    }
    // A Quill document closes with a line break, and dropping placeholders can leave nothing at
    // all. A body that held just the placeholder becomes a single "\n" and not an empty delta.
    if (result.isEmpty() || result.ops().back().insert() != Json("\n")) {
        result.append(QuillOp::text(QStringLiteral("\n")));
    }
    return result;
}

// A note (whose body lies at depth + 1) with the attachment's placeholders stripped from its
// body; none when it is no readable note or nothing was dropped.
std::optional<QuillOp> strippedDetails(const QuillOp& op, const QString& id, int depth)
{
    // Ends the recursion at the same depth as the attachment derivation. removeAttachment starts
    // with depth 0, so a top-level note has its body at depth 1 and a note inside it at depth 2; a
    // body beyond kMaxDepth is left as it is.
    if (depth + 1 > composer_attachment_derivation::kMaxDepth) {
        return std::nullopt;
    }
    const auto details = decodeEmbed<PelorandDetailsEmbedData>(op, keys::kDetails);
    if (!details) {
        return std::nullopt;
    }
    // An empty answer travels up unchanged through nested notes, so a note is rebuilt when its own
    // body or one somewhere below it lost a placeholder.
    std::optional<QuillDelta> body = strippedBody(details->bodyDeltaJson, id, depth + 1);
    if (!body) {
        return std::nullopt;
    }
    const PelorandDetailsEmbedData changed = details->copyWith({.bodyDeltaJson = std::move(*body)});
    // The op's attributes are carried over, since the rebuilt op would otherwise lose the
    // formatting of the old one.
    return QuillOp::embed(QString(keys::kDetails), json::toStd(changed.toJsonString()),
                          op.attributes());
}

// Filters what may be deleted from disk: an option's picture counts if its trimmed address is a
// managed crop path, so other addresses drop out here. Two options sharing a crop give one entry,
// and no poll gives an empty list.
QStringList managedVoteCropPaths(const std::optional<PelorandVoteEmbedData>& data)
{
    QStringList paths;
    if (!data) {
        return paths;
    }
    for (const PelorandVoteOptionEmbedData& option : data->options) {
        if (!option.imageUrl) {
            continue;
        }
        const QString path = text::trimmed(*option.imageUrl);
        if (VoteCropTempFileService::isManagedCropPath(path) && !paths.contains(path)) {
            paths.append(path);
        }
    }
    return paths;
}

} // namespace

// --- Placement ------------------------------------------------------------------------------

void RichTextComposerController::insertBlockEmbedWithLineBreaks(const QuillOp& embed)
{
    if (isDisposed()) {
        return;
    }
    {
        // The flag is up for the edits alone. The inner block ends before announceRichTextChange,
        // so the intermediate states go by unheard and the finished document is announced once
        // with the flag down again.
        const ComposerScopedFlag suppressed(m_suppressChangeHandling);
        composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(*m_controller, embed);
    }
    announceRichTextChange();
}

void RichTextComposerController::insertDividerEmbed()
{
    // The divider's value is the plain string "hr"; the other embeds carry a serialized record.
    insertBlockEmbedWithLineBreaks(QuillOp::embed(QString(keys::kDivider), "hr"));
}

void RichTextComposerController::insertDiceEmbed()
{
    insertBlockEmbedWithLineBreaks(QuillOp::embed(
        QString(keys::kDice), json::toStd(PelorandDiceEmbedData::initial().toJsonString())));
}

void RichTextComposerController::insertDetailsEmbed()
{
    insertBlockEmbedWithLineBreaks(QuillOp::embed(
        QString(keys::kDetails), json::toStd(PelorandDetailsEmbedData::initial().toJsonString())));
}

// --- Rewriting and removing ------------------------------------------------------------------

bool RichTextComposerController::holdsEmbed(qsizetype offset, const QString& key,
                                            quint64 instanceId) const
{
    // Checks against the live document, because a card may hold an offset from before an edit. If
    // a card at offset 5 moves to 6 when a character is typed before it, a call with 5 meets a
    // different character and is refused; the instance id also catches another embed of the same
    // kind that now sits there.
    const std::optional<ComposerEmbed> embed = m_controller->embedAt(offset);
    return embed && (key.isEmpty() || embed->key == key) &&
           (instanceId == 0 || embed->instanceId == instanceId);
}

void RichTextComposerController::replaceEmbed(qsizetype offset, const QuillOp& embed,
                                              quint64 instanceId)
{
    // The key comes from the replacement, so a dice record cannot overwrite a poll or a note: a
    // mismatch leaves the document untouched.
    if (isDisposed() || !holdsEmbed(offset, embed.embedKey(), instanceId)) {
        return;
    }
    {
        const ComposerScopedFlag suppressed(m_suppressChangeHandling);
        // An embed takes up one character, so offset + 1 puts the caret just behind it: an embed
        // at 7 leaves the caret at 8.
        m_controller->replaceEmbed(offset, embed, ComposerSelection::collapsed(offset + 1));
    }
    announceRichTextChange();
}

void RichTextComposerController::removeEmbedAtOffset(qsizetype offset, bool cleanupVoteCrops,
                                                     quint64 instanceId)
{
    // The empty key accepts an embed of whatever kind; the instance id, if given, is then the sole
    // further check.
    if (isDisposed() || !holdsEmbed(offset, QString(), instanceId)) {
        return;
    }
    // Has to run before the edit, since the poll's record is read from the document and is gone
    // afterwards. For an embed that is no poll the extraction gives nothing and no path is
    // retired. The files themselves stay for now, because an undo may need them.
    if (cleanupVoteCrops) {
        retireCropFiles(managedVoteCropPaths(extractVoteEmbedDataAtOffset(offset)));
    }
    {
        const ComposerScopedFlag suppressed(m_suppressChangeHandling);
        m_controller->replace(offset, 1, QString(), ComposerSelection::collapsed(offset));
    }
    announceRichTextChange();
}

void RichTextComposerController::updateImagePlaceholderEmbed(
    qsizetype offset, const PelorandImagePlaceholderEmbedData& data, quint64 instanceId)
{
    replaceEmbed(offset,
                 QuillOp::embed(QString(keys::kImagePlaceholder), json::toStd(data.toJsonString())),
                 instanceId);
}

void RichTextComposerController::updateCardLinkEmbed(qsizetype offset,
                                                     const PelorandCardLinkEmbedData& data,
                                                     quint64 instanceId)
{
    replaceEmbed(offset, QuillOp::embed(QString(keys::kCardLink), json::toStd(data.toJsonString())),
                 instanceId);
}

void RichTextComposerController::updateDiceEmbed(qsizetype offset,
                                                 const PelorandDiceEmbedData& data,
                                                 quint64 instanceId)
{
    replaceEmbed(offset, QuillOp::embed(QString(keys::kDice), json::toStd(data.toJsonString())),
                 instanceId);
}

void RichTextComposerController::updateDetailsEmbed(qsizetype offset,
                                                    const PelorandDetailsEmbedData& data,
                                                    quint64 instanceId)
{
    replaceEmbed(offset, QuillOp::embed(QString(keys::kDetails), json::toStd(data.toJsonString())),
                 instanceId);
}

void RichTextComposerController::removeEmbed(qsizetype offset, quint64 instanceId)
{
    // Asks for the crops to be retired too, which has an effect just when the embed is a readable
    // poll.
    removeEmbedAtOffset(offset, true, instanceId);
}

// --- Finding ---------------------------------------------------------------------------------

std::optional<qsizetype> RichTextComposerController::findVoteEmbedOffset() const
{
    // Asked on every change of the document: found by the characters' keys, without writing
    // the document out.
    return m_controller->firstEmbedOffset(keys::kVotePlaceholder);
}

std::optional<PelorandVoteEmbedData>
RichTextComposerController::extractVoteEmbedDataAtOffset(qsizetype offset) const
{
    // Reads the one embed at the offset without serializing the whole document.
    const std::optional<ComposerEmbed> embed = m_controller->embedAt(offset);
    if (!embed || embed->key != keys::kVotePlaceholder) {
        return std::nullopt;
    }
    try {
        return PelorandVoteEmbedData::fromJsonString(json::textForm(embed->value));
    } catch (const std::exception&) {
        // A poll that does not read counts as no poll, so its crops cannot be learned and are not
        // retired.
        return std::nullopt;
    }
}

std::optional<qsizetype>
RichTextComposerController::findImagePlaceholderOffsetByAttachmentId(const QString& id) const
{
    // Writes the document out and walks its top level; a placeholder inside a note's body is not
    // found this way.
    return findTopLevel<PelorandImagePlaceholderEmbedData>(
        serializeControllerDelta(), keys::kImagePlaceholder,
        [&id](const PelorandImagePlaceholderEmbedData& record) {
            return record.attachmentId == id;
        });
}

std::optional<qsizetype>
RichTextComposerController::findVideoPlaceholderOffsetByAttachmentId(const QString& id) const
{
    return findTopLevel<PelorandVideoPlaceholderEmbedData>(
        serializeControllerDelta(), keys::kVideoPlaceholder,
        [&id](const PelorandVideoPlaceholderEmbedData& record) {
            return record.attachmentId == id;
        });
}

// --- Poll ------------------------------------------------------------------------------------

void RichTextComposerController::retireCropFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        // The same crop can be retired repeatedly, for instance when a poll is removed, restored
        // by an undo and removed again.
        if (!m_retiredCropPaths.contains(path)) {
            m_retiredCropPaths.append(path);
        }
    }
}

void RichTextComposerController::deleteRetiredCropFiles()
{
    // Those the document's poll still shows (an undo brought them back) stay.
    const QStringList shown = managedVoteCropPaths(voteEmbedData());
    QStringList paths;
    for (const QString& path : std::as_const(m_retiredCropPaths)) {
        if (!shown.contains(path)) {
            paths.append(path);
        }
    }
    // The list is emptied even of crops that stay. With a and b retired and the poll showing b, a
    // is deleted, b remains on disk, and b must be retired again before a later call considers it.
    m_retiredCropPaths.clear();
    if (paths.isEmpty()) {
        return;
    }
    // This method is no coroutine and cannot await the deletion, so the task is handed to detach.
    detach(VoteCropTempFileService::deleteFiles(m_cropFolder, std::move(paths)), nullptr,
           QStringLiteral("delete poll picture crops"));
}

void RichTextComposerController::cleanupRemovedVoteCropFiles(
    const std::optional<PelorandVoteEmbedData>& newData,
    const std::optional<PelorandVoteEmbedData>& oldData)
{
    // Retires what the old poll used and the new one does not: old crops a and b with new crops b
    // and c retire a. Either side may be empty, so a first poll retires nothing.
    const QStringList kept = managedVoteCropPaths(newData);
    QStringList removed;
    for (const QString& path : managedVoteCropPaths(oldData)) {
        if (!kept.contains(path)) {
            removed.append(path);
        }
    }
    retireCropFiles(removed);
}

void RichTextComposerController::upsertVoteEmbed(const PelorandVoteEmbedData& data)
{
    if (isDisposed()) {
        return;
    }
    // Must come before the edit, while the document still holds the old poll to compare with.
    cleanupRemovedVoteCropFiles(data, voteEmbedData());
    const QuillOp embed =
        QuillOp::embed(QString(keys::kVotePlaceholder), json::toStd(data.toJsonString()));
    // The offset goes by the embed's key, not by its record, so a poll that does not read is
    // overwritten instead of getting a second one beside it.
    if (const std::optional<qsizetype> offset = findVoteEmbedOffset()) {
        replaceEmbed(*offset, embed);
    } else {
        insertBlockEmbedWithLineBreaks(embed);
    }
}

void RichTextComposerController::removeVoteEmbed()
{
    if (isDisposed()) {
        return;
    }
    const std::optional<qsizetype> offset = findVoteEmbedOffset();
    if (!offset) {
        return;
    }
    // The crops are retired here, and false below keeps removeEmbedAtOffset from doing the same
    // work again.
    retireCropFiles(managedVoteCropPaths(voteEmbedData()));
    removeEmbedAtOffset(*offset, false);
}

QCoro::Task<> RichTextComposerController::endSend(bool published, bool screenGone)
{
    // The controller can be destroyed while the deletion is awaited. The guard is then null, and
    // the members must not be touched after the await without checking it.
    const QPointer<RichTextComposerController> guard(this);
    if (published) {
        // The poll went out with its pictures: their crops are no longer needed.
        auto cleaning = cleanupCurrentVoteCropFiles();
        co_await std::move(cleaning);
    }
    // Runs for a failed send as well: with published false the current poll's crops are not
    // cleaned up here, yet a screen that has gone still leads to dispose().
    if (guard && screenGone) {
        dispose();
    }
}

QCoro::Task<> RichTextComposerController::cleanupCurrentVoteCropFiles()
{
    // Unlike deleteRetiredCropFiles, this takes the crops the current poll still shows along with
    // the retired ones, so it fits just when the poll is no longer needed.
    QStringList paths = managedVoteCropPaths(voteEmbedData());
    for (const QString& path : std::as_const(m_retiredCropPaths)) {
        if (!paths.contains(path)) {
            paths.append(path);
        }
    }
    // Cleared before the await, so that a crop retired while the files are being deleted lands in
    // the fresh list and is not wiped from it. Nothing after the await uses the controller.
    m_retiredCropPaths.clear();
    if (!paths.isEmpty()) {
        co_await VoteCropTempFileService::deleteFiles(m_cropFolder, paths);
    }
}

// --- Attachments -----------------------------------------------------------------------------

void RichTextComposerController::removeAttachment(const QString& id)
{
    if (isDisposed()) {
        return;
    }
    QList<ComposerAttachment> kept;
    for (const ComposerAttachment& attachment : content().attachments) {
        if (attachment.id != id) {
            kept.append(attachment);
        }
    }
    // Equal sizes mean that no attachment had the id; the document is then left alone and no
    // listener is told.
    if (kept.size() == content().attachments.size()) {
        return;
    }
    setAttachments(std::move(kept));
    // Ids in this set keep a video in the list without an embed, so leaving the id here would
    // bring the attachment back at the next derivation.
    m_videosWithoutEmbed.remove(id);

    // Every embed naming it goes, at the top level and in notes as deep as attachments are
    // derived from, so that the attachment does not come back with the next change.
    struct Edit {
        qsizetype offset;
        // Empty means the character at the offset is itself a placeholder and is deleted;
        // otherwise this is the note that replaces the one there.
        std::optional<QuillOp> details;
    };
    // The edits are collected from one serialized snapshot before any is applied, so their offsets
    // all refer to the same state of the document.
    std::vector<Edit> edits;
    qsizetype offset = 0;
    const QuillDelta delta = serializeControllerDelta();
    for (const QuillOp& op : delta.ops()) {
        if (namesAttachment(op, id)) {
            edits.push_back({offset, std::nullopt});
        } else if (std::optional<QuillOp> details = strippedDetails(op, id, 0)) {
            edits.push_back({offset, std::move(details)});
        }
        offset += op.length();
    }
    // Reached for a video without an embed, for example. The document does not change, so the
    // status and the listeners are dealt with directly instead of through announceRichTextChange.
    if (edits.empty()) {
        dropStatusOfRemovedAttachment();
        notifyListeners();
        return;
    }
    {
        const ComposerScopedFlag suppressed(m_suppressChangeHandling);
        // Groups the edits, since one attachment may be named by several embeds and notes.
        m_controller->beginEditGroup();
        try {
            // Last first, so that the earlier offsets stay valid.
            for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
                // With embeds to delete at 3 and 10, the one at 10 goes first; deleting 3 first
                // would have moved the other to 9. Swapping a note for its stripped form keeps the
                // length at one character.
                if (edit->details) {
                    m_controller->replaceEmbed(edit->offset, *edit->details,
                                               ComposerSelection::collapsed(edit->offset + 1));
                } else {
                    m_controller->replace(edit->offset, 1, QString(),
                                          ComposerSelection::collapsed(edit->offset));
                }
            }
        } catch (...) {
            // The group is closed on failure too, or later edits would fall into it. The suppress
            // flag is lowered by its scope.
            m_controller->endEditGroup();
            throw;
        }
        m_controller->endEditGroup();
    }
    announceRichTextChange();
}

// --- Videos ----------------------------------------------------------------------------------

void RichTextComposerController::updateVideoPlaceholderEmbed(const ComposerAttachment& uploaded)
{
    // Picks the first candidate that is set and not blank, trimmed, so an address of mere spaces
    // does not hide a usable one after it.
    const auto firstOf = [](std::initializer_list<const std::optional<QString>*> candidates)
        -> std::optional<QString> {
        for (const std::optional<QString>* candidate : candidates) {
            if (*candidate && !text::trimmed(**candidate).isEmpty()) {
                return text::trimmed(**candidate);
            }
        }
        return std::nullopt;
    };
    qsizetype offset = 0;
    const QuillDelta delta = serializeControllerDelta();
    for (const QuillOp& op : delta.ops()) {
        const auto video =
            decodeEmbed<PelorandVideoPlaceholderEmbedData>(op, keys::kVideoPlaceholder);
        // The first top-level placeholder with the id is rewritten and the walk ends there, so the
        // edit cannot make the offsets of this snapshot stale. If none matches, nothing changes.
        if (video && video->attachmentId == uploaded.id) {
            const PelorandVideoPlaceholderEmbedData changed = video->copyWith({
                .label = uploaded.label,
                .sourceUrl =
                    firstOf({&uploaded.localPath, &uploaded.signedRemoteUrl, &uploaded.remoteUrl}),
                .posterUrl = firstOf({&uploaded.thumbnailUrl}),
            });
            replaceEmbed(offset, QuillOp::embed(QString(keys::kVideoPlaceholder),
                                                json::toStd(changed.toJsonString())));
            return;
        }
        offset += op.length();
    }
}
