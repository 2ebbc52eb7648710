/*
 * Keeps one content widget in step with a poll model that it owns. Each change signal goes through
 * render to apply, which compares the state the model calls for with the one shown. A layout that
 * still fits is updated in place; otherwise setContent swaps in a new card or layout.
 */
#include "widgets/vote/vote_widget.h"

#include "viewModels/vote/poll_view_model.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/vote/dual_image_vote_widget.h"
#include "widgets/vote/no_image_vote_widget.h"
#include "widgets/vote/vote_card_shell.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString keyFor(qint64 voteId)
{
    return QStringLiteral("post-vote-%1").arg(voteId);
}

} // namespace

VoteWidget::VoteWidget(std::unique_ptr<PollViewModel> model, ImageLoader* imageLoader,
                       QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_imageLoader(imageLoader)
{
    setObjectName(keyFor(m_model->voteId()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Room beyond what the poll asks for stays below the card.
    layout->addStretch(1);
    // Connected before load, so signals emitted during the first load already arrive.
    connect(m_model.get(), &PollViewModel::changed, this, &VoteWidget::render);
    connect(m_model.get(), &PollViewModel::messageRequested, this,
            [this](const QString& message) { showFloatingSnackBar(this, message); });
    m_model->load();
}

// Defaulted here because unique_ptr needs the complete PollViewModel type to delete it. The model,
// a member, is destroyed before QWidget deletes the content widgets that were given it.
VoteWidget::~VoteWidget() = default;

qint64 VoteWidget::voteId() const
{
    return m_model->voteId();
}

void VoteWidget::setVoteId(qint64 voteId)
{
    setObjectName(keyFor(voteId));
    m_model->setVoteId(voteId);
}

// The cast gives null when the content is a loading or error card, or when there is none.
VoteLayout* VoteWidget::layoutView() const
{
    return qobject_cast<VoteLayout*>(m_content);
}

// A vote already held wins over loading and failure, so a reload keeps the poll on screen instead
// of flashing a card.
VoteWidget::Shown VoteWidget::wanted() const
{
    const std::optional<Vote>& vote = m_model->vote();
    if (m_model->isLoading() && !vote) {
        return Shown::loading;
    }
    if (!vote) {
        return m_model->hasLoadFailure() ? Shown::error : Shown::nothing;
    }
    return vote->isDualImageLayout() ? Shown::dual : Shown::text;
}

void VoteWidget::render()
{
    // Voting, withdrawing and retrying hide or disable the control that was tapped.
    keepFocusWithin(this, [this] { apply(); });
}

void VoteWidget::apply()
{
    const Shown shown = wanted();
    if (shown == m_shown && (shown == Shown::text || shown == Shown::dual)) {
        VoteLayout* layout = layoutView();
        // A new revision means another poll object, which the layout must show afresh; the same
        // revision needs only a refresh.
        if (m_shownRevision != m_model->voteRevision()) {
            m_shownRevision = m_model->voteRevision();
            layout->showVote();
        } else {
            layout->refresh();
        }
        return;
    }
    if (shown == m_shown) {
        return;
    }
    QWidget* content = nullptr;
    switch (shown) {
    case Shown::nothing:
        break;
    case Shown::loading:
    case Shown::error:
        content = buildStateCard(shown);
        break;
    case Shown::text:
        content = new NoImageVoteWidget(*m_model);
        break;
    case Shown::dual:
        content = new DualImageVoteWidget(m_imageLoader, *m_model);
        break;
    }
    // The new layout was built from the current model, so its revision counts as shown and the
    // next change only refreshes it.
    m_shownRevision = m_model->voteRevision();
    setContent(content, shown);
}

QWidget* VoteWidget::buildStateCard(Shown shown)
{
    auto* row = new InlineStateRow(InlineStateRow::Alignment::leading);
    auto* card = new VoteCardShell(row);
    if (shown == Shown::loading) {
        card->setObjectName(QStringLiteral("vote-loading-card"));
        row->textLabel()->setObjectName(QStringLiteral("vote-loading-text"));
        // A little air around the spinner's line.
        row->setContentsMargins(0, 4, 0, 4);
        row->showLoading(PollViewModel::loadingText);
    } else {
        card->setObjectName(QStringLiteral("vote-load-error"));
        row->titleLabel()->setObjectName(QStringLiteral("vote-load-error-title"));
        row->messageLabel()->setObjectName(QStringLiteral("vote-load-error-message"));
        row->retryButton()->setObjectName(QStringLiteral("vote-retry-button"));
        row->showError(PollViewModel::loadErrorTitle, PollViewModel::loadErrorMessage);
        // Retrying can change the model while the row is still emitting, and so replace this very
        // card.
        connect(row, &InlineStateRow::retryRequested, m_model.get(), &PollViewModel::load);
    }
    return card;
}

// Replaces the content; null leaves the poll empty. The old widget leaves the layout and is hidden
// at once, so it takes no room while its deletion waits for the event loop.
void VoteWidget::setContent(QWidget* content, Shown shown)
{
    if (m_content) {
        // It may be the sender of the signal that brought us here.
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_shown = shown;
    if (content) {
        content->setParent(this);
        // Index 0 puts the content above the stretch added in the constructor.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, content);
        content->show();
    }
    updateGeometry();
}
