/*
 * Builds the form for setting up a poll and keeps it in step with a draft object that holds the
 * data. Edits go from the controls to the draft; the draft's changed signal calls render, which
 * writes the draft back into the controls. Changing the draft is therefore the way to change what
 * the form shows. Confirming and removing are tasks of the draft, and the panel emits confirmed or
 * removed only after such a task reports success.
 */
#include "widgets/vote/vote_compose_panel.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/segmented_button.h"
#include "widgets/common/theme_hook.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/vote/vote_deadline_panel.h"
#include "widgets/vote/vote_option_editor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kPanelPadding = 16;

// A limit of 1 reads "单选", a limit of 3 reads "最多 3 项".
QString limitText(int limit)
{
    return limit == 1 ? QStringLiteral("单选")
                      : QStringLiteral("最多 ") + QString::number(limit) + QStringLiteral(" 项");
}

} // namespace

// The draft is a child of the panel and is deleted with it. The pick and crop callbacks stay in
// the panel, which hands them to the draft at each request for a picture.
VoteComposePanel::VoteComposePanel(std::optional<PelorandVoteEmbedData> current,
                                   VoteComposePanelDraft::PickCallback pick,
                                   VoteComposePanelDraft::CropCallback crop, bool removable,
                                   ImageLoader* loader, std::optional<QString> cropFolder,
                                   QWidget* parent)
    : QWidget(parent)
    , m_draft(new VoteComposePanelDraft(std::move(current), std::move(cropFolder), this))
    , m_pick(std::move(pick))
    , m_crop(std::move(crop))
    , m_removable(removable)
    , m_loader(loader)
{
    setObjectName(QStringLiteral("vote_compose_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    column->setSpacing(14);

    m_heading = new QLabel(QStringLiteral("投票设置"), this);
    m_hint = new QLabel(
        QStringLiteral("确认后会在正文中插入一个投票预览块，发送时会自动创建真实投票。"), this);
    m_hint->setWordWrap(true);
    m_close = new TonalIconButton(appIcons::close, this);
    m_close->setObjectName(QStringLiteral("vote_panel_close_button"));
    m_close->setToolTip(QStringLiteral("关闭投票面板"));
    m_close->setAccessibleName(QStringLiteral("关闭投票面板"));
    connect(m_close, &QAbstractButton::clicked, this, &VoteComposePanel::closeRequested);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_heading);
    texts->addWidget(m_hint);
    auto* header = new QHBoxLayout;
    header->addLayout(texts, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_kind = new SegmentedButton(this);
    m_kind->setObjectName(QStringLiteral("vote_panel_type_segmented"));
    m_kind->addSegment(QStringLiteral("vote_panel_type_normal"), QStringLiteral("普通投票"),
                       appIcons::poll);
    m_kind->addSegment(QStringLiteral("vote_panel_type_image"), QStringLiteral("图片投票"),
                       appIcons::image);
    // Index 1 is the picture segment because it was added second; render relies on the same order
    // when it selects a segment.
    connect(m_kind, &SegmentedButton::segmentChosen, this, [this](int index) {
        m_draft->updateVoteType(index == 1 ? PelorandVoteType::image : PelorandVoteType::normal);
    });
    column->addWidget(m_kind);

    m_title = new OutlinedTextField(QStringLiteral("投票标题"), QString(), this);
    m_title->setObjectName(QStringLiteral("vote_panel_title_field"));
    m_title->lineEdit()->setPlaceholderText(QStringLiteral("输入投票标题"));
    // textEdited reports only what the user types. The setText in render does not emit it, so
    // writing the draft's title back cannot loop into another update.
    connect(m_title->lineEdit(), &QLineEdit::textEdited, m_draft,
            &VoteComposePanelDraft::updateTitle);
    column->addWidget(m_title);

    m_limitBox = new QWidget(this);
    auto* limitColumn = new QVBoxLayout(m_limitBox);
    limitColumn->setContentsMargins(0, 0, 0, 0);
    limitColumn->setSpacing(6);
    m_limitLabel = new QLabel(QStringLiteral("可选数量"), m_limitBox);
    m_limit = new QComboBox(m_limitBox);
    m_limit->setAccessibleName(QStringLiteral("可选数量"));
    // activated fires only when the user picks an entry, and the limit is read from the entry's
    // data, not from its position.
    connect(m_limit, &QComboBox::activated, this,
            [this](int index) { m_draft->updateSelectionLimit(m_limit->itemData(index).toInt()); });
    limitColumn->addWidget(m_limitLabel);
    limitColumn->addWidget(m_limit);
    limitColumn->addStretch(1);
    m_deadline = new VoteDeadlinePanel(this);
    connect(m_deadline, &VoteDeadlinePanel::enabledChanged, m_draft,
            &VoteComposePanelDraft::updateDeadlineEnabled);
    connect(m_deadline, &VoteDeadlinePanel::daysChanged, m_draft,
            &VoteComposePanelDraft::updateDeadlineDays);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->setSpacing(12);
    settingsRow->addWidget(m_limitBox, 1);
    settingsRow->addWidget(m_deadline, 1);
    column->addLayout(settingsRow);

    // Stays empty here; rebuildOptions gives it a layout and the editors.
    m_optionsBox = new QWidget(this);
    column->addWidget(m_optionsBox);

    m_addOption = new QPushButton(QStringLiteral("添加选项"), this);
    m_addOption->setObjectName(QStringLiteral("vote_panel_add_option_button"));
    setButtonVariant(m_addOption, ButtonVariant::text);
    connect(m_addOption, &QPushButton::clicked, m_draft, &VoteComposePanelDraft::addOption);
    m_removeVote = new QPushButton(QStringLiteral("移除投票"), this);
    m_removeVote->setObjectName(QStringLiteral("vote_panel_remove_vote_button"));
    setButtonVariant(m_removeVote, ButtonVariant::errorOutlined);
    connect(m_removeVote, &QPushButton::clicked, this, &VoteComposePanel::handleRemovePressed);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("vote_panel_confirm_button"));
    setButtonVariant(m_confirm, ButtonVariant::filled);
    connect(m_confirm, &QPushButton::clicked, this, &VoteComposePanel::handleConfirmPressed);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(m_addOption);
    bottom->addStretch(1);
    bottom->addWidget(m_removeVote);
    bottom->addWidget(m_confirm);
    column->addLayout(bottom);

    connect(m_draft, &ChangeNotifier::changed, this, &VoteComposePanel::render);
    followTheme(this, [this] { applyStyle(); });
    // The first render comes last because it writes to the controls created above.
    render();
}

void VoteComposePanel::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont heading = PelorandThemeContext::font(this, TextRole::titleLarge);
    heading.setWeight(QFont::Bold);
    m_heading->setFont(heading);
    setTextColor(m_heading, scheme.onSurface);
    m_hint->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_hint, scheme.onSurfaceVariant);
    m_limitLabel->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    setTextColor(m_limitLabel, scheme.onSurfaceVariant);
    // The icon is made in a given colour, so it has to be made again when the scheme changes.
    m_addOption->setIcon(appIcons::icon(appIcons::plus, scheme.primary, 18));
    // paintEvent looks up the colour scheme itself, so the card needs a repaint to show the new
    // one.
    update();
}

