/*
 * Edits a poll as two parallel drafts, one per kind, and tracks which crop files those drafts
 * still need. Edits build a changed copy and pass it to setDrafts, which normalizes both drafts,
 * deletes session crops that neither uses, stores and then notifies. Picking a picture is
 * asynchronous and joins the same path through applyCroppedImage. The first confirm or remove sets
 * m_committed, which settles who owns the remaining crops: after that, dispose deletes nothing.
 */
#include "viewModels/vote/vote_compose_panel_draft.h"

#include "services/vote/vote_crop_temp_file_service.h"
#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QPointer>

#include <cmath>

namespace {

// From five options an image poll keeps the first two with their pictures, while a normal poll
// keeps all five texts without pictures. Padding to two means that indexes 0 and 1 exist in every
// normalized draft.
QList<PelorandVoteOptionEmbedData> optionsForType(PelorandVoteType type,
                                                  const QList<PelorandVoteOptionEmbedData>& options)
{
    QList<PelorandVoteOptionEmbedData> result;
    if (type == PelorandVoteType::image) {
        result = options.mid(0, 2);
    } else {
        for (const PelorandVoteOptionEmbedData& option : options) {
            result.append(PelorandVoteOptionEmbedData{option.text, std::nullopt, std::nullopt});
        }
    }
    while (result.size() < 2) {
        result.append(PelorandVoteOptionEmbedData{});
    }
    return result;
}

QString pollText(const std::optional<PelorandVoteEmbedData>& poll)
{
    // No poll becomes a null string, so two absent polls compare as equal in setCurrentPoll.
    return poll ? poll->toJsonString() : QString();
}

// Options store the path as it was given, but session crops are recorded trimmed; both sides have
// to be trimmed to match.
QString trimmedImagePath(const PelorandVoteOptionEmbedData& option)
{
    return option.imageUrl ? text::trimmed(*option.imageUrl) : QString();
}

} // namespace

VoteComposePanelDraft::VoteComposePanelDraft(std::optional<PelorandVoteEmbedData> current,
                                             std::optional<QString> cropFolder, QObject* parent)
    : ChangeNotifier(parent)
    , m_cropFolder(std::move(cropFolder))
{
    // Has to run before current is moved from on the next line.
    initializeDrafts(current);
    m_current = std::move(current);
    // Remembered so that applyCroppedImage never lists the poll's own files as session crops,
    // which would open them to deletion.
    m_initialManagedCropPaths = m_current ? managedCropPaths(*m_current) : QSet<QString>();
}

VoteComposePanelDraft::~VoteComposePanelDraft()
{
    // The owner may have disposed the object already; the check keeps dispose from running twice.
    if (!isDisposed()) {
        dispose();
    }
}

PelorandVoteEmbedData VoteComposePanelDraft::defaultPoll(PelorandVoteType type)
{
    PelorandVoteEmbedData poll;
    poll.type = type;
    poll.title = QString();
    poll.userOptionLimit = 1;
    poll.deadlineDays.reset();
    poll.options = {{}, {}};
    return poll;
}

PelorandVoteEmbedData VoteComposePanelDraft::normalized(const PelorandVoteEmbedData& draft)
{
    PelorandVoteEmbedData::CopyWith changes;
    changes.options = optionsForType(draft.type, draft.options);
    // Only an image poll has its limit forced here; a normal draft passes its own limit on to
    // copyWith.
    if (draft.type == PelorandVoteType::image) {
        changes.userOptionLimit = 1;
    }
    return draft.copyWith(changes);
}

PelorandVoteEmbedData VoteComposePanelDraft::companion(const PelorandVoteEmbedData& source,
                                                       PelorandVoteType type)
{
    PelorandVoteEmbedData::CopyWith changes;
    changes.title = source.title;
    changes.options = source.options;
    changes.deadlineDays = source.deadlineDays;
    // An empty deadlineDays in the changes means "leave as it is", so having no deadline needs
    // this separate flag.
    changes.clearDeadlineDays = !source.deadlineDays.has_value();
    return normalized(defaultPoll(type).copyWith(changes));
}

const PelorandVoteEmbedData& VoteComposePanelDraft::activeDraft() const
{
    return m_activeType == PelorandVoteType::image ? m_imageDraft : m_normalDraft;
}

bool VoteComposePanelDraft::canAddOption() const
{
    return m_activeType == PelorandVoteType::normal && m_normalDraft.options.size() < maxOptions;
}

