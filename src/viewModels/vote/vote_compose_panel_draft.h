#pragma once

#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/picked_composer_image.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The poll panel's state without its widgets: the kind shown and one draft of each kind, both
// always normalized, and the crop files that the panel made while open.
//
// A normal poll has two to six text options, a selection limit and an optional deadline; an
// image poll exactly two options with pictures, single choice and an optional deadline. The
// title and the deadline are shared by both drafts, option texts are not; switching the kind
// only changes which draft is shown. Nothing is stored anywhere.
//
// Crop files: a picture picked and cropped while the panel is open joins the session crops
// (unless it was already the current poll's). Every store deletes the session crops that
// neither draft uses any more; confirm deletes those the confirmed draft does not use, remove
// deletes all of them, and so does dispose without a confirm or remove. The current poll's own
// crop files are never deleted here. Deletions go through VoteCropTempFileService and are held
// to the crop folder.
class VoteComposePanelDraft final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr int maxOptions = 6;
    static constexpr int minDeadlineDays = 1;
    static constexpr int maxDeadlineDays = 7;

    using PickCallback = std::function<QCoro::Task<std::optional<PickedComposerImage>>()>;
    using CropCallback =
        std::function<QCoro::Task<std::optional<PickedComposerImage>>(PickedComposerImage)>;

    // current: the poll in the document, none for a new one. cropFolder: the folder that crop
    // deletions are held to; none for the program's own.
    explicit VoteComposePanelDraft(std::optional<PelorandVoteEmbedData> current,
                                   std::optional<QString> cropFolder = {},
                                   QObject* parent = nullptr);
    ~VoteComposePanelDraft() override;

    // The default poll of a kind: empty title, limit 1, no deadline, two empty options.
    static PelorandVoteEmbedData defaultPoll(PelorandVoteType type);
    // An image poll keeps its first two options (padded with empty ones) and limit 1; a normal
    // poll's options lose their pictures and are padded to two; the limit ends clamped.
    static PelorandVoteEmbedData normalized(const PelorandVoteEmbedData& draft);
    // The default poll of the kind with the source's title, deadline and options, normalized.
    static PelorandVoteEmbedData companion(const PelorandVoteEmbedData& source,
                                           PelorandVoteType type);

    // --- State --------------------------------------------------------------------------------

    bool isExistingPoll() const { return m_current.has_value(); }
    PelorandVoteType activeType() const { return m_activeType; }
    const PelorandVoteEmbedData& activeDraft() const;
    const PelorandVoteEmbedData& normalDraft() const { return m_normalDraft; }
    const PelorandVoteEmbedData& imageDraft() const { return m_imageDraft; }
    // The crop files made while open and not given up, in the order they came.
    const QStringList& sessionCropPaths() const { return m_sessionCropPaths; }
    const QSet<QString>& initialManagedCropPaths() const { return m_initialManagedCropPaths; }
    bool isCommitted() const { return m_committed; }
    bool canConfirm() const { return !m_committed && activeDraft().isReadyForInsert(); }
    bool canAddOption() const;
    // The limit dropdown shows for normal polls of three options and more.
    bool showsLimitChoice() const;

    // --- Edits --------------------------------------------------------------------------------

    // A different poll (by its JSON text) starts the drafts again.
    void setCurrentPoll(const std::optional<PelorandVoteEmbedData>& current);
    void updateTitle(const QString& title);
    void updateOptionText(qsizetype index, const QString& text);
    void addOption();
    void removeOption(qsizetype index);
    void updateSelectionLimit(int limit);
    void updateDeadlineEnabled(bool enabled);
    void updateDeadlineDays(double days);
    void updateVoteType(PelorandVoteType type);
    void removeOptionImage(qsizetype index);
    // Picks a picture, has it cropped and puts it on option `index` of the draft active then;
    // stops when either step yields nothing or the panel has gone.
    QCoro::Task<> pickOptionImage(qsizetype index, PickCallback pick, CropCallback crop);
    // Step after the crop: the cropped picture on option `index` of the active draft.
    void applyCroppedImage(qsizetype index, const PickedComposerImage& cropped);

    // Deletes the session crops the active draft does not use, waits for that and answers the
    // active draft; none when it is not ready or the panel has already committed.
    QCoro::Task<std::optional<PelorandVoteEmbedData>> confirm();
    // Deletes every session crop and waits for that; false when already committed.
    QCoro::Task<bool> remove();
    // Without a confirm or remove, deletes every session crop (not awaited).
    void dispose() override;

private:
    void initializeDrafts(const std::optional<PelorandVoteEmbedData>& current);
    void setCurrentDraft(const PelorandVoteEmbedData& draft);
    void setDrafts(std::optional<PelorandVoteEmbedData> normal,
                   std::optional<PelorandVoteEmbedData> image);
    static QSet<QString> managedCropPaths(const PelorandVoteEmbedData& draft);
    QStringList sessionPathsUsedBy(const PelorandVoteEmbedData& draft) const;
    void cleanupAbandonedSessionPaths(const PelorandVoteEmbedData& normal,
                                      const PelorandVoteEmbedData& image);
    QCoro::Task<> deleteCrops(QStringList paths) const;

    std::optional<PelorandVoteEmbedData> m_current;
    std::optional<QString> m_cropFolder;
    PelorandVoteType m_activeType = PelorandVoteType::normal;
    PelorandVoteEmbedData m_normalDraft;
    PelorandVoteEmbedData m_imageDraft;
    QSet<QString> m_initialManagedCropPaths;
    QStringList m_sessionCropPaths;
    bool m_committed = false;
};
