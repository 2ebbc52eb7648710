/*
 * Runs the poll panel as something a caller can await: the coroutine builds a sheet, puts the
 * panel into a scroll area inside it, and suspends until the sheet closes. The panel's confirm and
 * remove signals write an answer into a shared result and then close the sheet, while its close
 * request only rejects the sheet and leaves the result empty. A hook that was set beforehand
 * answers in place of all this.
 */
#include "widgets/vote/vote_compose_panel_sheet.h"

#include "widgets/common/sheet_host.h"
#include "widgets/vote/vote_compose_panel.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

voteComposePanelSheet::AnswerHook& panelAnswerHook()
{
    // Starts as an empty function, which tests false, so the real sheet opens until a hook is set.
    static voteComposePanelSheet::AnswerHook hook;
    return hook;
}

} // namespace

void voteComposePanelSheet::setAnswerHook(AnswerHook hook)
{
    // Passing an empty hook brings the real sheet back.
    panelAnswerHook() = std::move(hook);
}

QCoro::Task<std::optional<VoteComposePanelResult>> showVoteComposePanelSheet(
    QWidget* context, std::optional<PelorandVoteEmbedData> current,
    std::function<QCoro::Task<std::optional<PickedComposerImage>>(QWidget* panel,
                                                                  PickedComposerImage picked)>
        crop,
    VoteComposePanelDraft::PickCallback pick, ImageLoader* loader,
    std::optional<QString> cropFolder)
{
    if (const auto& hook = panelAnswerHook()) {
        co_return hook(current);
    }
    auto* sheet = new SheetHost(context, QStringLiteral("vote-compose-sheet"));
    SheetHost::Frame frame;
    frame.maxWidth = voteComposePanelSheet::maxWidth;
    frame.heightFactor = voteComposePanelSheet::heightFactor;
    sheet->setFrame(frame);
    sheet->setAccessibleName(QStringLiteral("投票设置"));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("vote_panel_scrollable"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    // The crop page opens over the panel; a panel that has gone gets no crop.
    auto* panel = new VoteComposePanel(
        current, std::move(pick),
        [crop = std::move(crop), sheet = QPointer<SheetHost>(sheet)](
            PickedComposerImage picked) -> QCoro::Task<std::optional<PickedComposerImage>> {
            if (!sheet) {
                co_return std::nullopt;
            }
            auto cropping = crop(sheet, std::move(picked));
            co_return co_await std::move(cropping);
        },
        current.has_value(), loader, std::move(cropFolder), content);
    column->addWidget(panel);
    // The stretch takes the spare height, so a short panel stays at the top of the sheet.
    column->addStretch(1);
    // The scroll area takes ownership of content, and with it of the panel.
    scroll->setWidget(content);
    // The scroll area paints its viewport and content by default; the sheet's card shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    sheet->addContent(scroll, 1);

    // Shared by the coroutine and the two answering lambdas; it stays empty unless confirm or
    // remove fires.
    auto result = std::make_shared<std::optional<VoteComposePanelResult>>();
    const QPointer<SheetHost> guard(sheet);
    QObject::connect(panel, &VoteComposePanel::confirmed, sheet,
                     [guard, result](const PelorandVoteEmbedData& vote) {
                         *result = VoteComposePanelResult{VoteComposePanelAction::confirm, vote};
                         // The answer is stored before the sheet closes, so it is there when the
                         // wait below ends and the result is read.
                         if (guard) {
                             guard->closeWith(true);
                         }
                     });
    QObject::connect(panel, &VoteComposePanel::removed, sheet, [guard, result] {
        *result = VoteComposePanelResult{VoteComposePanelAction::remove, std::nullopt};
        if (guard) {
            guard->closeWith(true);
        }
    });
    QObject::connect(panel, &VoteComposePanel::closeRequested, sheet, [guard] {
        if (guard) {
            guard->reject();
        }
    });
    auto waiting = sheet->openAndWait();
    co_await std::move(waiting);
    // Only the shared result is read after the wait, never the sheet, which may be gone by then.
    co_return *result;
}