bool VoteComposePanelDraft::showsLimitChoice() const
{
    return m_activeType == PelorandVoteType::normal && m_normalDraft.options.size() >= 3;
}

void VoteComposePanelDraft::initializeDrafts(const std::optional<PelorandVoteEmbedData>& current)
{
    // The given poll fills the draft of its own kind and the other draft is derived from it: a
    // normal poll of four options also yields an image draft with the first two texts. From then
    // on the option texts of the two drafts go separate ways.
    const PelorandVoteEmbedData source =
        normalized(current.value_or(defaultPoll(PelorandVoteType::normal)));
    m_activeType = source.type;
    m_normalDraft = source.type == PelorandVoteType::normal
                        ? source
                        : companion(source, PelorandVoteType::normal);
    m_imageDraft = source.type == PelorandVoteType::image
                       ? source
                       : companion(source, PelorandVoteType::image);
}

void VoteComposePanelDraft::setCurrentPoll(const std::optional<PelorandVoteEmbedData>& current)
{
    // Being handed the same poll again leaves the edits made so far untouched.
    if (pollText(current) == pollText(m_current)) {
        return;
    }
    initializeDrafts(current);
    // Runs after the drafts are replaced, so crops are kept or deleted by what the new drafts use,
    // not the old ones.
    cleanupAbandonedSessionPaths(m_normalDraft, m_imageDraft);
    m_current = current;
    m_initialManagedCropPaths = m_current ? managedCropPaths(*m_current) : QSet<QString>();
    notifyListeners();
}

void VoteComposePanelDraft::setCurrentDraft(const PelorandVoteEmbedData& draft)
{
    if (m_activeType == PelorandVoteType::image) {
        setDrafts(std::nullopt, draft);
    } else {
        setDrafts(draft, std::nullopt);
    }
}

// Every edit of a draft's content ends here. A missing argument keeps that draft as it is. The
// arguments are values, so callers may derive them from the stored drafts.
void VoteComposePanelDraft::setDrafts(std::optional<PelorandVoteEmbedData> normal,
                                      std::optional<PelorandVoteEmbedData> image)
{
    PelorandVoteEmbedData nextNormal = normal.value_or(m_normalDraft);
    // Forcing the type before normalizing makes the right option rules apply and keeps each draft
    // in its own slot.
    nextNormal.type = PelorandVoteType::normal;
    nextNormal = normalized(nextNormal);
    PelorandVoteEmbedData nextImage = image.value_or(m_imageDraft);
    nextImage.type = PelorandVoteType::image;
    nextImage = normalized(nextImage);
    // Done before notifying, so listeners already see the shortened list of session crops.
    cleanupAbandonedSessionPaths(nextNormal, nextImage);
    m_normalDraft = std::move(nextNormal);
    m_imageDraft = std::move(nextImage);
    notifyListeners();
}

void VoteComposePanelDraft::updateTitle(const QString& title)
{
    // The title is shared, so the edit is skipped only when both drafts already have it.
    if (m_normalDraft.title == title && m_imageDraft.title == title) {
        return;
    }
    setDrafts(m_normalDraft.copyWith({.title = title}), m_imageDraft.copyWith({.title = title}));
}

void VoteComposePanelDraft::updateOptionText(qsizetype index, const QString& text)
{
    const PelorandVoteEmbedData& draft = activeDraft();
    if (index < 0 || index >= draft.options.size() || draft.options.at(index).text == text) {
        return;
    }
    setCurrentDraft(draft.copyOption(index, draft.options.at(index).copyWith({.text = text})));
}

void VoteComposePanelDraft::addOption()
{
    const PelorandVoteEmbedData& draft = activeDraft();
    if (draft.options.size() >= maxOptions) {
        return;
    }
    // Only a normal draft really grows: in an image draft normalized cuts the third option off
    // again.
    QList<PelorandVoteOptionEmbedData> options = draft.options;
    options.append(PelorandVoteOptionEmbedData{});
    setCurrentDraft(draft.copyWith({.options = std::move(options)}));
}

void VoteComposePanelDraft::removeOption(qsizetype index)
{
    const PelorandVoteEmbedData& draft = activeDraft();
    const PelorandVoteEmbedData changed = draft.removeOption(index);
    // An equal copy counts as no removal and causes no notification. If a single option were left,
    // setDrafts would pad the draft back to two.
    if (changed == draft) {
        return;
    }
    setCurrentDraft(changed);
}

