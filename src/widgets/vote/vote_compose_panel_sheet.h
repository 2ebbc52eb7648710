#pragma once

#include "viewModels/vote/vote_compose_panel_draft.h"
#include "viewModels/vote/vote_compose_panel_result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ImageLoader;
class QWidget;

// Opens the poll panel in a bottom sheet over the context's window (0.92 of its height, the
// panel in a scroll view "vote_panel_scrollable") for the current poll, or for a new one when
// none. Answers confirm with the poll, remove (offered only for a current poll), or none when
// the sheet was closed by its close button, a click beside it or Esc.
//
// crop: cuts a picked picture to a square (the crop page), with the panel as its context.
// pick: picks a picture; it reports cancel and failure itself. loader shows the pictures;
// cropFolder holds the panel's crop deletions (none: the program's own folder).
QCoro::Task<std::optional<VoteComposePanelResult>> showVoteComposePanelSheet(
    QWidget* context, std::optional<PelorandVoteEmbedData> current,
    std::function<QCoro::Task<std::optional<PickedComposerImage>>(QWidget* panel,
                                                                  PickedComposerImage picked)>
        crop,
    VoteComposePanelDraft::PickCallback pick, ImageLoader* loader = nullptr,
    std::optional<QString> cropFolder = {});

namespace voteComposePanelSheet {

constexpr double heightFactor = 0.92;
constexpr int maxWidth = 760;

// Test seam: while set, showVoteComposePanelSheet asks the hook instead of opening the sheet.
using AnswerHook = std::function<std::optional<VoteComposePanelResult>(
    const std::optional<PelorandVoteEmbedData>& current)>;
void setAnswerHook(AnswerHook hook);

} // namespace voteComposePanelSheet