void VoteComposePanel::render()
{
    const VoteComposePanelDraft& draft = *m_draft;
    const PelorandVoteEmbedData& active = draft.activeDraft();
    const bool image = draft.activeType() == PelorandVoteType::image;
    m_kind->setSelectedIndex(image ? 1 : 0);
    // setText moves the cursor to the end. Without this check, typing in the middle of the title
    // would throw the cursor to the end at each keystroke that comes back through the draft.
    if (m_title->lineEdit()->text() != active.title) {
        m_title->lineEdit()->setText(active.title);
    }
    syncLimitChoice();
    m_deadline->setDeadline(active.deadlineDays);

    // Editors are replaced only when the poll type or the number of options changes. In other
    // cases they are kept and refilled, so an editor being typed in is not destroyed under the
    // user.
    if (m_builtType != draft.activeType() || m_editors.size() != active.options.size()) {
        rebuildOptions();
    }
    // Removing starts at three options, so that two remain afterwards.
    const bool removable = active.options.size() >= 3;
    for (VoteOptionEditor* editor : std::as_const(m_editors)) {
        // Each editor reads the option at the index it was built with, so the rebuild has to come
        // first: after a drop from 4 options to 3, an old editor with index 3 would read past the
        // end.
        editor->setOption(active.options.at(editor->index()), removable);
    }

    m_addOption->setVisible(!image);
    // Adding and removing are both closed once the draft is committed; adding also needs the
    // draft's consent.
    m_addOption->setEnabled(draft.canAddOption() && !draft.isCommitted());
    m_removeVote->setVisible(draft.isExistingPoll() && m_removable);
    m_removeVote->setEnabled(!draft.isCommitted());
    m_confirm->setText(draft.isExistingPoll() ? QStringLiteral("更新投票")
                                              : QStringLiteral("确认添加投票"));
    m_confirm->setEnabled(draft.canConfirm());
}