void VoteComposePanelDraft::updateSelectionLimit(int limit)
{
    const PelorandVoteEmbedData& draft = activeDraft();
    if (draft.userOptionLimit == limit) {
        return;
    }
    setCurrentDraft(draft.copyWith({.userOptionLimit = limit}));
}

void VoteComposePanelDraft::updateDeadlineEnabled(bool enabled)
{
    if (enabled) {
        // Enabling keeps a deadline that is already set and otherwise starts at 1 day.
        const int days = activeDraft().deadlineDays.value_or(minDeadlineDays);
        setDrafts(m_normalDraft.copyWith({.deadlineDays = days}),
                  m_imageDraft.copyWith({.deadlineDays = days}));
    } else {
        setDrafts(m_normalDraft.copyWith({.clearDeadlineDays = true}),
                  m_imageDraft.copyWith({.clearDeadlineDays = true}));
    }
}

void VoteComposePanelDraft::updateDeadlineDays(double days)
{
    // Rounds to the nearest whole day with halves going up for positive values: 2.4 gives 2 and
    // 2.5 gives 3.
    const int rounded = int(std::lround(days));
    if (activeDraft().deadlineDays == rounded) {
        return;
    }
    setDrafts(m_normalDraft.copyWith({.deadlineDays = rounded}),
              m_imageDraft.copyWith({.deadlineDays = rounded}));
}

void VoteComposePanelDraft::updateVoteType(PelorandVoteType type)
{
    if (m_activeType == type) {
        return;
    }
    // Neither draft is touched, so pictures in the image draft and their crop files survive while
    // the normal kind is shown.
    m_activeType = type;
    notifyListeners();
}

void VoteComposePanelDraft::removeOptionImage(qsizetype index)
{
    const PelorandVoteEmbedData& draft = activeDraft();
    if (index < 0 || index >= draft.options.size()) {
        return;
    }
    // The outer optional says that the field changes, the inner empty one that it changes to
    // nothing. A plain empty optional would leave the picture in place. If the picture was a
    // session crop, its file is deleted during this store.
    setCurrentDraft(
        draft.copyOption(index, draft.options.at(index).copyWith(
                                    {.imageUrl = std::make_optional(std::optional<QString>()),
                                     .imageLabel = std::make_optional(std::optional<QString>())})));
}

QCoro::Task<> VoteComposePanelDraft::pickOptionImage(qsizetype index, PickCallback pick,
                                                     CropCallback crop)
{
    if (index < 0 || index >= activeDraft().options.size() || m_committed) {
        co_return;
    }
    // The panel can be closed or destroyed during either wait, so after each one the pointer is
    // tested first, then the disposed state, before any member is used.
    const QPointer<VoteComposePanelDraft> self(this);
    auto picking = pick();
    const std::optional<PickedComposerImage> picked = co_await std::move(picking);
    if (!picked || !self || self->isDisposed()) {
        co_return;
    }
    auto cropping = crop(*picked);
    const std::optional<PickedComposerImage> cropped = co_await std::move(cropping);
    if (!cropped || !self || self->isDisposed()) {
        co_return;
    }
    self->applyCroppedImage(index, *cropped);
}

void VoteComposePanelDraft::applyCroppedImage(qsizetype index, const PickedComposerImage& cropped)
{
    const PelorandVoteEmbedData& draft = activeDraft();
    // Checked again because the kind, the number of options or the committed state may have
    // changed while the picture was picked and cropped.
    if (index < 0 || index >= draft.options.size() || m_committed) {
        return;
    }
    const QString name = text::trimmed(cropped.name);
    // A nameless picture is labelled by its position counted from one, so index 0 gets number 1.
    const QString label =
        name.isEmpty() ? QStringLiteral("投票图片 ") + QString::number(index + 1) : name;
    const QString path = text::trimmed(cropped.path);
    // Only files that the crop service recognises as its own are tracked for deletion; the current
    // poll's crops are left out and a path is listed once.
    if (VoteCropTempFileService::isManagedCropPath(path) &&
        !m_initialManagedCropPaths.contains(path) && !m_sessionCropPaths.contains(path)) {
        m_sessionCropPaths.append(path);
    }
    // The path has to be listed before this store, since only listed crops are cleaned up.
    // Replacing crop A with B on an option makes the list A, B; the new image draft uses only B,
    // so A is deleted. On a normal draft the picture is dropped by normalized, and the new crop is
    // deleted right away.
    setCurrentDraft(draft.copyOption(
        index, draft.options.at(index).copyWith(
                   {.imageUrl = std::make_optional(std::optional<QString>(cropped.path)),
                    .imageLabel = std::make_optional(std::optional<QString>(label))})));
}

