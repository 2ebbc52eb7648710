#include "widgets/vote/vote_widget.h"

#include "services/vote/vote_service.h"
#include "utils/detach.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/vote/dual_image_vote_widget.h"
#include "widgets/vote/no_image_vote_widget.h"
#include "widgets/vote/vote_load_error.h"
#include "widgets/vote/vote_loading_card.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

VoteWidget::VoteWidget(VoteService& service, ImageLoader* imageLoader, qint64 voteId,
                       QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_imageLoader(imageLoader)
    , m_voteId(voteId)
{
    setObjectName(QStringLiteral("post-vote-%1").arg(voteId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Room beyond what the poll asks for stays below the card.
    layout->addStretch(1);
    startLoad();
}

VoteWidget::~VoteWidget() = default;

VoteLayout* VoteWidget::layoutView() const
{
    return qobject_cast<VoteLayout*>(m_content);
}

void VoteWidget::setVoteId(qint64 voteId)
{
    if (voteId == m_voteId) {
        return;
    }
    m_voteId = voteId;
    setObjectName(QStringLiteral("post-vote-%1").arg(voteId));
    m_busy = false;
    startLoad();
}

void VoteWidget::retry()
{
    startLoad();
}

void VoteWidget::startLoad()
{
    m_vote.reset();
    m_loadFailed = false;
    m_loading = true;
    const quint64 generation = ++m_generation;
    render();
    detach(loadVote(generation), this, QStringLiteral("load the poll"));
}

QCoro::Task<> VoteWidget::loadVote(quint64 generation)
{
    QPointer<VoteWidget> guard(this);
    VoteService& service = m_service;
    const qint64 voteId = m_voteId;
    std::optional<Vote> loaded;
    try {
        loaded = co_await service.getVote(voteId);
    } catch (const std::exception& error) {
        // The card says only that loading failed; the reason is for the log.
        qWarning().noquote() << "Failed to load the poll:" << describeException(error);
    } catch (...) {
        qWarning().noquote() << "Failed to load the poll: unknown error";
    }
    if (!guard || generation != m_generation) {
        co_return;
    }
    m_vote = std::move(loaded);
    ++m_voteRevision;
    m_loadFailed = !m_vote.has_value();
    m_loading = false;
    render();
}

void VoteWidget::submitVote(const QList<qint64>& sorts)
{
    if (m_busy || !m_vote) {
        return;
    }
    detach(runAction(false, sorts), this, QStringLiteral("vote"));
}

void VoteWidget::cancelVote()
{
    if (m_busy || !m_vote) {
        return;
    }
    detach(runAction(true, {}), this, QStringLiteral("withdraw the vote"));
}

QCoro::Task<> VoteWidget::runAction(bool cancel, QList<qint64> sorts)
{
    QPointer<VoteWidget> guard(this);
    m_busy = true;
    const quint64 generation = m_generation;
    render();

    VoteService& service = m_service;
    const qint64 voteId = m_voteId;
    std::optional<Vote> answered;
    QString failure;
    try {
        QCoro::Task<Vote> task =
            cancel ? service.cancelVote(voteId) : service.voteFor(voteId, std::move(sorts));
        answered = co_await std::move(task);
    } catch (const VoteActionException& error) {
        failure = error.message();
    } catch (...) {
        qWarning().noquote() << (cancel ? "Failed to withdraw the vote:" : "Failed to vote:")
                             << describeException(std::current_exception());
        failure = cancel ? VoteService::cancelFailureText : VoteService::voteFailureText;
    }
    if (!guard || generation != m_generation) {
        co_return;
    }
    if (answered) {
        m_vote = std::move(answered);
        ++m_voteRevision;
    } else {
        showFloatingSnackBar(this, failure);
    }
    m_busy = false;
    render();
}

VoteWidget::Shown VoteWidget::wanted() const
{
    if (m_loading && !m_vote) {
        return Shown::loading;
    }
    if (!m_vote) {
        return m_loadFailed ? Shown::error : Shown::nothing;
    }
    return m_vote->isDualImageLayout() ? Shown::dual : Shown::text;
}

void VoteWidget::render()
{
    const Shown shown = wanted();
    if (shown == m_shown && (shown == Shown::text || shown == Shown::dual)) {
        VoteLayout* layout = layoutView();
        if (m_shownRevision != m_voteRevision) {
            m_shownRevision = m_voteRevision;
            layout->setVote(*m_vote, m_vote->canCancelVote());
        }
        layout->setBusy(m_busy);
        Q_EMIT stateChanged();
        return;
    }
    if (shown == m_shown && shown != Shown::nothing) {
        Q_EMIT stateChanged();
        return;
    }
    QWidget* content = nullptr;
    switch (shown) {
    case Shown::nothing:
        break;
    case Shown::loading:
        content = new VoteLoadingCard;
        break;
    case Shown::error: {
        auto* error = new VoteLoadError;
        connect(error, &VoteLoadError::retryRequested, this, &VoteWidget::retry);
        content = error;
        break;
    }
    case Shown::text:
    case Shown::dual: {
        const bool canCancel = m_vote->canCancelVote();
        VoteLayout* layout = shown == Shown::dual
                                 ? static_cast<VoteLayout*>(new DualImageVoteWidget(
                                       m_imageLoader, *m_vote, m_busy, canCancel))
                                 : new NoImageVoteWidget(*m_vote, m_busy, canCancel);
        connect(layout, &VoteLayout::submitRequested, this, &VoteWidget::submitVote);
        connect(layout, &VoteLayout::cancelRequested, this, &VoteWidget::cancelVote);
        content = layout;
        break;
    }
    }
    m_shownRevision = m_voteRevision;
    setContent(content, shown);
    Q_EMIT stateChanged();
}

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
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, content);
        content->show();
    }
    updateGeometry();
}
