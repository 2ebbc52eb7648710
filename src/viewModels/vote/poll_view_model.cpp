/*
 * Loads one poll and sends votes or withdrawals for it, in detached coroutines whose successful
 * answers go through takeVote(). load() raises m_generation, and after its wait each coroutine
 * compares the value it started with, so an answer from before the latest load is dropped.
 * takeVote() sets the poll, its revision and the choice together, which keeps the choice matched
 * to the poll shown.
 */
#include "viewModels/vote/poll_view_model.h"

#include "services/vote/vote_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"

#include <QDebug>
#include <QPointer>

// m_loading starts out true, so the model reports loading even before load() is called.
PollViewModel::PollViewModel(VoteService& service, qint64 voteId, QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
    , m_voteId(voteId)
{}

PollViewModel::~PollViewModel() = default;

PollViewModel::Factory PollViewModel::factory(AppContext& context)
{
    VoteService* service = context.tryRead<VoteService>();
    if (!service) {
        // Calling an empty std::function throws std::bad_function_call, so callers have to test
        // the factory first.
        return {};
    }
    // Captures the service pointer, not the context; the service must outlive the factory and the
    // models it makes.
    return [service](qint64 voteId) { return std::make_unique<PollViewModel>(*service, voteId); };
}

void PollViewModel::setVoteId(qint64 voteId)
{
    if (voteId == m_voteId) {
        return;
    }
    m_voteId = voteId;
    // A request for the old poll may still be running, and its late answer returns before clearing
    // the flag. Without this line the new poll would stay locked.
    m_busy = false;
    load();
}

bool PollViewModel::canToggle(qint64 sort) const
{
    return m_vote && m_choice.canToggle(*m_vote, m_busy, sort);
}

bool PollViewModel::canSubmit() const
{
    return m_vote && m_vote->canVote && !m_busy && !m_choice.isEmpty();
}

bool PollViewModel::canCancel() const
{
    // Does not look at m_busy, so the answer stays the same while a request runs; cancelVote()
    // checks the flag itself.
    return m_vote && m_vote->canCancelVote();
}

QString PollViewModel::choiceSummary() const
{
    // Without a poll the limit is taken as 1 and the choice is empty, which gives "已选择 0 / 1 项".
    return choiceSummaryText(m_choice.size(), m_vote ? m_vote->userOptionLimit : 1);
}

QString PollViewModel::choiceHint() const
{
    return choiceHintText(m_choice.size(), m_busy);
}

QString PollViewModel::choiceSummaryText(int chosenCount, qint64 userOptionLimit)
{
    const qint64 limit = userOptionLimit >= 1 ? userOptionLimit : 1;
    return QStringLiteral("已选择 %1 / %2 项").arg(chosenCount).arg(limit);
}

QString PollViewModel::choiceHintText(int chosenCount, bool busy)
{
    if (busy) {
        return QStringLiteral("正在提交投票结果...");
    }
    if (chosenCount == 0) {
        return QStringLiteral("请选择后再确认投票");
    }
    return QStringLiteral("确认后将提交当前选择");
}

void PollViewModel::load()
{
    m_vote.reset();
    m_choice = VoteChoice();
    m_loadFailed = false;
    m_loading = true;
    // Raised before anything is sent; the local copy ties this load to its own number even if a
    // listener starts another load during the notification.
    const quint64 generation = ++m_generation;
    notifyListeners();
    detach(loadVote(generation), this, QStringLiteral("load the poll"));
}

QCoro::Task<> PollViewModel::loadVote(quint64 generation)
{
    QPointer<PollViewModel> guard(this);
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
    // After load 1, a change of poll starts load 2; answer 1 then finds 1 != 2 and leaves, because
    // the flags now belong to load 2.
    if (!guard || generation != m_generation) {
        co_return;
    }
    m_loadFailed = !loaded.has_value();
    m_loading = false;
    // Also called after a failure: the poll becomes none, the choice empty, and the revision still
    // moves on.
    takeVote(std::move(loaded));
    notifyListeners();
}

void PollViewModel::toggleOption(qint64 sort)
{
    if (m_vote && m_choice.toggle(*m_vote, m_busy, sort)) {
        notifyListeners();
    }
}

void PollViewModel::submitChoice()
{
    if (!canSubmit()) {
        return;
    }
    // The sorts are passed by value, so a later change to m_choice does not alter the request.
    detach(runAction(false, m_choice.sorts()), this, QStringLiteral("vote"));
}

void PollViewModel::cancelVote()
{
    if (m_busy || !canCancel()) {
        return;
    }
    detach(runAction(true, {}), this, QStringLiteral("withdraw the vote"));
}

QCoro::Task<> PollViewModel::runAction(bool cancel, QList<qint64> sorts)
{
    QPointer<PollViewModel> guard(this);
    m_busy = true;
    // Read but not raised: a vote does not make other answers stale, only a new load does.
    const quint64 generation = m_generation;
    notifyListeners();

    VoteService& service = m_service;
    const qint64 voteId = m_voteId;
    std::optional<Vote> answered;
    QString failure;
    try {
        // sorts is moved from only when voting; a withdrawal passes an empty list that is not
        // used.
        QCoro::Task<Vote> task =
            cancel ? service.cancelVote(voteId) : service.voteFor(voteId, std::move(sorts));
        answered = co_await std::move(task);
    } catch (const VoteActionException& error) {
        // This exception carries the sentence to show. Other failures are logged in detail and
        // shown as a fixed sentence.
        failure = error.message();
    } catch (...) {
        qWarning().noquote() << (cancel ? "Failed to withdraw the vote:" : "Failed to vote:")
                             << describeException(std::current_exception());
        failure = cancel ? VoteService::cancelFailureText : VoteService::voteFailureText;
    }
    // By now m_busy may belong to a request for another poll, so a stale answer must not clear it.
    if (!guard || generation != m_generation) {
        co_return;
    }
    m_busy = false;
    if (answered) {
        takeVote(std::move(answered));
    } else if (!isDisposed()) {
        // m_vote and m_choice are untouched on this path, so the same choice can be sent again.
        Q_EMIT messageRequested(failure);
    }
    notifyListeners();
}

void PollViewModel::takeVote(std::optional<Vote> vote)
{
    m_vote = std::move(vote);
    ++m_voteRevision;
    // Built from m_vote after the assignment above; the parameter has been moved from by then.
    m_choice = m_vote ? VoteChoice(*m_vote) : VoteChoice();
}