QCoro::Task<std::optional<PelorandVoteEmbedData>> VoteComposePanelDraft::confirm()
{
    if (!canConfirm()) {
        co_return std::nullopt;
    }
    // A copy, so the answer does not depend on the members after the wait below.
    const PelorandVoteEmbedData confirmed = activeDraft();
    const QStringList used = sessionPathsUsedBy(confirmed);
    QStringList dropped;
    for (const QString& path : std::as_const(m_sessionCropPaths)) {
        if (!used.contains(path)) {
            dropped.append(path);
        }
    }
    m_sessionCropPaths = used;
    // Set before the wait: a second confirm or remove during the deletion is refused, and dispose
    // leaves the files of the confirmed poll alone.
    m_committed = true;
    notifyListeners();
    co_await deleteCrops(dropped);
    co_return confirmed;
}

QCoro::Task<bool> VoteComposePanelDraft::remove()
{
    if (m_committed) {
        co_return false;
    }
    // Emptying the list while taking it means that no later step can delete the same files again.
    const QStringList dropped = std::exchange(m_sessionCropPaths, {});
    m_committed = true;
    notifyListeners();
    co_await deleteCrops(dropped);
    co_return true;
}

void VoteComposePanelDraft::dispose()
{
    // After a commit the paths still listed belong to the confirmed poll and have to stay.
    if (!m_committed && !m_sessionCropPaths.isEmpty()) {
        detach(deleteCrops(std::exchange(m_sessionCropPaths, {})), nullptr,
               QStringLiteral("delete the poll panel's crops"));
    }
    ChangeNotifier::dispose();
}

QSet<QString> VoteComposePanelDraft::managedCropPaths(const PelorandVoteEmbedData& draft)
{
    QSet<QString> paths;
    for (const PelorandVoteOptionEmbedData& option : draft.options) {
        const QString path = trimmedImagePath(option);
        if (VoteCropTempFileService::isManagedCropPath(path)) {
            paths.insert(path);
        }
    }
    return paths;
}

// Walks the session list rather than the options, so the result keeps the order in which the crops
// came and holds no foreign paths.
QStringList VoteComposePanelDraft::sessionPathsUsedBy(const PelorandVoteEmbedData& draft) const
{
    QSet<QString> used;
    for (const PelorandVoteOptionEmbedData& option : draft.options) {
        used.insert(trimmedImagePath(option));
    }
    QStringList paths;
    for (const QString& path : m_sessionCropPaths) {
        if (used.contains(path)) {
            paths.append(path);
        }
    }
    return paths;
}

void VoteComposePanelDraft::cleanupAbandonedSessionPaths(const PelorandVoteEmbedData& normal,
                                                         const PelorandVoteEmbedData& image)
{
    // A crop is kept if either draft uses it, including the draft that is not shown at the moment.
    QStringList kept = sessionPathsUsedBy(normal);
    for (const QString& path : sessionPathsUsedBy(image)) {
        if (!kept.contains(path)) {
            kept.append(path);
        }
    }
    QStringList dropped;
    QStringList ordered;
    for (const QString& path : std::as_const(m_sessionCropPaths)) {
        (kept.contains(path) ? ordered : dropped).append(path);
    }
    // The common case for text edits: no list is rewritten and no deletion is started.
    if (dropped.isEmpty()) {
        return;
    }
    m_sessionCropPaths = ordered;
    detach(deleteCrops(dropped), nullptr, QStringLiteral("delete abandoned poll crops"));
}

QCoro::Task<> VoteComposePanelDraft::deleteCrops(QStringList paths) const
{
    if (paths.isEmpty()) {
        // An already finished kind of task, so callers can await or detach the result without
        // treating an empty list separately.
        return []() -> QCoro::Task<> { co_return; }();
    }
    return m_cropFolder ? VoteCropTempFileService::deleteFiles(*m_cropFolder, std::move(paths))
                        : VoteCropTempFileService::deleteFiles(std::move(paths));
}
