#pragma once

#include "models/composer/pelorand_vote_embed_data.h"
#include "viewModels/vote/vote_compose_panel_draft.h"

#include <QList>
#include <QWidget>

#include <optional>

class ImageLoader;
class OutlinedTextField;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SegmentedButton;
class TonalIconButton;
class VoteDeadlinePanel;
class VoteOptionEditor;

// The poll panel ("vote_compose_panel"), one card over its VoteComposePanelDraft: the header
// "投票设置" with its hint and the close button ("vote_panel_close_button"), the kind
// ("vote_panel_type_segmented": "普通投票" / "图片投票"), the title ("vote_panel_title_field"),
// for normal polls of three options and more the limit ("可选数量",
// "vote_panel_limit_dropdown_<options>_<limit>") beside the deadline, the option editors (one
// under the other, or the two pictures side by side), and the row of "添加选项"
// ("vote_panel_add_option_button", normal polls), "移除投票" ("vote_panel_remove_vote_button",
// an existing poll that may be removed) and the confirm button ("vote_panel_confirm_button":
// "更新投票" or "确认添加投票", enabled while the poll is ready).
//
// The panel shows the draft and forwards every edit to it; confirm and remove first let the
// draft delete the crops it gives up, then report. Going away without either deletes every crop
// made while it was open.
class VoteComposePanel final : public QWidget {
    Q_OBJECT

public:
    VoteComposePanel(std::optional<PelorandVoteEmbedData> current,
                     VoteComposePanelDraft::PickCallback pick,
                     VoteComposePanelDraft::CropCallback crop, bool removable,
                     ImageLoader* loader = nullptr, std::optional<QString> cropFolder = {},
                     QWidget* parent = nullptr);

    VoteComposePanelDraft& draft() const { return *m_draft; }

Q_SIGNALS:
    void confirmed(const PelorandVoteEmbedData& vote);
    void removed();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();
    void render();
    void rebuildOptions();
    void syncLimitChoice();
    void handleConfirmPressed();
    void handleRemovePressed();

    VoteComposePanelDraft* m_draft;
    VoteComposePanelDraft::PickCallback m_pick;
    VoteComposePanelDraft::CropCallback m_crop;
    bool m_removable;
    ImageLoader* m_loader;
    QLabel* m_heading;
    QLabel* m_hint;
    TonalIconButton* m_close;
    SegmentedButton* m_kind;
    OutlinedTextField* m_title;
    QWidget* m_limitBox;
    QLabel* m_limitLabel;
    QComboBox* m_limit;
    VoteDeadlinePanel* m_deadline;
    QWidget* m_optionsBox;
    QList<VoteOptionEditor*> m_editors;
    std::optional<PelorandVoteType> m_builtType;
    QPushButton* m_addOption;
    QPushButton* m_removeVote;
    QPushButton* m_confirm;
};