void VoteComposePanel::syncLimitChoice()
{
    const PelorandVoteEmbedData& active = m_draft->activeDraft();
    const bool shown = m_draft->showsLimitChoice();
    m_limitBox->setVisible(shown);
    if (!shown) {
        return;
    }
    const int limit = active.normalizedUserOptionLimit();
    // The name changes with the state: 4 options with a limit of 2 give
    // "vote_panel_limit_dropdown_4_2". Code that finds the box by name has to use the current
    // numbers.
    m_limit->setObjectName(QStringLiteral("vote_panel_limit_dropdown_") +
                           QString::number(active.options.size()) + QLatin1Char('_') +
                           QString::number(limit));
    // Clearing, filling and selecting would otherwise announce index changes that the user did not
    // make.
    const QSignalBlocker blocker(m_limit);
    // The entries run from 1 up to the maximum without gaps, so a matching count means that they
    // are still right.
    if (m_limit->count() != active.maxSelectableOptions()) {
        m_limit->clear();
        for (int value = 1; value <= active.maxSelectableOptions(); ++value) {
            m_limit->addItem(limitText(value), value);
        }
    }
    // Entries start at 1 and rows at 0, so a limit of 2 selects row 1.
    m_limit->setCurrentIndex(limit - 1);
}

void VoteComposePanel::rebuildOptions()
{
    // A tap on an editor may have led here: the old ones go once that tap is done.
    for (VoteOptionEditor* editor : std::as_const(m_editors)) {
        // deleteLater leaves the editors alive until control returns to the event loop, so they
        // are hidden now and do not show beside the new ones.
        editor->hide();
        editor->deleteLater();
    }
    m_editors.clear();
    // A widget takes a new layout only once the old one is gone, and the direction may change with
    // the poll type. Deleting the layout does not delete the editors it arranged.
    delete m_optionsBox->layout();
    const bool image = m_draft->activeType() == PelorandVoteType::image;
    // Picture options stand side by side, text options one below the other. The casts give both
    // branches one common type.
    QBoxLayout* layout = image ? static_cast<QBoxLayout*>(new QHBoxLayout(m_optionsBox))
                               : static_cast<QBoxLayout*>(new QVBoxLayout(m_optionsBox));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(image ? 16 : 12);
    const qsizetype count = m_draft->activeDraft().options.size();
    for (int index = 0; index < count; ++index) {
        // The index is fixed for the editor's life. It is safe to keep because a change in the
        // number of options builds all editors again.
        auto* editor = new VoteOptionEditor(index, m_draft->activeType(), m_loader, m_optionsBox);
        connect(editor, &VoteOptionEditor::textEdited, m_draft,
                &VoteComposePanelDraft::updateOptionText);
        connect(editor, &VoteOptionEditor::removeRequested, m_draft,
                &VoteComposePanelDraft::removeOption);
        connect(editor, &VoteOptionEditor::removeImageRequested, m_draft,
                &VoteComposePanelDraft::removeOptionImage);
        connect(editor, &VoteOptionEditor::pickImageRequested, this, [this](int option) {
            detach(m_draft->pickOptionImage(option, m_pick, m_crop), m_draft,
                   QStringLiteral("pick a poll picture"));
        });
        // Equal stretch shares the space evenly. Picture editors are aligned to the top, so one
        // that is shorter than its neighbour keeps its height.
        layout->addWidget(editor, 1, image ? Qt::AlignTop : Qt::Alignment());
        m_editors.append(editor);
    }
    // render compares against this; if it were not updated, a change of type would cause a rebuild
    // at every later render.
    m_builtType = m_draft->activeType();
}

void VoteComposePanel::handleConfirmPressed()
{
    // Asks the draft again at the click, since the button's enabled state dates from the last
    // render.
    if (!m_draft->canConfirm()) {
        return;
    }
    // The coroutine can outlive this function and the lambda object, so it captures nothing and
    // gets what it needs as parameters, which are kept in its own frame. The QPointer turns null
    // if the panel is deleted during the wait.
    auto run = [](QPointer<VoteComposePanel> panel,
                  QCoro::Task<std::optional<PelorandVoteEmbedData>> confirming) -> QCoro::Task<> {
        const std::optional<PelorandVoteEmbedData> vote = co_await std::move(confirming);
        // An empty result means there is no poll to report, so nothing is emitted.
        if (panel && vote) {
            Q_EMIT panel->confirmed(*vote);
        }
    };
    detach(run(this, m_draft->confirm()), nullptr, QStringLiteral("confirm a poll"));
}

void VoteComposePanel::handleRemovePressed()
{
    // The same two conditions decide in render whether the button is visible.
    if (!m_removable || !m_draft->isExistingPoll()) {
        return;
    }
    // Built like the coroutine in handleConfirmPressed, with no captures and a guarded panel
    // pointer, for the same reasons.
    auto run = [](QPointer<VoteComposePanel> panel, QCoro::Task<bool> removing) -> QCoro::Task<> {
        const bool removed = co_await std::move(removing);
        if (panel && removed) {
            Q_EMIT panel->removed();
        }
    };
    // The draft's remove() is called here, during the click; the coroutine only waits for its
    // answer.
    detach(run(this, m_draft->remove()), nullptr, QStringLiteral("remove a poll"));
}

void VoteComposePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), 20);
}
